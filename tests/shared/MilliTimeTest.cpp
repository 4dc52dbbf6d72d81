// Clock corrections that hold in every time zone without a summer-time change in
// the affected days; the summer-time cases run in MilliTimeBerlinTest.
#include "plugin/shared/MilliTime.h"
#include "tests/support/SystemTimes.h"

#include <gtest/gtest.h>

namespace {


// Checks the conversion between calendar records and millisecond counts from 1970, and the
// corrections applied to a recorded time. The tests feed fixed records through CMilliTime or
// ApplyAdjustment and compare the outcome field by field. This helper compares the date and the
// time down to seconds. It leaves out the day of the week and the milliseconds, so tests that
// depend on those check them on their own.
void ExpectTime(const SYSTEMTIME& expected, const SYSTEMTIME& actual) {
    EXPECT_EQ(expected.wYear, actual.wYear);
    EXPECT_EQ(expected.wMonth, actual.wMonth);
    EXPECT_EQ(expected.wDay, actual.wDay);
    EXPECT_EQ(expected.wHour, actual.wHour);
    EXPECT_EQ(expected.wMinute, actual.wMinute);
    EXPECT_EQ(expected.wSecond, actual.wSecond);
}

// Rows are filled by position, so the order of the members matters. The six amounts stand in the
// order in which ApplyAdjustment takes them.
struct AdjustmentCase {
    const char* name;
    SYSTEMTIME recorded;
    int32_t years, months, days, hours, minutes, seconds;
    SYSTEMTIME expected;
};

TEST(ApplyAdjustmentTest, AddsDurationThenCalendarMonthsAndYears) {
    const SYSTEMTIME may7 = MakeTime(2002, 5, 7, 9, 3, 7);
    // Months carry into the year: 128 months back from May 2002 is 10 years and 8 months, which
    // gives September 1991. The day is not fitted to the new month, so 31 January becomes 31
    // February. The 1970 row also fixes the order: adding the month first would give 2 February,
    // and three days back from there is a valid 30 January. Taking the days first lands in 1969,
    // so that step is dropped.
    const AdjustmentCase cases[] = {
        {"hours +2", may7, 0, 0, 0, 2, 0, 0, MakeTime(2002, 5, 7, 11, 3, 7)},
        {"hours -10 into the day before", may7, 0, 0, 0, -10, 0, 0, MakeTime(2002, 5, 6, 23, 3, 7)},
        {"minutes +45 across the new year", MakeTime(2002, 12, 31, 23, 30, 0), 0, 0, 0, 0, 45, 0,
         MakeTime(2003, 1, 1, 0, 15, 0)},
        {"seconds +127", may7, 0, 0, 0, 0, 0, 127, MakeTime(2002, 5, 7, 9, 5, 14)},
        {"seconds -128", may7, 0, 0, 0, 0, 0, -128, MakeTime(2002, 5, 7, 9, 0, 59)},
        {"months +8 into the next year", may7, 0, 8, 0, 0, 0, 0, MakeTime(2003, 1, 7, 9, 3, 7)},
        {"months +7 to December", may7, 0, 7, 0, 0, 0, 0, MakeTime(2002, 12, 7, 9, 3, 7)},
        {"months -4 to January", may7, 0, -4, 0, 0, 0, 0, MakeTime(2002, 1, 7, 9, 3, 7)},
        {"months -5 into the year before", may7, 0, -5, 0, 0, 0, 0, MakeTime(2001, 12, 7, 9, 3, 7)},
        {"months +19", may7, 0, 19, 0, 0, 0, 0, MakeTime(2003, 12, 7, 9, 3, 7)},
        {"months -128", may7, 0, -128, 0, 0, 0, 0, MakeTime(1991, 9, 7, 9, 3, 7)},
        {"days first, then years", may7, -1, 0, 2, 0, 0, 0, MakeTime(2001, 5, 9, 9, 3, 7)},
        {"days -7 into the month before", may7, 0, 0, -7, 0, 0, 0, MakeTime(2002, 4, 30, 9, 3, 7)},
        {"31 January plus a month keeps day 31", MakeTime(2002, 1, 31, 9, 3, 7), 0, 1, 0, 0, 0, 0,
         MakeTime(2002, 2, 31, 9, 3, 7)},
        {"nothing to add", may7, 0, 0, 0, 0, 0, 0, may7},
        // An instant before 1970 cannot be converted back: the recorded day and
        // time stay, the month is still added.
        {"before 1970 keeps day and time", MakeTime(1970, 1, 2, 12, 0, 0), 0, 1, -3, 0, 0, 0,
         MakeTime(1970, 2, 2, 12, 0, 0)},
    };
    for (const AdjustmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyAdjustment changes the record in place, so it works on a copy and the table stays
        // constant.
        SYSTEMTIME t = c.recorded;
        ApplyAdjustment(&t, c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
        ExpectTime(c.expected, t);
    }
}

TEST(ApplyAdjustmentTest, ConvertedTimeCarriesTheDayOfWeek) {
    SYSTEMTIME t = MakeTime(2002, 5, 7, 9, 3, 7);
    // One day is added so that the result is a date whose weekday has to be worked out anew.
    // SYSTEMTIME counts weekdays from Sunday as 0.
    ApplyAdjustment(&t, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(3, t.wDayOfWeek);  // 2002-05-08 was a Wednesday
    EXPECT_EQ(0, t.wMilliseconds);
}

TEST(MilliTimeTest, RejectsRecordsOutsideTheCalendar) {
    const SYSTEMTIME valid = MakeTime(2002, 5, 7, 9, 3, 7);
    // Zero is the answer for a rejected record, so the unchanged record must first give something
    // else. Otherwise the cases below would prove nothing.
    ASSERT_NE(0, CMilliTime::FromSystemTime(valid, -1).value);
    struct {
        const char* name;
        // A pointer to a member lets each row spoil one field of an otherwise valid record. The
        // year 1969 is a real date but lies before the first instant that can be held.
        WORD SYSTEMTIME::*field;
        WORD value;
    } const cases[] = {
        {"year 1899", &SYSTEMTIME::wYear, 1899},     {"month 0", &SYSTEMTIME::wMonth, 0},
        {"month 13", &SYSTEMTIME::wMonth, 13},       {"day 0", &SYSTEMTIME::wDay, 0},
        {"day 32", &SYSTEMTIME::wDay, 32},           {"hour 24", &SYSTEMTIME::wHour, 24},
        {"minute 60", &SYSTEMTIME::wMinute, 60},     {"second 60", &SYSTEMTIME::wSecond, 60},
        {"ms 1000", &SYSTEMTIME::wMilliseconds, 1000}, {"year 1969", &SYSTEMTIME::wYear, 1969},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMTIME t = valid;
        t.*c.field = c.value;
        EXPECT_EQ(0, CMilliTime::FromSystemTime(t, -1).value);
    }
}

TEST(MilliTimeTest, RoundTripKeepsMillisecondsAndSecondsApart) {
    SYSTEMTIME t = MakeTime(2002, 5, 7, 9, 3, 7);
    t.wMilliseconds = 999;
    const CMilliTime first = CMilliTime::FromSystemTime(t, -1);
    t.wMilliseconds = 0;
    t.wSecond = 8;
    // 9:03:07.999 and 9:03:08.000 are one millisecond apart, so the milliseconds must be added to
    // the seconds and not lost or rounded.
    EXPECT_EQ(1, CMilliTime::FromSystemTime(t, -1).value - first.value);

    SYSTEMTIME back = {};
    // The way back must give second 7 with 999 milliseconds, not second 8.
    ASSERT_TRUE(first.ToSystemTime(&back));
    ExpectTime(MakeTime(2002, 5, 7, 9, 3, 7), back);
    EXPECT_EQ(999, back.wMilliseconds);
}

TEST(MilliTimeTest, DurationCountsEveryUnitInSixtyFourBits) {
    // One day, 2 hours, 3 minutes, 4 seconds and 5 milliseconds make 93784005.
    EXPECT_EQ(((((1LL * 24 + 2) * 60 + 3) * 60 + 4) * 1000 + 5), CMilliTime::FromDuration(1, 2, 3, 4, 5).value);
    EXPECT_EQ(-((2LL * 60 + 7) * 1000), CMilliTime::FromDuration(0, 0, -2, -7, 0).value);
    // The largest 32-bit day count gives about 1.9e17 milliseconds, which fits in 64 bits but
    // would overflow if multiplied in 32.
    EXPECT_EQ(2147483647LL * 86400000, CMilliTime::FromDuration(2147483647, 0, 0, 0, 0).value);

    CMilliTime sum(1000);
    sum.Add(CMilliTime(-250));
    EXPECT_EQ(750, sum.value);
}

TEST(MilliTimeTest, InstantsBefore1970FailAndLeaveTheRecord) {
    const SYSTEMTIME untouched = MakeTime(2002, 5, 7, 9, 3, 7);
    // -1 and -999 are less than a second before 1970. Dividing them by 1000 truncates to second 0,
    // which would pass as valid, so the sign has to be judged on the milliseconds.
    for (const int64_t value : {-1LL, -999LL, -1000LL, -86400000LL}) {
        SCOPED_TRACE(value);
        SYSTEMTIME out = untouched;
        EXPECT_FALSE(CMilliTime(value).ToSystemTime(&out));
        // A failed conversion must not write to the record, so a caller can keep using what it
        // held.
        ExpectTime(untouched, out);
    }
}

}  // namespace
