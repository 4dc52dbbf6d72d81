// Date and time pictures, the C runtime's 64-bit local time and a few small
// helpers, as the system serves them to the caption composers: a picture that
// does not fit the buffer fails (0, insufficient buffer), an invalid date or time
// fails (0, invalid parameter), a capacity of 0 asks for the length.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// 3000-12-31 23:59:59 UTC, the last instant the runtime's 64-bit time converts.
constexpr __time64_t kMaxTime64 = 32535215999LL;

// Index 0 is Sunday, to match what DayOfWeek returns; month names are looked up with the month
// number less one.
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, because it indexes the table unchecked. GetDateFormatA tests the
// month before it gets here.
int DaysIn(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

// Zeller's congruence, 0 = Sunday.
int DayOfWeek(int day, int month, int year) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const int k = year % 100;
    const int j = year / 100;
    // For 1 January 2000 the month is 13, k is 99 and j is 19: 1 + 36 + 99 + 24 + 4 + 95 = 259,
    // and 259 % 7 is 0. The formula counts from Saturday, so the shift below turns 0 into 6,
    // Saturday.
    const int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    return (h + 6) % 7;
}

// Three letters give the abbreviated name, four or more the full one.
std::string Name(const char* name, int run) {
    return run == 3 ? std::string(name, 3) : std::string(name);
}

