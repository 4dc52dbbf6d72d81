/*
 * Assembles synthetic DV frames in memory. DvFrameBuilder keeps two fragments, the four header
 * bytes and a 12000-byte sequence 6; its setters write into those, and Bytes copies them into a
 * zeroed frame. DvFrameBlocks takes one such copy when constructed, stamps block IDs and audio
 * packs over each sequence and from then on edits its own bytes, so later changes to the builder
 * do not reach it. The setters return the object for chaining and do not check their indices.
 */
#include "tests/support/DvFrameBuilder.h"

#include <algorithm>

// Puts the tens in the high nibble and the units in the low one: 37 becomes 0x37. The value must
// lie in 0 to 99.
uint8_t ToBcd(int value) {
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

namespace {

// A pack: its header byte and four data bytes.
void WritePack(uint8_t* pack, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3, uint8_t pc4) {
    pack[0] = pc0;
    pack[1] = pc1;
    pack[2] = pc2;
    pack[3] = pc3;
    pack[4] = pc4;
}

}  // namespace

DvFrameBuilder::DvFrameBuilder(bool pal)
    : pal_(pal), header_{0x1F, 0x07, 0x00, static_cast<uint8_t>(pal ? 0xBF : 0x3F)}, sequence6_(kDvSequenceBytes, 0) {
    // The two packs are adjacent, bytes 458 to 462 and 463 to 467, so one fill covers both.
    std::fill(sequence6_.begin() + kVauxDatePackOffset, sequence6_.begin() + kVauxTimePackOffset + 5, 0xFF);
    for (int k = 0; k < 6; ++k) SetSubcodePack(k, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);
}

DvFrameBuilder& DvFrameBuilder::SetHeaderByte(uint8_t value) {
    header_[3] = value;
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetVauxDate(uint8_t day, uint8_t month, uint8_t year) {
    WritePack(&sequence6_[kVauxDatePackOffset], 0x62, 0xFF, day, month, year);
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetVauxTime(uint8_t seconds, uint8_t minutes, uint8_t hours) {
    WritePack(&sequence6_[kVauxTimePackOffset], 0x63, 0xFF, seconds, minutes, hours);
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetSubcodePack(int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3,
                                               uint8_t pc4) {
    // Packs are 5 bytes long but start 8 apart, so the 3 bytes between them stay untouched: pack 2
    // takes bytes 102 to 106.
    WritePack(&sequence6_[kSubcodePackOffset + 8 * k], pc0, pc1, pc2, pc3, pc4);
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetRecording(int year, int month, int day, int hours, int minutes, int seconds) {
    // The century is lost: 2002 is stored as 0x02, 1999 as 0x99.
    SetVauxDate(ToBcd(day), ToBcd(month), ToBcd(year % 100));
    return SetVauxTime(ToBcd(seconds), ToBcd(minutes), ToBcd(hours));
}

DvFrameBuilder& DvFrameBuilder::SetTimecode(int k, int hours, int minutes, int seconds, int frames) {
    // The smallest unit goes first: 10:20:30:12 is stored as 13 12 30 20 10.
    return SetSubcodePack(k, 0x13, ToBcd(frames), ToBcd(seconds), ToBcd(minutes), ToBcd(hours));
}

DvFrameBuilder& DvFrameBuilder::SetVauxPack(int b, int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3,
                                             uint8_t pc4) {
    // Block 2, pack 11 gives 400 + 3 + 55 = 458, the date pack's offset, and pack 12 the time
    // pack's, so those two calls overwrite what SetVauxDate and SetVauxTime wrote.
    WritePack(&sequence6_[(3 + b) * 80 + 3 + 5 * k], pc0, pc1, pc2, pc3, pc4);
    return *this;
}

std::vector<uint8_t> DvFrameBuilder::Bytes() const {
    std::vector<uint8_t> frame(size(), 0);
    std::copy(header_.begin(), header_.end(), frame.begin());
    // The first subcode block's ID follows the header block.
    const uint8_t subcodeId[] = {0x3F, 0x07, 0x00};
    std::copy(subcodeId, subcodeId + 3, frame.begin() + 80);
    std::copy(sequence6_.begin(), sequence6_.end(), frame.begin() + kMetadataSequenceOffset);
    return frame;
}

namespace {

constexpr uint32_t kBlock = 80;
// From block 6 each run of 16 blocks is one audio block and 15 video blocks.
uint32_t AudioBlockOffset(int k) { return (6 + 16 * k) * kBlock; }
// Steps over the audio block ahead of each 15 video blocks: v = 14 is block 21, v = 15 is block
// 23, and v = 134 is block 149, the last of the sequence.
uint32_t VideoBlockOffset(int v) { return (7 + v / 15 * 16 + v % 15) * kBlock; }

}  // namespace

DvFrameBlocks::DvFrameBlocks(const DvFrameBuilder& builder)
    : sequences_(builder.pal() ? 12 : 10), bytes_(builder.Bytes()) {
    for (int s = 0; s < sequences_; ++s) {
        uint8_t* sequence = &bytes_[s * kDvSequenceBytes];
        for (int k = 0; k < 9; ++k) {
            uint8_t* block = sequence + AudioBlockOffset(k);
            block[0] = 0x76;  // section type 3, audio
            std::fill(block + 3, block + 8, 0xFF);
        }
        for (int v = 0; v < 135; ++v) sequence[VideoBlockOffset(v)] = 0x96;  // section type 4, video
        // 1920 samples a frame, 48 kHz, 16-bit: ffmpeg's pack for PAL tapes.
        SetAudioPack(s, AudioSourceBlock(s), 0x50, 0xD8, 0x00, 0xE0, 0x80);
    }
}

uint8_t* DvFrameBlocks::AudioBlock(int sequence, int k) {
    return &bytes_[sequence * kDvSequenceBytes + AudioBlockOffset(k)];
}

DvFrameBlocks& DvFrameBlocks::SetVideoStatus(int sequence, int v, uint8_t status) {
    uint8_t& sta = bytes_[sequence * kDvSequenceBytes + VideoBlockOffset(v) + 3];
    // Only the high nibble changes; status must fit in four bits, as higher bits are cut off.
    sta = static_cast<uint8_t>(status << 4 | (sta & 0x0F));
    return *this;
}

DvFrameBlocks& DvFrameBlocks::SetAudioPack(int sequence, int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3,
                                           uint8_t pc4) {
    WritePack(AudioBlock(sequence, k) + 3, pc0, pc1, pc2, pc3, pc4);
    return *this;
}

DvFrameBlocks& DvFrameBlocks::SetAudioByte(int sequence, int k, int i, uint8_t value) {
    AudioBlock(sequence, k)[8 + i] = value;
    return *this;
}

DvFrameBlocks& DvFrameBlocks::DropAudioSource(int sequence) {
    std::fill(AudioBlock(sequence, AudioSourceBlock(sequence)) + 3, AudioBlock(sequence, AudioSourceBlock(sequence)) + 8,
              0xFF);
    return *this;
}

DvFrameBlocks& DvFrameBlocks::SetQuantisation(uint8_t qu) {
    for (int s = 0; s < sequences_; ++s) {
        uint8_t* pack = AudioBlock(s, AudioSourceBlock(s)) + 3;
        // A sequence whose source pack was dropped holds 0xFF here and stays without one. qu
        // replaces the low three bits, so 0x80 with qu 1 becomes 0x81.
        if (pack[0] == 0x50) pack[4] = static_cast<uint8_t>((pack[4] & 0xF8) | qu);
    }
    return *this;
}
