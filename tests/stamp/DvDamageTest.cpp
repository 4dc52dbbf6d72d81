/*
 * Builds DV frames in memory, marks chosen blocks as concealed and checks what the damage code
 * makes of them. Single frames go through MeasureFrameDamage and HasVideoDamage; a stream written
 * to a file goes through CDvPackReader and FindDamage, whose tally DamageNote turns into a
 * sentence. The last test fills a tally by hand, to reach the shortened list of runs without
 * building a long stream.
 */
#include "tools/stamp/dv/DvDamage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/dv/DvFrameDamage.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kBlock = 80;

// A frame whose block (sequence, number) gets the section type and status given.
std::vector<uint8_t> FrameWith(bool pal, uint8_t section, uint8_t status, uint32_t sequence = 3,
                               uint32_t number = 40) {
    // The block starts at sequence * 12000 + number * 80, so the defaults give 36000 + 3200 =
    // 39200. The section type is the top three bits of byte 0 and the status the high nibble of
    // byte 3; the other bits keep the builder's values.
    std::vector<uint8_t> frame = DvFrameBlocks(DvFrameBuilder(pal)).bytes();
    uint8_t* block = frame.data() + sequence * 12000 + number * kBlock;
    block[0] = static_cast<uint8_t>(section << 5 | (block[0] & 0x1F));
    block[3] = static_cast<uint8_t>(status << 4 | (block[3] & 0x0F));
    return frame;
}

// A frame that cannot be measured also gives false, so the rows expecting true are the ones that
// prove the measuring works.
bool VideoDamaged(const std::vector<uint8_t>& frame) {
    DvFrameDamage damage;
    return MeasureFrameDamage(frame.data(), frame.size(), &damage) && HasVideoDamage(damage);
}

TEST(DvDamageTest, OnlyAVideoBlockWithAStatusIsDamage) {
    const struct {
        const char* what;
        uint8_t section;
        uint8_t status;
        uint32_t sequence;
        uint32_t number;
        bool damaged;
    } cases[] = {
        {"clean video block", 4, 0, 3, 40, false},
        {"concealed video block", 4, 0x7, 3, 40, true},
        {"in the last sequence", 4, 0xF, 11, 40, true},
        {"a status nibble in an audio block", 3, 0x7, 3, 38, false},
    };
    // Block 38 is an audio position in a DV sequence and block 40 a video one, so the same status
    // 0x7 counts in one and not in the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VideoDamaged(FrameWith(true, c.section, c.status, c.sequence, c.number)), c.damaged);
    }
    EXPECT_FALSE(VideoDamaged(DvFrameBlocks(DvFrameBuilder(false)).bytes()));
}

TEST(DvDamageTest, FindsTheRunsOfDamagedFramesInAStream) {
    // Frames 1, 2 and 4 of six are damaged.
    std::vector<uint8_t> stream;
    // Each damaged frame has its one marked block in sequence 3, which is why the notes expected
    // below speak of one head.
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
        {{0, 0}, "frames 1 to 2 and 4 of tape.dv (3 frames) hold damaged video blocks, 3 of them on one head"},
        {{2, 2}, "frame 2 of tape.dv (1 frame) holds damaged video blocks, on one head"},
        {{5, 0}, ""},
        {{9, 0}, ""},
    };
    // A count of 0 runs to the end of the stream, while {2, 2} covers frames 2 and 3, of which
    // only 2 is damaged. A range past the damage, or past the six frames, gives an empty note.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.first);
        EXPECT_EQ(DamageNote(FindDamage(reader, c.range), "tape.dv"), c.note);
    }
}

TEST(DvDamageTest, ALongRowOfRunsIsCounted) {
    CDamageTally tally;
    DvFrameDamage damage;
    damage.sequences = 12;
    damage.concealed[0] = damage.concealed[1] = 1;
    // Steps of ten keep the frames from adjoining, so each is a run of its own: eight are listed
    // and the other two counted. With both concealed entries set, the note names no head.
    for (uint32_t i = 0; i < 10; ++i) tally.Add(i * 10, damage);
    EXPECT_EQ(DamageNote(tally, "t.dv"),
              "frames 0, 10, 20, 30, 40, 50, 60, 70 and 2 more stretches of t.dv (10 frames) hold damaged video "
              "blocks");
}

}  // namespace
