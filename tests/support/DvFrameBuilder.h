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
    // Pack k (0 to 14) of VAUX block b (0 to 2) of sequence 6.
    DvFrameBuilder& SetVauxPack(int b, int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3, uint8_t pc4);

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
    friend class DvFrameBlocks;
    bool pal_;
    std::vector<uint8_t> header_;
    std::vector<uint8_t> sequence6_;
};

// Whole frames as a deck delivers them, for the code that reads every block: each
// DIF sequence with its audio source pack, every video block good. Statuses,
// packs and samples are then written where a test wants them.
class DvFrameBlocks {
public:
    // sequence 6 (its header, subcode and VAUX blocks) from the builder.
    explicit DvFrameBlocks(const DvFrameBuilder& builder);

    // The status nibble of video block v (0 to 134) of a sequence.
    DvFrameBlocks& SetVideoStatus(int sequence, int v, uint8_t status);
    // The AAUX pack of audio block k (0 to 8) of a sequence.
    DvFrameBlocks& SetAudioPack(int sequence, int k, uint8_t pc0, uint8_t pc1, uint8_t pc2, uint8_t pc3,
                                uint8_t pc4);
    // Audio sample data byte i (0 to 71) of audio block k.
    DvFrameBlocks& SetAudioByte(int sequence, int k, int i, uint8_t value);
    // Removes the audio source pack from a sequence.
    DvFrameBlocks& DropAudioSource(int sequence);
    // The audio source packs' sample format: QU 0 (16-bit) or 1 (12-bit).
    DvFrameBlocks& SetQuantisation(uint8_t qu);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Where the builder puts the audio source pack of a sequence: audio block 3
    // in even sequences and 0 in odd ones, as camcorders record it.
    static int AudioSourceBlock(int sequence) { return sequence % 2 == 0 ? 3 : 0; }

private:
    uint8_t* AudioBlock(int sequence, int k);
    int sequences_;
    std::vector<uint8_t> bytes_;
};
