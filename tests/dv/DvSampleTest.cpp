// Real DV footage: clips that ffmpeg encodes the way a camcorder records (recording
// date and time packs, tape time code), wrapped as type-2 AVI files. The test set-up
// makes them with scripts/make-sample-dv.sh into the "samples" folder beside this program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/shared/Timecode.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/SampleClips.h"
#include "tests/support/TempFile.h"

namespace {

struct Sample {
    const char* name;
    bool pal;
    uint32_t frameSize;
    int rateNumerator;
    int rateDenominator;
};

class DvSampleTest : public testing::TestWithParam<Sample> {};

// Recorded 2002-05-07 09:03:07 with tape time code 10:20:30:12; both run on with the frames.
TEST_P(DvSampleTest, EveryFrameCarriesItsRecordingTimeAndTimecode) {
    const Sample& sample = GetParam();
    const std::string avi = SamplePath((std::string(sample.name) + ".avi").c_str());
    const std::vector<uint8_t> dv = ReadFileBytes(SamplePath((std::string(sample.name) + ".dv").c_str()).c_str());
    ASSERT_FALSE(dv.empty()) << "missing sample clips: run scripts/make-sample-dv.sh <test folder>/samples";

    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(avi.c_str())) << avi << " code " << reader.lasterror;
    EXPECT_EQ(reader.dvtype, 2);
    EXPECT_EQ(reader.ispal, sample.pal ? 1 : 0);
    ASSERT_EQ(reader.framecount, dv.size() / sample.frameSize);
    ASSERT_GE(reader.framecount, 50u);

    const int fps = sample.pal ? 25 : 30;
    for (uint32_t f = 0; f < reader.framecount; ++f) {
        SCOPED_TRACE(f);
        // The AVI's frame is the raw clip's frame.
        const uint8_t* sequence = reader.ReadSequence(f, 6);
        ASSERT_NE(sequence, nullptr);
        const size_t rawSequence = static_cast<size_t>(f) * sample.frameSize + kMetadataSequenceOffset;
        EXPECT_EQ(memcmp(sequence, &dv[rawSequence], kDvSequenceBytes), 0);

        SYSTEMTIME recorded;
        CTimecode tape;
        ASSERT_TRUE(ReadRecordingTime(reader, f, &recorded, &tape));
        const int elapsed = static_cast<int>(static_cast<int64_t>(f) * sample.rateDenominator / sample.rateNumerator);
        EXPECT_EQ(recorded.wYear, 2002);
        EXPECT_EQ(recorded.wMonth, 5);
        EXPECT_EQ(recorded.wDay, 7);
        EXPECT_EQ(recorded.wHour, 9);
        EXPECT_EQ(recorded.wMinute, 3);
        EXPECT_EQ(recorded.wSecond, 7 + elapsed);
        EXPECT_EQ(recorded.wDayOfWeek, 0xFFFF);
        EXPECT_EQ(recorded.wMilliseconds, 0);

        EXPECT_EQ(tape.numerator, sample.pal ? 25 : 2997);
        EXPECT_EQ(tape.hours, 10);
        EXPECT_EQ(tape.minutes, 20);
        EXPECT_EQ(tape.seconds, 30 + static_cast<int>(12 + f) / fps);
        EXPECT_EQ(tape.frames, static_cast<int>(12 + f) % fps);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, DvSampleTest,
                         testing::Values(Sample{"pal", true, kPalFrameSize, 25, 1},
                                         Sample{"ntsc", false, kNtscFrameSize, 30000, 1001}),
                         [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
