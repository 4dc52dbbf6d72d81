/*
 * Exercises CTimecode, which turns a frame count at a given rate into hours, minutes, seconds and
 * frames, and turns such labels back into counts. The tests give an object a value through
 * SetFrames, SetPacked, SetHMSF or SetSeconds, then read its public fields or the text that Print
 * gets from Format. At 29.97 the label runs ahead of the count, because drop-frame numbering skips
 * labels rather than frames. Values the class refuses must leave the earlier state as it was.
 */
#include "plugin/shared/Timecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Print(const CTimecode& tc, int form) {
    char text[64];
    tc.Format(text, sizeof(text), form);
    return text;
}

// The rate is written as 2997/100, one of the two fractions used here for 29.97; the other is
// 30000/1001.
CTimecode DropFrame() {
    CTimecode tc;
    tc.SetRate(2997, 100);
    return tc;
}

struct LabelCase {
    int32_t numerator;
    int32_t denominator;
    uint32_t count;
    const char* smpte;
};

TEST(TimecodeTest, FrameCountsGiveLabels) {
    // At 29.97 a minute outside every tenth holds 60 * 30 - 2 = 1798 counts, so minute 2 starts at
    // 1800 + 1798 = 3598. Ten minutes hold 18000 - 9 * 2 = 17982 counts and an hour six times
    // that, 107892.
    const LabelCase cases[] = {
        {25, 1, 0, "00:00:00:00"},
        {25, 1, 24, "00:00:00:24"},
        {25, 1, 25, "00:00:01:00"},
        {25, 1, 90000, "01:00:00:00"},
        {25, 1, 25 * 86400, "00:00:00:00"},  // hours wrap at a day
        {2997, 100, 1799, "00;00;59;29"},
        {2997, 100, 1800, "00;01;00;02"},  // labels ;00 and ;01 of minute 1 are skipped
        {2997, 100, 3598, "00;02;00;02"},
        {2997, 100, 17981, "00;09;59;29"},
        {2997, 100, 17982, "00;10;00;00"},  // every tenth minute keeps them
        {2997, 100, 17983, "00;10;00;01"},
        {2997, 100, 107892, "01;00;00;00"},
        {30000, 1001, 1800, "00;01;00;02"},
        {30000, 1001, 17982, "00;10;00;00"},
        {30, 1, 1800, "00:01:00:00"},  // an integer rate is not renumbered
        {24, 1, 86400, "01:00:00:00"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " count " << c.count);
        CTimecode tc;
        tc.SetRate(c.numerator, c.denominator);
        tc.SetFrames(c.count);
        EXPECT_EQ(Print(tc, kTimecodeSmpte), c.smpte);
        // Wrapping is a matter of the label alone: 25 * 86400 prints as 00:00:00:00 while
        // framecount stays at 2160000.
        EXPECT_EQ(tc.framecount, static_cast<int32_t>(c.count));
    }
}

TEST(TimecodeTest, NewValueIsZeroAtTwentyFive) {
    CTimecode tc;
    EXPECT_EQ(tc.fps, 25.0);
    EXPECT_EQ(tc.numerator, 25);
    EXPECT_EQ(tc.denominator, 1);
    EXPECT_EQ(tc.separator, ':');
    EXPECT_EQ(tc.showframes, 1);
    EXPECT_EQ(tc.showhours, 1);
    EXPECT_EQ(Print(tc, kTimecodeSmpte), "00:00:00:00");
    EXPECT_EQ(Print(tc, kTimecodeFrames), "0");
}

TEST(TimecodeTest, PrintForms) {
    CTimecode tc;
    tc.SetFrames(90000);
    EXPECT_EQ(Print(tc, kTimecodeFrames), "90000");
    // Hiding the hours leaves minutes, seconds and frames; hiding the frames as well leaves
    // minutes and seconds.
    tc.showhours = 0;
    EXPECT_EQ(Print(tc, kTimecodeSmpte), "00:00:00");
    tc.showframes = 0;
    EXPECT_EQ(Print(tc, kTimecodeSmpte), "00:00");

    CTimecode time;
    // 37 frames at 25 fps are one second and 12 frames, and 12 * 40 ms gives the 480 ms.
    time.SetFrames(37);
    EXPECT_EQ(time.milliseconds, 480);
    EXPECT_DOUBLE_EQ(time.realseconds, 1.48);
    EXPECT_EQ(Print(time, kTimecodeTime), "00:00:01.480");
    time.showhours = 0;
    EXPECT_EQ(Print(time, kTimecodeTime), "00:01.480");
    time.showhours = 1;
    // In the time form showframes governs the milliseconds.
    time.showframes = 0;
    EXPECT_EQ(Print(time, kTimecodeTime), "00:00:01");

    // A form outside the known ones must still write a terminator, since Print hands over an
    // uninitialised buffer and then reads it as a string.
    EXPECT_EQ(Print(time, 3), "");
    EXPECT_EQ(Print(time, -1), "");
}

