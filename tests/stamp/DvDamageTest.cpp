#include "tools/stamp/dv/DvDamage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kBlock = 80;

// A frame whose block (sequence, number) gets the section type and status given.
std::vector<uint8_t> FrameWith(bool pal, uint8_t section, uint8_t status, uint32_t sequence = 3,
                               uint32_t number = 40) {
    std::vector<uint8_t> frame = DvFrameBuilder(pal).Bytes();
    uint8_t* block = frame.data() + sequence * 12000 + number * kBlock;
    block[0] = static_cast<uint8_t>(section << 5 | (block[0] & 0x1F));
    block[3] = static_cast<uint8_t>(status << 4 | (block[3] & 0x0F));
    return frame;
}

TEST(DvDamageTest, OnlyAVideoBlockWithAStatusIsDamage) {
    const struct {
        const char* what;
        uint8_t section;
        uint8_t status;
        uint32_t sequence;
        bool damaged;
    } cases[] = {
        {"clean video block", 4, 0, 3, false},
        {"concealed video block", 4, 0x7, 3, true},
        {"in the last sequence", 4, 0xF, 11, true},
        {"a status nibble in an audio block", 3, 0x7, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> frame = FrameWith(true, c.section, c.status, c.sequence);
        EXPECT_EQ(FrameHasDamage(frame.data(), static_cast<uint32_t>(frame.size())), c.damaged);
    }
    const std::vector<uint8_t> clean = DvFrameBuilder(false).Bytes();
    EXPECT_FALSE(FrameHasDamage(clean.data(), static_cast<uint32_t>(clean.size())));
}

TEST(DvDamageTest, FindsTheRunsOfDamagedFramesInAStream) {
    // Frames 1, 2 and 4 of six are damaged.
    std::vector<uint8_t> stream;
    for (int i = 0; i < 6; ++i) {
        const std::vector<uint8_t> frame = FrameWith(false, 4, i == 1 || i == 2 || i == 4 ? 0x2 : 0);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    TempFile file(".dv");
    ASSERT_TRUE(WriteFileBytes(file.path(), stream));
    CDvPackReader reader;
    ASSERT_TRUE(reader.Open(WideFromUtf8(file.path())));
    const struct {
        FrameRange range;
        const char* note;
    } cases[] = {
        {{0, 0}, "frames 1 to 2 and 4 of tape.dv (3 frames) hold damaged picture blocks, which the decoder conceals"},
        {{2, 2}, "frame 2 of tape.dv (1 frame) holds damaged picture blocks, which the decoder conceals"},
        {{5, 0}, ""},
        {{9, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.first);
        EXPECT_EQ(DamageNote(FindDamagedFrames(reader, c.range), "tape.dv"), c.note);
    }
}

TEST(DvDamageTest, ALongRowOfRunsIsCounted) {
    std::vector<FrameRange> runs;
    for (uint32_t i = 0; i < 10; ++i) runs.push_back(FrameRange{i * 10, 1});
    EXPECT_EQ(DamageNote(runs, "t.dv"),
              "frames 0, 10, 20, 30, 40, 50, 60, 70 and 2 more stretches of t.dv (10 frames) hold damaged picture "
              "blocks, which the decoder conceals");
}

}  // namespace
