/*
 * Checks the conversion from a frame count to a time, in units the caller picks and as text of
 * hours to hundredths. Expected values are worked out from frames * denominator / numerator, with
 * cases where the two roundings part and where a running sum or 32-bit arithmetic would go wrong.
 */
#include "tools/stamp/util/FrameTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameTimeTest, RoundsAsAskedAndDoesNotDrift) {
    struct Case {
        uint64_t frames;
        uint32_t numerator;
        uint32_t denominator;
        uint32_t unitsPerSecond;
        uint64_t down;
        uint64_t nearest;
    };
    // In the last case 2^32 frames would be 0 if cut to 32 bits. The exact time ends in a fraction
    // of two thirds, so the two roundings differ by one.
    const Case cases[] = {
        {0, 30000, 1001, 1000, 0, 0},
        {1, 30000, 1001, 1000, 33, 33},           // 33.3667 ms
        {2, 30000, 1001, 1000, 66, 67},           // 66.7333 ms
        {150, 30000, 1001, 100, 500, 501},        // exactly 5.005 s: a half rounds up
        {107892, 30000, 1001, 1000, 3599996, 3599996},  // an hour of NTSC, as exact as a frame's start
        {25, 25, 1, 1000, 1000, 1000},
        {7, 0, 1, 100, 700, 700},                 // no rate: one frame a second
        {1ull << 32, 30000, 1001, 1000000, 143308742109866, 143308742109867},  // past 32 bits of frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.numerator) + "/" +
                     std::to_string(c.denominator));
        EXPECT_EQ(FrameTime(c.frames, c.numerator, c.denominator, c.unitsPerSecond, TimeRounding::kDown), c.down);
        EXPECT_EQ(FrameTime(c.frames, c.numerator, c.denominator, c.unitsPerSecond, TimeRounding::kNearest),
                  c.nearest);
    }
}

TEST(FrameTimeTest, DurationShowsHoursMinutesSecondsAndHundredths) {
    // 5.005 s is shown as 5.01, so the text rounds to the nearest hundredth. The next line is 3723
    // s, or 1:02:03, and one frame of 0.04 s. Hours have no leading zero.
    EXPECT_EQ(FramesDuration(150, 30000, 1001), "0:00:05.01");
    EXPECT_EQ(FramesDuration(25 * 3723 + 1, 25, 1), "1:02:03.04");
    EXPECT_EQ(FramesDuration(30 * 36000, 30, 1), "10:00:00.00");
}

}  // namespace
