#include "plugin/shared/MilliTime.h"

#include <ctime>

CMilliTime CMilliTime::FromSystemTime(const SYSTEMTIME& time, int isdst) {
    if (time.wYear < 1900) return CMilliTime();
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31 || time.wHour > 23 ||
        time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
        return CMilliTime();
    }
    struct tm fields = {};
    fields.tm_sec = time.wSecond;
    fields.tm_min = time.wMinute;
    fields.tm_hour = time.wHour;
    fields.tm_mday = time.wDay;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_year = time.wYear - 1900;
    fields.tm_isdst = isdst;
    const __time64_t seconds = _mktime64(&fields);
    if (seconds == -1) return CMilliTime();
    return CMilliTime(static_cast<int64_t>(seconds) * 1000 + time.wMilliseconds);
}

CMilliTime CMilliTime::FromDuration(int32_t days, int32_t hours, int32_t minutes, int32_t seconds,
                                    int32_t milliseconds) {
    const int64_t totalHours = static_cast<int64_t>(days) * 24 + hours;
    const int64_t totalSeconds = (totalHours * 60 + minutes) * 60 + seconds;
    return CMilliTime(totalSeconds * 1000 + milliseconds);
}

void CMilliTime::Add(const CMilliTime& other) {
    value += other.value;
}

bool CMilliTime::ToSystemTime(SYSTEMTIME* out) const {
    // Truncating division would turn the last second before 1970 into second 0
    // with a negative millisecond count; every instant before 1970 fails instead.
    if (value < 0) return false;
    const __time64_t seconds = value / 1000;
    struct tm fields = {};
    if (_localtime64_s(&fields, &seconds) != 0) return false;
    *out = SystemTimeFromTm(fields, static_cast<WORD>(value % 1000));
    return true;
}

void ApplyAdjustment(SYSTEMTIME* time, int32_t years, int32_t months, int32_t days, int32_t hours,
                     int32_t minutes, int32_t seconds) {
    CMilliTime instant = CMilliTime::FromSystemTime(*time, -1);
    instant.Add(CMilliTime::FromDuration(days, hours, minutes, seconds, 0));
    // A failed conversion keeps the recorded day and time; months and years still apply.
    instant.ToSystemTime(time);

    // Months move on the calendar with a floor division, so month 0 is December
    // of the year before and month 13 January of the year after.
    const int32_t monthIndex = (time->wMonth - 1) + months;
    int32_t yearCarry = monthIndex / 12;
    int32_t month = monthIndex % 12;
    if (month < 0) {
        month += 12;
        yearCarry -= 1;
    }
    time->wMonth = static_cast<WORD>(month + 1);
    time->wYear = static_cast<WORD>(time->wYear + yearCarry + years);
}

SYSTEMTIME SystemTimeFromTm(const tm& fields, WORD milliseconds) {
    SYSTEMTIME time;
    time.wYear = static_cast<WORD>(fields.tm_year + 1900);
    time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time.wDay = static_cast<WORD>(fields.tm_mday);
    time.wHour = static_cast<WORD>(fields.tm_hour);
    time.wMinute = static_cast<WORD>(fields.tm_min);
    time.wSecond = static_cast<WORD>(fields.tm_sec);
    time.wMilliseconds = milliseconds;
    return time;
}
