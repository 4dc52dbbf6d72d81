// Damaged and hostile DV AVI files: every call on them must end in a proper success or
// failure, without crashing, hanging or reading outside the file's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/shared/Timecode.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"

namespace {

// One file layout to damage, passed in as the test parameter. The frames field is the total over
// all parts, so partFrames {2, 1} needs 3 here; it is also the count the intact file must report.
struct Fixture {
    const char* name;
    DvAviOptions options;
    uint32_t frames;
};

// Sets what varies between the fixtures; other options, such as frameBytes, keep their defaults.
DvAviOptions Options(int dvtype, bool legacy, bool openDml, bool fieldIndex, std::vector<uint32_t> parts) {
    DvAviOptions options;
    options.dvtype = dvtype;
    options.legacyIndex = legacy;
    options.openDml = openDml;
    options.fieldIndex = fieldIndex;
    options.partFrames = parts;
    return options;
}

// Opens the variant and drives every operation; returns whether it opened.
bool Exercise(const char* path, uint64_t fileSize) {
    CDvAviReader reader;
    const bool opened = reader.Open(path);
    // A refused file must leave the reader looking closed, with no frame count or video standard
    // left over from a header that was partly read.
    if (!opened) {
        EXPECT_EQ(reader.opened, 0);
        EXPECT_EQ(reader.dvtype, 0);
        EXPECT_EQ(reader.framecount, 0u);
        EXPECT_EQ(reader.ispal, -1);
        EXPECT_TRUE(reader.lasterror >= kDvErrorNotRiffAvi && reader.lasterror <= kDvErrorMemory) << reader.lasterror;
        return false;
    }
    EXPECT_EQ(reader.opened, 1);
    EXPECT_TRUE(reader.dvtype == 1 || reader.dvtype == 2);
    EXPECT_TRUE(reader.ispal == 0 || reader.ispal == 1);

    // A damaged file may claim billions of frames, so a few numbers are probed instead of all.
    // framecount is the first number out of range, and the two large values would expose overflow
    // in position arithmetic. The last frame is added only for a nonzero count, as 0 - 1 would
    // wrap to UINT32_MAX.
    std::vector<uint32_t> frames = {0, 1, 2, 3, 4, reader.framecount, UINT32_MAX, 0x7FFFFFFF};
    if (reader.framecount > 0) frames.push_back(reader.framecount - 1);
    for (uint32_t frame : frames) {
        const int64_t offset = reader.FrameOffset(frame);
        EXPECT_GE(offset, -1);
        const uint8_t* sequence = reader.ReadSequence(frame, 6);
        if (sequence != nullptr) {
            // Only a sequence that lies inside the file is ever handed out.
            EXPECT_NE(offset, -1);
            // Sequence 6 is the seventh, so it ends seven sequences after the frame's start. An
            // offset of -1 would wrap to a small sum here and pass, hence the separate check
            // before it.
            EXPECT_LT(static_cast<uint64_t>(offset) + 7 * kDvSequenceBytes, fileSize);
        }
        tm recorded;
        CTimecode tape;
        const bool ok = ReadRecordingTm(reader, frame, &recorded, &tape);
        if (ok) {
            EXPECT_NE(sequence, nullptr);
        }
    }
    return true;
}

class DvDamagedFileTest : public testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        const Fixture& fixture = GetParam();
        std::vector<DvFrameBuilder> frames;
        for (uint32_t i = 0; i < fixture.frames; ++i) {
            frames.emplace_back(true);
            frames.back().SetRecording(2002, 5, 7, 9, 3, static_cast<int>(i)).SetTimecode(0, 10, 20, 30, static_cast<int>(i));
        }
        // A failed ASSERT in SetUp makes Google Test skip the test body, so the tests can rely on
        // good_ and layout_. The size check ties the two together, since positions from layout_
        // are used as indexes into good_.
        ASSERT_TRUE(WriteDvAvi(base_.path(), fixture.options, frames, fixture.frames, &layout_));
        good_ = ReadFileBytes(base_.path());
        ASSERT_EQ(good_.size(), layout_.fileSize);
    }

    // Writes the variant and exercises it; the SCOPED_TRACE names the variant on failure.
    bool Run(const std::vector<uint8_t>& bytes) {
        if (!WriteFileBytes(variant_.path(), bytes)) {
            ADD_FAILURE() << "cannot write " << variant_.path();
            return false;
        }
        const bool opened = Exercise(variant_.path(), bytes.size());
        // The conditional yields the member itself, so the increment lands on the right tally. A
        // variant that could not be written counts in neither.
        ++(opened ? opened_ : refused_);
        return opened;
    }

    TempFile base_;
    TempFile variant_;
    DvAviLayout layout_;
    std::vector<uint8_t> good_;
    // Google Test builds a new object for each test, so both tallies start at zero and cover one
    // test on one fixture.
    int opened_ = 0;
    int refused_ = 0;
};