// The width is a minimum filled with zeros, not a limit: 7 in width 2 gives "07", 2004 in width 1
// gives "2004".
std::string Number(int value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// Walks a picture: quoted text is copied without its quotes ('' is one quote),
// runs of a token letter go to expand, anything else is copied.
template <typename Expand>
std::string Render(const char* picture, const char* tokens, Expand expand) {
    std::string out;
    for (const char* c = picture; *c != '\0';) {
        if (*c == '\'') {
            ++c;
            // A quote that is never closed runs to the end of the picture without failing.
            while (*c != '\0') {
                // The pair has to be tested before the single quote, or the first half of '' would
                // end the quoted text. The picture h 'o''clock' gives 9 o'clock at nine.
                if (c[0] == '\'' && c[1] == '\'') {
                    out += '\'';
                    c += 2;
                } else if (*c == '\'') {
                    ++c;
                    break;
                } else {
                    out += *c++;
                }
            }
            continue;
        }
        // strchr would also match the terminator, but the loop condition has already ruled that
        // out.
        if (strchr(tokens, *c) != nullptr) {
            const char letter = *c;
            int run = 0;
            while (*c == letter) {
                ++run;
                ++c;
            }
            out += expand(letter, run);
            continue;
        }
        out += *c++;
    }
    return out;
}

int Deliver(const std::string& text, char* out, int capacity) {
    const int needed = static_cast<int>(text.size()) + 1;
    // Tested before the buffer, so a length query may pass a null one. The length counts the
    // terminator: ten characters ask for 11.
    if (capacity == 0) return needed;
    if (capacity < 0 || out == nullptr || needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(out, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

}  // namespace

// Locale and flags are ignored, and so is wDayOfWeek: the weekday name is computed from the date
// itself. The tests run left to right, so DaysIn sees a month already known to be in range.
int GetDateFormatA(LCID, DWORD, const SYSTEMTIME* date, const char* picture, char* out, int capacity) {
    if (date == nullptr || date->wYear < 1601 || date->wYear > 30827 || date->wMonth < 1 || date->wMonth > 12 ||
        date->wDay < 1 || date->wDay > DaysIn(date->wMonth, date->wYear)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int day = date->wDay;
    const int month = date->wMonth;
    const int year = date->wYear;
    // For 29 February 2004 the picture "ddd, dd MMM yy" gives "Sun, 29 Feb 04".
    const std::string text = Render(picture != nullptr ? picture : "M/d/yyyy", "dMyg", [&](char letter, int run) {
        switch (letter) {
            case 'd':
                if (run <= 2) return Number(day, run);
                return Name(kDayNames[DayOfWeek(day, month, year)], run);
            case 'M':
                if (run <= 2) return Number(month, run);
                return Name(kMonthNames[month - 1], run);
            case 'y':
                if (run <= 2) return Number(year % 100, run);
                // Three or more letters give the whole year, unpadded.
                return Number(year, 1);
            default:
                return std::string("A.D.");
        }
    });
    return Deliver(text, out, capacity);
}

int GetTimeFormatA(LCID, DWORD, const SYSTEMTIME* time, const char* picture, char* out, int capacity) {
    // Milliseconds are checked although no token prints them, and second 60 is refused.
    if (time == nullptr || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int hour = time->wHour;
    const std::string text = Render(picture != nullptr ? picture : "h:mm:ss tt", "hHmst", [&](char letter, int run) {
        const int width = run >= 2 ? 2 : 1;
        switch (letter) {
            case 'h':
                // Hours 0 and 12 both show as 12; 13 shows as 1.
                return Number(hour % 12 == 0 ? 12 : hour % 12, width);
            case 'H':
                return Number(hour, width);
            case 'm':
                return Number(time->wMinute, width);
            case 's':
                return Number(time->wSecond, width);
            default:
                // A single t keeps the first letter alone, A or P.
                return std::string(hour < 12 ? "AM" : "PM", run >= 2 ? 2 : 1);
        }
    });
    return Deliver(text, out, capacity);
}

// mktime reads the fields as local time and writes them back normalized. An instant before 1970 is
// negative and gives the same -1 as a failure.
__time64_t _mktime64(struct tm* fields) {
    const time_t seconds = mktime(fields);
    if (seconds < 0 || seconds > kMaxTime64) return -1;
    return seconds;
}

// The error is the return value, and a time out of range leaves the output untouched.
int _localtime64_s(struct tm* out, const __time64_t* time) {
    if (out == nullptr || time == nullptr || *time < 0 || *time > kMaxTime64) return EINVAL;
    const time_t seconds = static_cast<time_t>(*time);
    return localtime_r(&seconds, out) != nullptr ? 0 : EINVAL;
}

// At most capacity - 1 characters are copied and the terminator always follows: "location" with
// capacity 5 becomes "loca". A capacity of 0 or less writes nothing.
char* lstrcpynA(char* target, const char* source, int capacity) {
    if (capacity <= 0) return target;
    int i = 0;
    for (; i < capacity - 1 && source[i] != '\0'; ++i) target[i] = source[i];
    target[i] = '\0';
    return target;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // Rounded half away from zero; a result beyond 32 bits fails.
    const int64_t product = static_cast<int64_t>(number) * numerator;
    // Widened before the sign change, because the negated smallest 32-bit value does not fit in 32
    // bits.
    const int64_t divisor = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
    // Rounding works on magnitudes and the sign returns afterwards: -5 * 1 / 2 gives (5 + 1) / 2 =
    // 3, so -3. Dividing the signed product would round the two signs differently.
    const int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    const int64_t rounded = (product < 0) != (denominator < 0) ? -magnitude : magnitude;
    return rounded > INT32_MAX || rounded < INT32_MIN ? -1 : static_cast<int>(rounded);
}

namespace {

// Text of one code unit per character both ways, ASCII only; -1 for the
// length up to and with the terminator.
template <typename From, typename To>
int CopyAscii(const From* text, int length, To* out, int capacity) {
    if (text == nullptr) return 0;
    if (length < 0) {
        length = 0;
        while (text[length] != 0) ++length;
        // The terminator is part of the length and is copied. With an explicit length none is
        // added.
        ++length;
    }
    for (int i = 0; i < length; ++i) {
        // A negative char becomes a huge unsigned value here, so bytes from 0x80 up fail whether
        // char is signed or not. The whole text is checked before anything is written.
        if (static_cast<uint32_t>(text[i]) >= 0x80) return 0;
    }
    if (capacity == 0) return length;
    if (out == nullptr || capacity < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < length; ++i) out[i] = static_cast<To>(text[i]);
    return length;
}

// Narrows the picture, runs the narrow formatter and widens its result. Picture and result must
// each fit 256 bytes with the terminator. A null picture is passed on as null, so the formatter's
// own default applies, and capacity 0 still returns the length.
template <typename Format>
int FormatWide(Format format, const SYSTEMTIME* time, const wchar_t* picture, wchar_t* out, int capacity) {
    char narrowPicture[256];
    if (picture != nullptr && CopyAscii(picture, -1, narrowPicture, sizeof narrowPicture) == 0) return 0;
    char narrow[256];
    if (format(LOCALE_USER_DEFAULT, 0, time, picture != nullptr ? narrowPicture : nullptr, narrow, sizeof narrow) == 0) {
        return 0;
    }
    return CopyAscii(narrow, -1, out, capacity);
}

}  // namespace

int MultiByteToWideChar(UINT, DWORD, const char* text, int bytes, wchar_t* out, int capacity) {
    return CopyAscii(text, bytes, out, capacity);
}

int WideCharToMultiByte(UINT, DWORD, const wchar_t* text, int units, char* out, int capacity, const char*,
                        BOOL* usedDefault) {
    // No character is ever replaced by a default one; text beyond ASCII fails instead.
    if (usedDefault != nullptr) *usedDefault = 0;
    return CopyAscii(text, units, out, capacity);
}

int GetDateFormatW(LCID, DWORD, const SYSTEMTIME* date, const wchar_t* picture, wchar_t* out, int capacity) {
    return FormatWide(GetDateFormatA, date, picture, out, capacity);
}

int GetTimeFormatW(LCID, DWORD, const SYSTEMTIME* time, const wchar_t* picture, wchar_t* out, int capacity) {
    return FormatWide(GetTimeFormatA, time, picture, out, capacity);
}

// The null handle is enough, since GetDeviceCaps does not look at it.
HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 1; }
int GetDeviceCaps(HDC, int index) { return index == LOGPIXELSY ? 96 : 0; }
