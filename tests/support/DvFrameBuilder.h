// Builds the parts of a DV frame that the reader looks at: the header DIF block's
// system byte and DIF sequence 6 with its subcode and VAUX packs.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t kPalFrameSize = 144000;   // 12 DIF sequences
constexpr uint32_t kNtscFrameSize = 120000;  // 10 DIF sequences
constexpr uint32_t kDvSequenceBytes = 12000;
constexpr uint32_t kMetadataSequenceOffset = 6 * kDvSequenceBytes;

// Sequence 6 byte positions of the packs (pack header byte PC0).
constexpr uint32_t kVauxDatePackOffset = 400 + 58;
constexpr uint32_t kVauxTimePackOffset = 400 + 63;
constexpr uint32_t kSubcodePackOffset = 80 + 6;  // pack k at + 8k

uint8_t ToBcd(int value);

class DvFrameBuilder {
public:
    // A frame that records nothing: every pack byte 0xFF, header byte of the system.
    explicit DvFrameBuilder(bool pal);

    // Raw bytes, flag bits and all.
    DvFrameBuilder& SetHeaderByte(uint8_t value);
    DvFrameBuilder& SetVauxDate(uint8_t day, uint8_t month, uint8_t year);
    DvFrameBuilder& SetVauxTime(uint8_t seconds, uint8_t minutes, uint8_t hours);
    DvFrameBuilder& SetSubcodePack(int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3, uint8_t pc4);
    // A camcorder's recording: VAUX packs 0x62 and 0x63 in BCD (two-digit year).
    DvFrameBuilder& SetRecording(int year, int month, int day, int hours, int minutes, int seconds);
    // Subcode pack k as a 0x13 time code pack in BCD.
    DvFrameBuilder& SetTimecode(int k, int hours, int minutes, int seconds, int frames);

    bool pal() const { return pal_; }
    uint32_t size() const { return pal_ ? kPalFrameSize : kNtscFrameSize; }
    uint8_t headerByte() const { return header_[3]; }
    // The first four bytes of the frame (header DIF block ID and system byte).
    const std::vector<uint8_t>& header() const { return header_; }
    const std::vector<uint8_t>& sequence6() const { return sequence6_; }
    // The whole frame as a raw DV stream holds it, the first subcode block's ID after
    // the header block; what is not built is zero.
    std::vector<uint8_t> Bytes() const;

private:
    bool pal_;
    std::vector<uint8_t> header_;
    std::vector<uint8_t> sequence6_;
};
