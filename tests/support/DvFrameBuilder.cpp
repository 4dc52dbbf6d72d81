/*
 * Keeps two pieces of a DV frame, the four header bytes and DIF sequence 6, and joins them on
 * demand. The setters write packs straight into sequence 6 and return the builder, so calls chain
 * and a later call overwrites an earlier one for the same pack. Bytes() copies both pieces into a
 * zeroed frame and leaves the builder unchanged.
 */
#include "tests/support/DvFrameBuilder.h"

#include <algorithm>

// Holds for 0 to 99, one decimal digit per nibble: 59 gives (5 << 4) | 9 = 0x59.
uint8_t ToBcd(int value) {
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

DvFrameBuilder::DvFrameBuilder(bool pal)
    : pal_(pal), header_{0x1F, 0x07, 0x00, static_cast<uint8_t>(pal ? 0xBF : 0x3F)}, sequence6_(kDvSequenceBytes, 0) {
    // The date pack starts at 458 and the time pack at 463, so one fill covers both, bytes 458 to
    // 467.
    std::fill(sequence6_.begin() + kVauxDatePackOffset, sequence6_.begin() + kVauxTimePackOffset + 5, 0xFF);
    for (int k = 0; k < 6; ++k) SetSubcodePack(k, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);
}

DvFrameBuilder& DvFrameBuilder::SetHeaderByte(uint8_t value) {
    // pal_ stays as constructed, so size() does not follow a header byte of the other system.
    header_[3] = value;
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetVauxDate(uint8_t day, uint8_t month, uint8_t year) {
    uint8_t* pack = &sequence6_[kVauxDatePackOffset];
    pack[0] = 0x62;
    pack[1] = 0xFF;
    pack[2] = day;
    pack[3] = month;
    pack[4] = year;
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetVauxTime(uint8_t seconds, uint8_t minutes, uint8_t hours) {
    uint8_t* pack = &sequence6_[kVauxTimePackOffset];
    pack[0] = 0x63;
    pack[1] = 0xFF;
    pack[2] = seconds;
    pack[3] = minutes;
    pack[4] = hours;
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetSubcodePack(int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3,
                                               uint8_t pc4) {
    // Packs start 8 bytes apart but fill only 5: pack 1 begins at 86 + 8 = 94.
    uint8_t* pack = &sequence6_[kSubcodePackOffset + 8 * k];
    pack[0] = pc0;
    pack[1] = pc1;
    pack[2] = pc2;
    pack[3] = pc3;
    pack[4] = pc4;
    return *this;
}

DvFrameBuilder& DvFrameBuilder::SetRecording(int year, int month, int day, int hours, int minutes, int seconds) {
    SetVauxDate(ToBcd(day), ToBcd(month), ToBcd(year % 100));
    return SetVauxTime(ToBcd(seconds), ToBcd(minutes), ToBcd(hours));
}

DvFrameBuilder& DvFrameBuilder::SetTimecode(int k, int hours, int minutes, int seconds, int frames) {
    // The pack holds the smallest unit first, the reverse of the parameter order.
    return SetSubcodePack(k, 0x13, ToBcd(frames), ToBcd(seconds), ToBcd(minutes), ToBcd(hours));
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
