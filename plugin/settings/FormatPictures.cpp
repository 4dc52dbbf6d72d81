#include "plugin/settings/FormatPictures.h"

#include "plugin/caption/DateTimeCaption.h"

PictureListRef ListOf(PictureList list) {
    if (list == PictureList::Time) return {timeFormats, &timeFormatCount};
    return {dateFormats, &dateFormatCount};
}

bool FormatWithPicture(PictureList list, const char* picture, const SYSTEMTIME& time,
                       char (&text)[kFormattedSize]) {
    int length = 0;
    if (list == PictureList::Time) {
        char expanded[kFormattedSize + 1];
        ExpandMinuteCount(picture, expanded, sizeof(expanded), time);
        length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, expanded, text, sizeof(text));
    } else {
        length = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, picture, text, sizeof(text));
    }
    if (length == 0) text[0] = '\0';
    return length != 0;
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
