/*
 * Maps a list choice to pointers at the live slots and count, so edits through them change the
 * list itself, and supplies a constant sample time.
 */
#include "plugin/settings/FormatPictures.h"

PictureListRef ListOf(PictureList list) {
    if (list == PictureList::Time) return {timeFormats, &timeFormatCount};
    return {dateFormats, &dateFormatCount};
}

SYSTEMTIME FixedSampleTime() {
    SYSTEMTIME sample{};
    sample.wYear = 2002;
    sample.wMonth = 5;
    sample.wDayOfWeek = 6;
    sample.wDay = 7;
    sample.wHour = 9;
    sample.wMinute = 3;
    sample.wSecond = 7;
    return sample;
}
