// A point in local time, or a duration, counted in milliseconds; and the user's
// correction of a camcorder clock that uses it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ctime>

class CMilliTime {
public:
    CMilliTime() = default;
    explicit CMilliTime(int64_t milliseconds) : value(milliseconds) {}

    // The record read as local time (isdst as in tm_isdst; -1 lets the runtime
    // decide on summer time). 0 when the record is out of range or unconvertible.
    static CMilliTime FromSystemTime(const SYSTEMTIME& time, int isdst);
    static CMilliTime FromDuration(int32_t days, int32_t hours, int32_t minutes, int32_t seconds,
                                   int32_t milliseconds);

    void Add(const CMilliTime& other);

    // False, with out unchanged, when the runtime cannot convert the instant
    // (before 1970-01-01 UTC, or too far ahead).
    bool ToSystemTime(SYSTEMTIME* out) const;

    int64_t value = 0;  // milliseconds; 0 also stands for no valid time
};

// Adds days, hours, minutes and seconds as an exact duration in local time, then
// months and years to the calendar fields. The day of the month is left as it is,
// so 31 January plus one month is 31 February, which the date formatter refuses.
void ApplyAdjustment(SYSTEMTIME* time, int32_t years, int32_t months, int32_t days, int32_t hours,
                     int32_t minutes, int32_t seconds);

// The broken-down time of the C runtime as a SYSTEMTIME.
SYSTEMTIME SystemTimeFromTm(const tm& fields, WORD milliseconds);
