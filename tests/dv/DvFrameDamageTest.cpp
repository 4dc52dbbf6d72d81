/*
 * Checks how MeasureFrameDamage counts concealed and uncorrected video blocks, audio error samples
 * and sequences lacking an audio source pack. Tests start from a DvFrameBuilder frame wrapped in
 * DvFrameBlocks, alter chosen blocks or bytes, and compare the counters that Measure returns. Real
 * clips serve as the undamaged reference, and wrong buffer sizes check the refusal.
 */
#include "plugin/dv/DvFrameDamage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DvFrameBuilder.h"
#include "tests/support/SampleClips.h"
#include "tests/support/TempFile.h"

namespace {

// EXPECT_TRUE is used because the ASSERT macros can only leave a function returning void; after a
// failure the test goes on with the returned counters.
DvFrameDamage Measure(const DvFrameBlocks& frame) {
    DvFrameDamage damage;
    EXPECT_TRUE(MeasureFrameDamage(frame.bytes().data(), frame.bytes().size(), &damage));
    return damage;
}

TEST(DvFrameDamageTest, CleanFramesOfBothSystemsHaveNoDamage) {
    for (bool pal : {true, false}) {
        SCOPED_TRACE(pal);
        const DvFrameDamage damage = Measure(DvFrameBlocks(DvFrameBuilder(pal)));
        // A sequence is 12000 bytes: 144000 bytes make 12 of them, 120000 make 10.
        EXPECT_EQ(damage.sequences, pal ? 12u : 10u);
        EXPECT_FALSE(damage.Any());
    }
    // ffmpeg's frames, as a camcorder records them.
    for (const char* name : {"pal.dv", "ntsc.dv"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> clip = ReadFileBytes(SamplePath(name).c_str());
        const size_t frameSize = std::string(name) == "pal.dv" ? kPalFrameSize : kNtscFrameSize;
        ASSERT_GE(clip.size(), frameSize) << "missing sample clips: run scripts/make-sample-dv.sh";
        for (size_t at = 0; at + frameSize <= clip.size(); at += frameSize) {
            DvFrameDamage damage;
            ASSERT_TRUE(MeasureFrameDamage(&clip[at], frameSize, &damage));
            EXPECT_FALSE(damage.Any()) << "frame " << at / frameSize;
        }
    }
}

// A clogged head: a run of concealed blocks on the even sequences only, with
// every code that says how the deck concealed them.
TEST(DvFrameDamageTest, ConcealedBlocksOfOneHeadCountOnItsSide) {
    DvFrameBlocks frame{DvFrameBuilder(true)};
    const uint8_t concealments[] = {0x2, 0x4, 0x6, 0xA, 0xC, 0xE};
    for (int s = 0; s < 12; s += 2) {
        // One block per code, so the run is six blocks on each of the six even sequences, the 36
        // expected below.
        for (int v = 40; v < 40 + 6; ++v) frame.SetVideoStatus(s, v, concealments[v - 40]);
    }
    // The two uncorrected codes go to an even and an odd sequence, and must land in counters 0 and
    // 1.
    frame.SetVideoStatus(4, 134, 0xF).SetVideoStatus(7, 0, 0x7);
    const DvFrameDamage damage = Measure(frame);
    EXPECT_EQ(damage.concealed[0], 36u);
    EXPECT_EQ(damage.concealed[1], 0u);
    EXPECT_EQ(damage.uncorrected[0], 1u);
    EXPECT_EQ(damage.uncorrected[1], 1u);
    EXPECT_EQ(damage.audioErrorSamples, 0u);
    EXPECT_EQ(damage.sequencesWithoutAudioSource, 0u);
}

TEST(DvFrameDamageTest, EveryStatusCodeCountsAsItsKind) {
    for (uint8_t status = 0; status < 16; ++status) {
        SCOPED_TRACE(int(status));
        DvFrameBlocks frame{DvFrameBuilder(false)};
        // Sequence 9 is odd and the last of ten, so its block counts under index 1. The sum
        // checked at the end shows that nothing is added to the other side or to both kinds.
        frame.SetVideoStatus(9, 77, status);
        const DvFrameDamage damage = Measure(frame);
        const bool concealed = status == 2 || status == 4 || status == 6 || status == 0xA || status == 0xC ||
                               status == 0xE;
        const bool uncorrected = status == 7 || status == 0xF;
        EXPECT_EQ(damage.concealed[1], concealed ? 1u : 0u);
        EXPECT_EQ(damage.uncorrected[1], uncorrected ? 1u : 0u);
        EXPECT_EQ(damage.Concealed() + damage.Uncorrected(), concealed || uncorrected ? 1u : 0u);
    }
}

TEST(DvFrameDamageTest, AudioErrorCodesOfBothSampleFormats) {
    // 16-bit: 0x8000 most significant byte first; its neighbours are samples.
    DvFrameBlocks linear{DvFrameBuilder(true)};
    linear.SetAudioByte(1, 2, 0, 0x80).SetAudioByte(1, 2, 1, 0x00);
    linear.SetAudioByte(11, 8, 70, 0x80).SetAudioByte(11, 8, 71, 0x00);
    // 0x8001 is an ordinary sample one step from the error code. The 0x80 at offset 7 sits in the
    // pair starting at 6, so it is no high byte; only the two exact pairs above count.
    linear.SetAudioByte(5, 0, 4, 0x80).SetAudioByte(5, 0, 5, 0x01);
    linear.SetAudioByte(5, 0, 7, 0x80);  // the low byte of a sample
    EXPECT_EQ(Measure(linear).audioErrorSamples, 2u);

    // 12-bit: two samples in three bytes, 0x800 each.
    DvFrameBlocks nonLinear{DvFrameBuilder(true)};
    nonLinear.SetQuantisation(1);
    // The first sample is byte 0 plus the high nibble of byte 2, the second is byte 1 plus the low
    // nibble. So 0x80 with a third byte of 0x01 leaves the first at 0x800, while 0x10 makes it
    // 0x801. The groups add 2, 1, 1 and 0.
    nonLinear.SetAudioByte(0, 4, 0, 0x80).SetAudioByte(0, 4, 1, 0x80).SetAudioByte(0, 4, 2, 0x00);  // both
    nonLinear.SetAudioByte(0, 4, 3, 0x80).SetAudioByte(0, 4, 5, 0x01);                              // the first
    nonLinear.SetAudioByte(0, 4, 7, 0x80).SetAudioByte(0, 4, 8, 0x10);                              // the second
    nonLinear.SetAudioByte(0, 4, 9, 0x80).SetAudioByte(0, 4, 11, 0x10);                             // neither
    EXPECT_EQ(Measure(nonLinear).audioErrorSamples, 4u);

    // A format whose error code is not known (20-bit) counts none.
    DvFrameBlocks other{DvFrameBuilder(true)};
    other.SetQuantisation(2).SetAudioByte(3, 3, 0, 0x80).SetAudioByte(3, 3, 1, 0x00);
    EXPECT_EQ(Measure(other).audioErrorSamples, 0u);
}

TEST(DvFrameDamageTest, SequencesWithoutAudioSourceAreCountedAndStillRead) {
    DvFrameBlocks frame{DvFrameBuilder(true)};
    frame.DropAudioSource(0).DropAudioSource(7);
    // Read with the sample format of the frame's first source pack.
    frame.SetAudioByte(0, 5, 10, 0x80).SetAudioByte(0, 5, 11, 0x00);
    DvFrameDamage damage = Measure(frame);
    EXPECT_EQ(damage.sequencesWithoutAudioSource, 2u);
    EXPECT_EQ(damage.audioErrorSamples, 1u);

    DvFrameBlocks silent{DvFrameBuilder(false)};
    // With no source pack in the frame there is no sample format to go by, so the byte pair set
    // next must not be counted.
    for (int s = 0; s < 10; ++s) silent.DropAudioSource(s);
    silent.SetAudioByte(2, 2, 0, 0x80).SetAudioByte(2, 2, 1, 0x00);
    damage = Measure(silent);
    EXPECT_EQ(damage.sequencesWithoutAudioSource, 10u);
    EXPECT_EQ(damage.audioErrorSamples, 0u);
}

TEST(DvFrameDamageTest, OnlyWholeFramesOfEitherSystemAreMeasured) {
    const std::vector<uint8_t> bytes = DvFrameBlocks(DvFrameBuilder(true)).bytes();
    // Sizes one byte either side of both valid frame sizes. The last exceeds the buffer by one, so
    // the size must be refused before the data is read.
    for (size_t size : {size_t(0), size_t(12000), size_t(119999), size_t(120001), size_t(143999), size_t(144001)}) {
        SCOPED_TRACE(size);
        DvFrameDamage damage;
        // A stale count shows that a refused call also clears the result.
        damage.audioErrorSamples = 7;
        EXPECT_FALSE(MeasureFrameDamage(bytes.data(), size, &damage));
        EXPECT_EQ(damage.sequences, 0u);
        EXPECT_FALSE(damage.Any());
    }
}

}  // namespace
