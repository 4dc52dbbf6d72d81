// The two picture lists as the date and time page and the format list editor see
// them: which list, its slots and count, and what a picture gives for a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugin/caption/FormatLists.h"

enum class PictureList { Date, Time };

struct PictureListRef {
    char (*slots)[kFormatSize];
    uint32_t* count;
};
PictureListRef ListOf(PictureList list);

constexpr int kFormattedSize = 50;  // the formatted text and its zero, as in the caption

// Formats time with a picture of the given list for the user's locale, as the
// caption does (time pictures with their minute-count tokens expanded). False,
// with an empty text, when the system cannot apply the picture.
bool FormatWithPicture(PictureList list, const char* picture, const SYSTEMTIME& time,
                       char (&text)[kFormattedSize]);

// Saturday, 7 May 2002, 09:03:07: the sample of the editor and of a dialog
// whose clip has no readable recording time.
SYSTEMTIME FixedSampleTime();
