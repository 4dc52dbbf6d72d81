#include "plugin/caption/DateTimeCaption.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plugin/caption/BoundedText.h"
#include "plugin/caption/FormatLists.h"
#include "plugin/shared/MilliTime.h"
#include "plugin/shared/ModuleState.h"

namespace {

// A time picture after the minute-count tokens were expanded.
constexpr size_t kPictureSize = kFormattedSize + 1;

// Minutes since midnight up to which the minute count is printed as it is.
constexpr int kMinuteCountLimit = 90;

// The title with its camera codes expanded: every code of the 31 characters may
// stand for a field of the longest text.
constexpr size_t kExpandedTitleSize = kTitleSize / 2 * kCameraTextSize + 1;

// Hosts above this interface version do not run the clip locator, so the
// settings hold no source file to name.
constexpr int32_t kLastLocatingHost = 8;

// Applies the user's clock correction held in the packed adjustment fields.
void AdjustRecordingTime(const FilterSettings& settings, SYSTEMTIME* time) {
    const int32_t timeAdjust = PackedValue(settings.timeadjust);
    const int32_t dateAdjust = PackedValue(settings.dateadjust);
    if (timeAdjust == 0 && dateAdjust == 0) return;
    const DateAdjustment date = DateAdjustment::Of(settings);
    const TimeAdjustment clock = TimeAdjustment::Of(settings);
    ApplyAdjustment(time, date.years, date.months, date.days, clock.hours, clock.minutes, clock.seconds);
}

// Prints the minute count of one token: two digits or plain, "90+" and the
// excess beyond 90 minutes.
void PutMinuteCount(int minutes, bool twoDigits, CBoundedText* out) {
    char number[16];
    if (minutes > kMinuteCountLimit) {
        out->Put("90+");
        minutes -= kMinuteCountLimit;
    }
    snprintf(number, sizeof number, twoDigits ? "%02d" : "%d", minutes);
    out->Put(number);
}

}  // namespace

void ExpandLineBreaks(const char* templ, char* buffer, size_t limit) {
    CBoundedText out = CBoundedText::Start(buffer, limit);
    for (size_t i = 0; i < limit && templ[i] != '\0'; ++i) {
        if (templ[i] == '\\' && i + 1 < limit && templ[i + 1] == 'n') {
            out.Put('\n');
            ++i;
        } else {
            out.Put(templ[i]);
        }
    }
}

void ExpandFileName(const char* text, char* buffer, size_t capacity, const char* path) {
    const char* slash = strrchr(path, '\\');
    const char* name = slash != nullptr ? slash + 1 : path;
    CBoundedText out = CBoundedText::Start(buffer, capacity);
    for (const char* c = text; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 'f') {
            out.Put(name);
            ++c;
        } else {
            out.Put(*c);
        }
    }
}

void ExpandCameraCodes(const char* text, char* buffer, size_t capacity, const DvCameraSettings* camera) {
    typedef void (*Formatter)(const DvCameraSettings&, char (&)[kCameraTextSize]);
    static const struct {
        char code;
        Formatter format;
    } kCodes[] = {{'a', FormatIris},         {'s', FormatShutter},    {'g', FormatGain},
                  {'e', FormatExposureMode}, {'w', FormatWhiteBalance}, {'o', FormatFocus},
                  {'z', FormatZoom},         {'i', FormatStabiliser}};
    CBoundedText out = CBoundedText::Start(buffer, capacity);
    for (const char* c = text; *c != '\0'; ++c) {
        Formatter format = nullptr;
        if (c[0] == '%') {
            for (const auto& code : kCodes) {
                if (c[1] == code.code) format = code.format;
            }
        }
        if (format == nullptr) {
            out.Put(*c);
            continue;
        }
        if (camera != nullptr) {
            char field[kCameraTextSize];
            format(*camera, field);
            out.Put(field);
        }
        ++c;
    }
}

void ExpandMinuteCount(const char* picture, char* buffer, size_t capacity, const SYSTEMTIME& time) {
    const int minutes = time.wHour * 60 + time.wMinute;
    CBoundedText out = CBoundedText::Start(buffer, capacity);
    for (const char* c = picture; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == '9') {
            PutMinuteCount(minutes, true, &out);
            c += 1;
        } else if (c[0] == '%' && c[1] == '#' && c[2] == '9') {
            PutMinuteCount(minutes, false, &out);
            c += 2;
        } else {
            out.Put(*c);
        }
    }
}