TEST(TimecodeTest, FormatStaysWithinCapacity) {
    CTimecode tc;
    tc.SetFrames(90000);
    char text[8];
    // The filler shows which bytes Format touches. The capacity counts the terminator, so 6 leaves
    // room for five characters of 01:00:00:00, and text[6], just past it, must keep its x.
    memset(text, 'x', sizeof(text));
    tc.Format(text, 6, kTimecodeSmpte);
    EXPECT_STREQ(text, "01:00");
    EXPECT_EQ(text[6], 'x');
    tc.Format(text, 1, kTimecodeSmpte);
    EXPECT_STREQ(text, "");
    text[0] = 'y';
    // With no capacity there is no room even for the terminator, so nothing may be written.
    tc.Format(text, 0, kTimecodeSmpte);
    EXPECT_EQ(text[0], 'y');
    // There is nothing to compare here: the call passes by returning without writing through the
    // null pointer.
    tc.Format(nullptr, 10, kTimecodeSmpte);
}

TEST(TimecodeTest, FormatFramesSetsTheCount) {
    CTimecode tc;
    char text[32];
    // FormatFrames stores the count as well as printing it: 1234 = 49 * 25 + 9 gives the seconds
    // and frames checked below.
    tc.FormatFrames(1234, text, sizeof(text), kTimecodeFrames);
    EXPECT_STREQ(text, "1234");
    EXPECT_EQ(tc.seconds, 49);
    EXPECT_EQ(tc.frames, 9);
}

struct PackedCase {
    int32_t numerator;
    int32_t denominator;
    // In the order of SetPacked's parameters, smallest unit first. Signed bytes still hold fields
    // beyond their normal range, such as 120 seconds or 125 minutes.
    int8_t f, s, m, h;
    int32_t count;
    uint32_t label;  // frames | seconds << 8 | minutes << 16 | hours << 24
};

TEST(TimecodeTest, LabelsGiveFrameCountsWithCarries) {
    // The label expected back describes the stored count, not the fields passed in. At 25 fps,
    // 00:59:59:30 counts 3599 * 25 + 30 = 90005, which is labelled 01:00:00:05.
    const PackedCase cases[] = {
        {25, 1, 0, 0, 0, 0, 0, 0x00000000},
        {25, 1, 12, 30, 20, 10, ((10 * 60 + 20) * 60 + 30) * 25 + 12, 0x0A141E0C},
        {25, 1, 30, 59, 59, 0, 90005, 0x01000005},              // carried to 01:00:00:05
        {25, 1, 0, 120, 0, 0, 3000, 0x00020000},                // seconds carry into minutes
        {25, 1, 0, 0, 125, 1, (3 * 3600 + 5 * 60) * 25, 0x03050000},  // minutes into hours
        {2997, 100, 2, 0, 1, 0, 1800, 0x00010002},
        {2997, 100, 0, 0, 10, 0, 17982, 0x000A0000},
        {2997, 100, 29, 59, 0, 0, 1799, 0x00003B1D},
        {2997, 100, 0, 0, 0, 1, 107892, 0x01000000},
        {2997, 100, 45, 0, 0, 0, 45, 0x0000010F},  // 45 frames at fps ceiling 30: 00:00:01;15
        {30, 1, 0, 0, 1, 0, 1798, 0x00003B1C},     // integer rates use the 29.97 counting too
    };
    for (const PackedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " " << int(c.h) << ":"
                                        << int(c.m) << ":" << int(c.s) << ":" << int(c.f));
        CTimecode tc;
        tc.SetRate(c.numerator, c.denominator);
        EXPECT_EQ(tc.SetPacked(c.f, c.s, c.m, c.h), c.label);
        EXPECT_EQ(tc.framecount, c.count);
    }
}

TEST(TimecodeTest, PackedLabelRoundTripsAtDropFrame) {
    // Every label that drop-frame numbering produces maps back to its count.
    CTimecode tc = DropFrame();
    // 7 shares no factor with the 17982 counts of a ten-minute block, so the first 7 * 17982 =
    // 125874 counts meet each position within a block once, including both sides of each skipped
    // pair. The loop runs on past the hour.
    for (uint32_t n = 0; n < 107892 + 40000; n += 7) {
        tc.SetFrames(n);
        // A fresh object, so that a count left from the previous step cannot hide a failed
        // conversion.
        CTimecode back = DropFrame();
        back.SetPacked(static_cast<int8_t>(tc.frames), static_cast<int8_t>(tc.seconds),
                       static_cast<int8_t>(tc.minutes), static_cast<int8_t>(tc.hours));
        ASSERT_EQ(back.framecount, static_cast<int32_t>(n));
    }
}

TEST(TimecodeTest, ZeroRateLeavesPackedValueAlone) {
    CTimecode tc;
    tc.SetFrames(77);
    // A numerator of zero is taken as a rate, unlike a denominator of zero, which SetRate ignores.
    // SetPacked then has no rate to count with: it returns 0 and keeps the 77.
    tc.SetRate(0, 1);
    EXPECT_EQ(tc.SetPacked(1, 2, 3, 4), 0u);
    EXPECT_EQ(tc.framecount, 77);
}