TEST_P(DvDamagedFileTest, IntactFixtureOpens) {
    EXPECT_TRUE(Run(good_));
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(base_.path()));
    EXPECT_EQ(reader.framecount, GetParam().frames);
}

TEST_P(DvDamagedFileTest, CutAtChunkBoundariesAndRandomPoints) {
    std::vector<uint64_t> cuts;
    for (uint64_t boundary : layout_.boundaries) {
        // Cuts fall beside each boundary and inside a chunk header starting there: after its id
        // (4), its size (8) and a list's type (12). For a boundary of 0, adding -1 wraps to
        // UINT64_MAX, which the size check in the loop below drops.
        for (int64_t delta : {-1, 0, 1, 4, 8, 12}) cuts.push_back(boundary + delta);
    }
    std::mt19937 random(20020507);
    for (int i = 0; i < 40; ++i) cuts.push_back(random() % good_.size());
    // Sorting comes first because unique only removes equal neighbours.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (uint64_t cut : cuts) {
        if (cut >= good_.size()) continue;
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        Run(std::vector<uint8_t>(good_.begin(), good_.begin() + cut));
    }
    EXPECT_GT(refused_, 20);
}

TEST_P(DvDamagedFileTest, SizesCountsAndOffsetsOverwritten) {
    std::mt19937 random(61834);
    for (const DvAviLayout::Field& field : layout_.fields) {
        std::vector<uint64_t> values = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, random()};
        // Only 8-byte fields can hold these. 0x100000000 has a zero low half, so it would expose a
        // cut to 32 bits; 0x7FFFFFFFFFFFFFFF is the largest signed offset, where adding anything
        // overflows.
        if (field.width == 8) {
            values.insert(values.end(), {good_.size(), 0x100000000ull, 0x7FFFFFFFFFFFFFFFull, UINT64_MAX,
                                         (static_cast<uint64_t>(random()) << 32) | random()});
        }
        for (uint64_t value : values) {
            SCOPED_TRACE(testing::Message() << "field at " << field.position << " = " << value);
            std::vector<uint8_t> bytes = good_;
            // RIFF numbers are little-endian: 0x7FFFFFFF in a 4-byte field is stored as FF FF FF
            // 7F.
            for (int i = 0; i < field.width; ++i) bytes[field.position + i] = static_cast<uint8_t>(value >> (8 * i));
            Run(bytes);
        }
    }
    // Both outcomes occur: some fields are checked, others only change what is read.
    EXPECT_GT(refused_, 10);
    EXPECT_GT(opened_, 10);
}

TEST_P(DvDamagedFileTest, RandomBytesNearTheStructure) {
    std::mt19937 random(1961);
    for (int i = 0; i < 150; ++i) {
        std::vector<uint8_t> bytes = good_;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int c = 0; c < changes; ++c) {
            const DvAviLayout::Field& anchor = layout_.fields[random() % layout_.fields.size()];
            const uint64_t at = anchor.position + random() % 24;
            // The first 12 bytes, the RIFF id, size and form type, stay intact so that variants
            // get past the signature and reach the deeper parsing. Skipped positions are not
            // redrawn, so a variant may have fewer changes than drawn.
            if (at >= 12 && at < bytes.size()) bytes[at] = static_cast<uint8_t>(random());
        }
        SCOPED_TRACE(testing::Message() << "random variant " << i);
        Run(bytes);
    }
}

// The lambda supplies the test name suffix, which Google Test requires to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DvDamagedFileTest,
    testing::Values(Fixture{"Type2Idx1", Options(2, true, false, false, {}), 3},
                    Fixture{"Type1Idx1", Options(1, true, false, false, {}), 3},
                    Fixture{"Type2BothIndexesTwoParts", Options(2, true, true, false, {2, 1}), 3},
                    Fixture{"Type2OpenDmlFieldIndexTwoParts", Options(2, false, true, true, {1, 2}), 3}),
    [](const testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

}  // namespace
