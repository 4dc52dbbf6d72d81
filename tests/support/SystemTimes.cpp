/*
 * Fills a SYSTEMTIME field by field, without checking ranges.
 */
#include "tests/support/SystemTimes.h"

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    // Zero would mean Sunday; 0xFFFF is no valid day.
    t.wDayOfWeek = 0xFFFF;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}
