// The packed fields' accessors against the bytes a project stores: each part
// at its place, and a part changed alone leaves the field's other bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/shared/FilterSettings.h"

namespace {

struct Bytes {
    int8_t b[4];
};

// The pointer to member picks the field, so one helper serves timecodestart, timeadjust and
// dateadjust. Its type fixes the length at four bytes; a field of another size does not compile.
FilterSettings BlockWith(int8_t (FilterSettings::*field)[4], const Bytes& bytes) {
    FilterSettings block;
    // Every byte outside the chosen field becomes 0x5A, so a store that runs past its field shows:
    // an untouched 32-bit neighbour still reads 0x5A5A5A5A.
    std::memset(&block, 0x5A, sizeof(block));
    std::memcpy(block.*field, bytes.b, 4);
    return block;
}

Bytes BytesOf(const FilterSettings& block, int8_t (FilterSettings::*field)[4]) {
    Bytes bytes;
    std::memcpy(bytes.b, block.*field, 4);
    return bytes;
}

void ExpectBytes(const Bytes& actual, const Bytes& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actual.b[i], expected.b[i]) << "byte " << i;
}

TEST(FilterSettingsTest, TimecodeStartIsFramesSecondsMinutesHours) {
    const Bytes stored = {{25, 59, -1, 99}};
    FilterSettings block = BlockWith(&FilterSettings::timecodestart, stored);
    TimecodeStart start = TimecodeStart::Of(block);
    EXPECT_EQ(start.frames, 25);
    EXPECT_EQ(start.seconds, 59);
    EXPECT_EQ(start.minutes, -1);
    EXPECT_EQ(start.hours, 99);

    start.minutes = 7;
    start.StoreIn(block);
    ExpectBytes(BytesOf(block, &FilterSettings::timecodestart), {{25, 59, 7, 99}});
    EXPECT_EQ(block.sourceisdv, 0x5A5A5A5A);  // the next field is untouched
}

TEST(FilterSettingsTest, TimeAdjustmentIsSecondsMinutesHoursAndKeepsItsFourthByte) {
    // The extreme values -128 and 127 show that the parts are read as signed bytes. The -3 belongs
    // to no checked part and must come through StoreIn unchanged.
    const Bytes stored = {{-128, 127, 23, -3}};
    FilterSettings block = BlockWith(&FilterSettings::timeadjust, stored);
    TimeAdjustment adjustment = TimeAdjustment::Of(block);
    EXPECT_EQ(adjustment.seconds, -128);
    EXPECT_EQ(adjustment.minutes, 127);
    EXPECT_EQ(adjustment.hours, 23);

    adjustment.hours = -5;
    adjustment.StoreIn(block);
    ExpectBytes(BytesOf(block, &FilterSettings::timeadjust), {{-128, 127, -5, -3}});
}

TEST(FilterSettingsTest, DateAdjustmentIsDaysMonthsAndSixteenBitYears) {
    // Days are byte 0, months byte 1, and years bytes 2 and 3 with the low byte first: 0x0F, 0x27
    // is 0x270F, or 9999, and 0x00, -128 is 0x8000, or -32768.
    const struct {
        Bytes stored;
        int16_t years;
        int8_t months;
        int8_t days;
    } cases[] = {
        {{{2, 0, -1, -1}}, -1, 0, 2},
        {{{-56, 3, 0x0F, 0x27}}, 9999, 3, -56},
        {{{0, -128, 0x00, -128}}, -32768, -128, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.years);
        FilterSettings block = BlockWith(&FilterSettings::dateadjust, c.stored);
        const DateAdjustment adjustment = DateAdjustment::Of(block);
        EXPECT_EQ(adjustment.years, c.years);
        EXPECT_EQ(adjustment.months, c.months);
        EXPECT_EQ(adjustment.days, c.days);

        FilterSettings written;
        // Storing into a zeroed block rather than the one read shows that StoreIn writes the bytes
        // itself, and gives reserved498 a known value to keep.
        std::memset(&written, 0, sizeof(written));
        adjustment.StoreIn(written);
        ExpectBytes(BytesOf(written, &FilterSettings::dateadjust), c.stored);
        EXPECT_EQ(written.reserved498[0], 0);  // the reserved bytes after it stay
    }
}

}  // namespace
