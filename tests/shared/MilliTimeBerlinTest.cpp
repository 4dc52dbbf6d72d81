// Clock corrections across the changes of summer time, in the zone of Berlin
// (summer time 2002 from 31 March 02:00 to 27 October 03:00).
// ctest: tz=Europe/Berlin

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include "plugin/shared/MilliTime.h"
#include "tests/support/SystemTimes.h"

namespace {

// Wine takes the zone from the Linux side's TZ, but msvcrt would misread the
// Linux zone name left in this process's environment; clear it before any time call.
const bool zoneFromSystem = [] {
    _putenv("TZ=");
    _tzset();
    return true;
}();


TEST(MilliTimeBerlinTest, RunsInCentralEuropeanTime) {
    ASSERT_TRUE(zoneFromSystem);
    // 2002-05-07 09:00 summer time is 07:00 UTC.
    EXPECT_EQ(1020754800000LL, CMilliTime::FromSystemTime(MakeTime(2002, 5, 7, 9, 0, 0), -1).value);
    // 2002-01-07 09:00 winter time is 08:00 UTC.
    EXPECT_EQ(1010390400000LL, CMilliTime::FromSystemTime(MakeTime(2002, 1, 7, 9, 0, 0), -1).value);
}

TEST(MilliTimeBerlinTest, DaysAndHoursAreExactDurations) {
    struct {
        const char* name;
        SYSTEMTIME recorded;
        int32_t days, hours;
        SYSTEMTIME expected;
    } const cases[] = {
        {"a day into summer time shows one hour later", MakeTime(2002, 3, 30, 12, 0, 0), 1, 0,
         MakeTime(2002, 3, 31, 13, 0, 0)},
        {"a day into winter time shows one hour earlier", MakeTime(2002, 10, 26, 12, 0, 0), 1, 0,
         MakeTime(2002, 10, 27, 11, 0, 0)},
        {"two hours over the skipped hour", MakeTime(2002, 3, 31, 1, 30, 0), 0, 2,
         MakeTime(2002, 3, 31, 4, 30, 0)},
        {"a day back out of summer time", MakeTime(2002, 3, 31, 13, 0, 0), -1, 0,
         MakeTime(2002, 3, 30, 12, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMTIME t = c.recorded;
        ApplyAdjustment(&t, 0, 0, c.days, c.hours, 0, 0);
        EXPECT_EQ(c.expected.wYear, t.wYear);
        EXPECT_EQ(c.expected.wMonth, t.wMonth);
        EXPECT_EQ(c.expected.wDay, t.wDay);
        EXPECT_EQ(c.expected.wHour, t.wHour);
        EXPECT_EQ(c.expected.wMinute, t.wMinute);
        EXPECT_EQ(c.expected.wSecond, t.wSecond);
    }
}

// Nothing to add still passes the time through the zone's rules: a time inside
// the hour skipped at the start of summer time does not exist, and the runtime
// moves it by an hour (msvcrt backward, other runtimes forward).
TEST(MilliTimeBerlinTest, TimeInsideTheSkippedHourMoves) {
    SYSTEMTIME t = MakeTime(2002, 3, 31, 2, 30, 0);
    ApplyAdjustment(&t, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(31, t.wDay);
    EXPECT_TRUE(t.wHour == 1 || t.wHour == 3) << t.wHour;
    EXPECT_EQ(30, t.wMinute);
}

}  // namespace
