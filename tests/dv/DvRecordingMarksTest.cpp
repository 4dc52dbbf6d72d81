/*
 * Checks the start marks, end marks and recording modes decoded from a frame's video and audio
 * control packs. Synthetic frames get a 0x61 pack through the builder and a 0x51 pack through
 * DvFrameBlocks, then pass through the local Decode; the sample clips go through CDvAviReader and
 * ReadPackBlocks instead.
 */
#include "plugin/dv/DvRecordingMarks.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/SampleClips.h"

namespace {

// Takes a whole frame and steps to the metadata sequence, where the decoder expects its pointer.
// The found pointer is written without a check, so it must not be null.
DvRecordingMarks Decode(const DvFrameBlocks& frame, bool* found) {
    DvRecordingMarks marks;
    *found = DecodeRecordingMarks(&frame.bytes()[kMetadataSequenceOffset], &marks);
    return marks;
}

TEST(DvRecordingMarksTest, StartAndEndBitsAndModesOfBothControlPacks) {
    const struct {
        // Marks are active when their bit is 0: bit 7 is the start in both packs, bit 6 the end in
        // the audio pack. 0x8F therefore ends the audio and 0x0F both starts and ends it. The
        // video mode is bits 5 and 4, so 0xE8 holds 2, insert; the audio mode is bits 5 to 3, so
        // 0xDF holds 3, insert.
        uint8_t videoPc2, audioPc2;
        bool videoStart, audioStart, audioEnd;
        DvRecordingMode videoMode, audioMode;
    } cases[] = {
        // ffmpeg's packs: no marks, an original recording.
        {0xC8, 0xCF, false, false, false, DvRecordingMode::Original, DvRecordingMode::Original},
        {0x48, 0x4F, true, true, false, DvRecordingMode::Original, DvRecordingMode::Original},
        {0xC8, 0x8F, false, false, true, DvRecordingMode::Original, DvRecordingMode::Original},
        {0x08, 0x0F, true, true, true, DvRecordingMode::Original, DvRecordingMode::Original},
        {0xE8, 0xDF, false, false, false, DvRecordingMode::Insert, DvRecordingMode::Insert},
        {0xF8, 0xFF, false, false, false, DvRecordingMode::Invalid, DvRecordingMode::Invalid},
        // Reserved modes say nothing.
        {0xD8, 0xC7, false, false, false, DvRecordingMode::NotRecorded, DvRecordingMode::NotRecorded},
        {0xD8, 0xF7, false, false, false, DvRecordingMode::NotRecorded, DvRecordingMode::NotRecorded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.videoPc2) << " " << int(c.audioPc2));
        DvFrameBuilder builder(true);
        // The video pack is set before the blocks are made from the builder, the audio pack
        // afterwards on the blocks.
        builder.SetVauxPack(2, 10, 0x61, 0x3F, c.videoPc2, 0xFC, 0xFF);
        DvFrameBlocks frame(builder);
        frame.SetAudioPack(6, 4, 0x51, 0x1C, c.audioPc2, 0xA0, 0xFF);
        bool found = false;
        const DvRecordingMarks marks = Decode(frame, &found);
        EXPECT_TRUE(found);
        EXPECT_TRUE(marks.videoControl);
        EXPECT_TRUE(marks.audioControl);
        EXPECT_EQ(marks.videoStart, c.videoStart);
        EXPECT_EQ(marks.audioStart, c.audioStart);
        EXPECT_EQ(marks.audioEnd, c.audioEnd);
        // Either pack is enough for a start; an audio end does not count as one.
        EXPECT_EQ(marks.Start(), c.videoStart || c.audioStart);
        EXPECT_EQ(marks.videoMode, c.videoMode);
        EXPECT_EQ(marks.audioMode, c.audioMode);
    }
}

TEST(DvRecordingMarksTest, FramesWithoutControlPacksMarkNothing) {
    // Preset to true so that the decoder itself has to report that nothing was found.
    bool found = true;
    const DvRecordingMarks marks = Decode(DvFrameBlocks(DvFrameBuilder(false)), &found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(marks.videoControl || marks.audioControl || marks.Start() || marks.audioEnd);
    EXPECT_EQ(marks.videoMode, DvRecordingMode::NotRecorded);
    EXPECT_EQ(marks.audioMode, DvRecordingMode::NotRecorded);

    // Only the audio pack: a start that the video pack does not contradict.
    DvFrameBlocks audioOnly{DvFrameBuilder(true)};
    // 0x4F has bit 7 clear, an audio start, while the absent video pack leaves its own start
    // false.
    audioOnly.SetAudioPack(6, 8, 0x51, 0xFF, 0x4F, 0xFF, 0xFF);
    const DvRecordingMarks audio = Decode(audioOnly, &found);
    EXPECT_TRUE(found);
    EXPECT_FALSE(audio.videoControl);
    EXPECT_TRUE(audio.Start());
}

// ffmpeg's clips, read through the plug-in's reader: no frame is marked.
TEST(DvRecordingMarksTest, SampleClipsCarryNoMarks) {
    for (const char* name : {"pal.avi", "ntsc.avi"}) {
        SCOPED_TRACE(name);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(SamplePath(name).c_str())) << "missing sample clips: run scripts/make-sample-dv.sh";
        for (uint32_t f = 0; f < reader.framecount; ++f) {
            const uint8_t* sequence = ReadPackBlocks(reader, f);
            ASSERT_NE(sequence, nullptr);
            DvRecordingMarks marks;
            // A true result means that control packs were found, which is a separate matter from
            // any mark being set in them.
            ASSERT_TRUE(DecodeRecordingMarks(sequence, &marks));
            EXPECT_TRUE(marks.videoControl && marks.audioControl);
            EXPECT_FALSE(marks.Start() || marks.audioEnd) << f;
            EXPECT_EQ(marks.videoMode, DvRecordingMode::Original);
            EXPECT_EQ(marks.audioMode, DvRecordingMode::Original);
        }
    }
}

}  // namespace