namespace {

// The ANSI forms of the formatting calls give text in the locale's own code
// page even where a process's ANSI code page is UTF-8, so such a process
// formats in UTF-16 and converts. The output is cut as the ANSI calls cut it:
// nothing when it does not fit.
int FormatInUtf8(PictureList list, const char* picture, const SYSTEMTIME& time, char (&text)[kFormattedSize]) {
    wchar_t widePicture[kPictureSize];
    wchar_t wide[kFormattedSize];
    if (MultiByteToWideChar(CP_UTF8, 0, picture, -1, widePicture, kPictureSize) == 0) return 0;
    const int units = list == PictureList::Time
                          ? GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, widePicture, wide, kFormattedSize)
                          : GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, widePicture, wide, kFormattedSize);
    if (units == 0) return 0;
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, kFormattedSize, nullptr, nullptr);
}

}  // namespace

bool FormatWithPicture(PictureList list, const char* picture, const SYSTEMTIME& time,
                       char (&text)[kFormattedSize]) {
    char expanded[kPictureSize];
    if (list == PictureList::Time) {
        ExpandMinuteCount(picture, expanded, sizeof expanded, time);
        picture = expanded;
    }
    int length = 0;
    if (codePage == CP_UTF8) {
        length = FormatInUtf8(list, picture, time, text);
    } else if (list == PictureList::Time) {
        length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, picture, text, sizeof text);
    } else {
        length = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, picture, text, sizeof text);
    }
    if (length == 0) text[0] = '\0';
    return length != 0;
}

void ExpandTitle(const FilterSettings& settings, const DvCameraSettings* camera, char* text, size_t capacity) {
    CBoundedText out = CBoundedText::Start(text, capacity);
    if (settings.title[0] == '\0') return;
    char title[kTitleSize];
    ExpandLineBreaks(settings.title, title, sizeof title);
    // The camera's fields first: a file name may hold what reads as a code.
    char withCamera[kExpandedTitleSize];
    ExpandCameraCodes(title, withCamera, sizeof withCamera, camera);
    if (hostVersion > kLastLocatingHost) {
        out.Put(withCamera);
        return;
    }
    // A path from a stored project need not be terminated inside its field.
    char path[sizeof settings.location.sourcepath + 1];
    memcpy(path, settings.location.sourcepath, sizeof settings.location.sourcepath);
    path[sizeof path - 1] = '\0';
    ExpandFileName(withCamera, text, capacity, path);
}

void ComposeDateTimeCaption(FilterSettings* settings, const SYSTEMTIME& recorded, const DvCameraSettings* camera,
                            char* text, size_t capacity) {
    SYSTEMTIME local = recorded;
    AdjustRecordingTime(*settings, &local);

    ExpandTitle(*settings, camera, text, capacity);

    settings->timeformat = ClampFormatIndex(settings->timeformat, timeFormatCount);
    settings->dateformat = ClampFormatIndex(settings->dateformat, dateFormatCount);

    // A picture the platform refuses (such as 31 February after an adjustment)
    // leaves that element empty; the rest of the caption is still composed.
    char timeText[kFormattedSize] = "";
    if (settings->timeformat != 0) {
        FormatWithPicture(PictureList::Time, timeFormats[settings->timeformat], local, timeText);
    }
    char dateText[kFormattedSize] = "";
    if (settings->dateformat != 0) {
        FormatWithPicture(PictureList::Date, dateFormats[settings->dateformat], local, dateText);
    }

    const bool timeFirst = settings->timeup != 0;
    const bool firstShown = (timeFirst ? settings->timeformat : settings->dateformat) != 0;
    const bool secondShown = (timeFirst ? settings->dateformat : settings->timeformat) != 0;
    const char* first = timeFirst ? timeText : dateText;
    const char* second = timeFirst ? dateText : timeText;
    const char* separator = settings->lines == 1 ? "   " : "\n";

    // The template runs straight into the first element; the separator goes only
    // between something already written and the second element.
    CBoundedText caption(text, capacity);
    if (firstShown) caption.Put(first);
    if (secondShown) {
        if (!caption.Empty()) caption.Put(separator);
        caption.Put(second);
    }
}