TEST(TimecodeTest, SetHmsfRangeChecks) {
    CTimecode pal;
    // The frame number may equal the rate: 86399 * 25 + 25 = 2160000, the first frame of the next
    // day. 26 is refused below.
    EXPECT_TRUE(pal.SetHMSF(23, 59, 59, 25));
    EXPECT_EQ(pal.framecount, 24 * 3600 * 25);
    EXPECT_EQ(Print(pal, kTimecodeSmpte), "00:00:00:00");  // 24:00:00:00 wraps when printed

    // Gives the refused calls a value that they must leave alone.
    EXPECT_TRUE(pal.SetHMSF(10, 20, 30, 12));
    EXPECT_EQ(Print(pal, kTimecodeSmpte), "10:20:30:12");
    const struct {
        int32_t h, m, s, f;
    } refused[] = {{100, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 26}, {0, 85, 0, 0}};
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.h << ":" << r.m << ":" << r.s << ":" << r.f);
        EXPECT_FALSE(pal.SetHMSF(r.h, r.m, r.s, r.f));
        EXPECT_EQ(Print(pal, kTimecodeSmpte), "10:20:30:12");
    }

    CTimecode ntsc;
    ntsc.SetStandard(29.97);
    // 30 exceeds 29.97 and is refused, so 29 is the highest frame number here.
    EXPECT_FALSE(ntsc.SetHMSF(0, 0, 0, 30));
    EXPECT_TRUE(ntsc.SetHMSF(0, 0, 0, 29));
    EXPECT_EQ(Print(ntsc, kTimecodeSmpte), "00;00;00;29");
}

TEST(TimecodeTest, StandardAndRateChooseSeparator) {
    CTimecode tc;
    tc.SetStandard(29.97);
    EXPECT_EQ(tc.fps, 29.97);
    EXPECT_EQ(tc.numerator, 2997);
    EXPECT_EQ(tc.denominator, 100);
    EXPECT_EQ(tc.separator, ';');
    tc.SetStandard(25.0);
    EXPECT_EQ(tc.fps, 25.0);
    EXPECT_EQ(tc.separator, ':');

    CTimecode hidden;
    // With frames hidden before the call, the 29.97 standard keeps the colon.
    hidden.showframes = 0;
    hidden.SetStandard(29.97);
    EXPECT_EQ(hidden.separator, ':');

    CTimecode rate;
    rate.SetRate(30, 1);
    EXPECT_EQ(rate.separator, ':');
    rate.SetRate(30000, 1001);
    EXPECT_EQ(rate.separator, ';');
    // 30000/1001 is 29.97003 and so on, hence a tolerance where SetStandard(29.97) is compared
    // exactly.
    EXPECT_NEAR(rate.fps, 29.97, 0.001);
    rate.SetRate(50, 0);  // ignored
    EXPECT_EQ(rate.numerator, 30000);
    EXPECT_EQ(rate.denominator, 1001);
}

TEST(TimecodeTest, SetSecondsTruncates) {
    CTimecode tc;
    // The return value is the time of the frame actually stored, 62 / 25 = 2.48, not the time
    // asked for.
    EXPECT_DOUBLE_EQ(tc.SetSeconds(2.5), 2.48);  // 62.5 frames truncate to 62
    EXPECT_EQ(tc.framecount, 62);
    tc.SetStandard(29.97);
    tc.SetSeconds(0.0);
    EXPECT_EQ(tc.framecount, 0);
    EXPECT_EQ(Print(tc, kTimecodeSmpte), "00;00;00;00");
    // The product with the rate is far outside int32_t, and C++ leaves such a conversion from
    // double undefined, so the range must be tested before converting.
    tc.SetSeconds(1e300);  // no frame that far away: counts as zero
    EXPECT_EQ(tc.framecount, 0);
}

TEST(TimecodeTest, HostileRatesDoNotFault) {
    // Rates come from project files; none may divide by zero or trap.
    const int32_t rates[][2] = {{1, 1000}, {0, 1}, {-25, 1}, {INT32_MIN, -1}, {INT32_MAX, 3}, {1, INT32_MAX}};
    // INT32_MIN / -1 has no int32_t result and traps on x86 as an integer division. 1/1000 is a
    // rate that becomes zero when cut to a whole number.
    for (const auto& r : rates) {
        SCOPED_TRACE(testing::Message() << r[0] << "/" << r[1]);
        CTimecode tc;
        tc.SetRate(r[0], r[1]);
        // Stored as int32_t, 0xFFFFFFFF is -1, so negative counts are covered too; 0x7FFFFFFF
        // leaves no room for adding anything.
        for (uint32_t n : {0u, 1u, 1800u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            tc.SetFrames(n);
            // Both ends of int8_t in every field give the largest carries and negative fields.
            // Nothing is asserted: the loop passes if each call returns.
            tc.SetPacked(127, 127, 127, 127);
            tc.SetPacked(-128, -128, -128, -128);
            char text[40];
            tc.Format(text, sizeof(text), kTimecodeTime);
        }
    }
}

}  // namespace
