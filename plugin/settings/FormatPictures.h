// The two picture lists as the date and time page and the format list editor see
// them: which list, its slots and count, and the sample their examples show.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/FormatLists.h"

struct PictureListRef {
    char (*slots)[kFormatSize];
    uint32_t* count;
};
PictureListRef ListOf(PictureList list);

// 7 May 2002, 09:03:07, a Tuesday: the sample of the editor and of a dialog
// whose clip has no readable recording time. Its weekday field says Saturday, as
// the editor's label does, but the system names the day from the date: ddd and
// dddd give Tue and Tuesday.
SYSTEMTIME FixedSampleTime();
