#include "plugin/dv/DvFrameDamage.h"

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"

namespace {

constexpr uint8_t kPackAudioSource = 0x50;

// A video block's status is the high nibble of its byte 3. Codes 2, 4 and 6 (and
// A, C and E for the second kind) say the block was concealed with the previous
// frame, the next one, or otherwise; 7 and F say an error is in the block as read.
// The remaining codes are reserved and count as neither.
enum class BlockStatus : uint8_t { Good, Concealed, Uncorrected, Reserved };
constexpr BlockStatus kStatuses[16] = {
    BlockStatus::Good,      BlockStatus::Reserved,    BlockStatus::Concealed, BlockStatus::Reserved,
    BlockStatus::Concealed, BlockStatus::Reserved,    BlockStatus::Concealed, BlockStatus::Uncorrected,
    BlockStatus::Reserved,  BlockStatus::Reserved,    BlockStatus::Concealed, BlockStatus::Reserved,
    BlockStatus::Concealed, BlockStatus::Reserved,    BlockStatus::Concealed, BlockStatus::Uncorrected,
};

// The sample formats whose error code is known: QU in the audio source pack's PC4.
enum class Quantisation : uint8_t { Unknown, Linear16, NonLinear12 };

Quantisation QuantisationOf(const uint8_t* sourcePack) {
    switch (sourcePack[4] & 0x07) {
    case 0:
        return Quantisation::Linear16;
    case 1:
        return Quantisation::NonLinear12;
    default:
        return Quantisation::Unknown;
    }
}

// Samples of one audio block that hold the error code: 0x8000 for 16-bit samples
// (most significant byte first), 0x800 for 12-bit ones (two samples in three
// bytes: the two high bytes, then both low nibbles).
uint32_t ErrorSamples(const uint8_t* block, Quantisation quantisation) {
    const uint8_t* data = block + kAudioDataOffset;
    const size_t bytes = kDvBlockSize - kAudioDataOffset;
    uint32_t errors = 0;
    if (quantisation == Quantisation::Linear16) {
        for (size_t i = 0; i < bytes; i += 2) errors += data[i] == 0x80 && data[i + 1] == 0x00;
    } else if (quantisation == Quantisation::NonLinear12) {
        for (size_t i = 0; i < bytes; i += 3) {
            errors += data[i] == 0x80 && (data[i + 2] & 0xF0) == 0;
            errors += data[i + 1] == 0x80 && (data[i + 2] & 0x0F) == 0;
        }
    }
    return errors;
}

}  // namespace

bool MeasureFrameDamage(const uint8_t* frame, size_t size, DvFrameDamage* out) {
    *out = DvFrameDamage();
    if (size != 10 * kDifSequenceSize && size != 12 * kDifSequenceSize) return false;
    const uint32_t sequences = static_cast<uint32_t>(size / kDifSequenceSize);
    out->sequences = sequences;

    // A sequence without its own source pack is read with the frame's first one.
    Quantisation frameQuantisation = Quantisation::Unknown;
    for (uint32_t s = 0; s < sequences && frameQuantisation == Quantisation::Unknown; ++s) {
        const uint8_t* source = FindAudioPack(frame + s * kDifSequenceSize, kPackAudioSource);
        if (source != nullptr) frameQuantisation = QuantisationOf(source);
    }

    for (uint32_t s = 0; s < sequences; ++s) {
        const uint8_t* sequence = frame + s * kDifSequenceSize;
        const uint8_t* source = FindAudioPack(sequence, kPackAudioSource);
        if (source == nullptr) ++out->sequencesWithoutAudioSource;
        const Quantisation quantisation = source != nullptr ? QuantisationOf(source) : frameQuantisation;
        for (int k = 0; k < kAudioBlocksPerSequence; ++k) {
            const uint8_t* audio = AudioBlock(sequence, k);
            out->audioErrorSamples += ErrorSamples(audio, quantisation);
            // The 15 video blocks after each audio block.
            const uint8_t* video = audio + kDvBlockSize;
            for (int v = 0; v < kAudioBlockStride - 1; ++v, video += kDvBlockSize) {
                switch (kStatuses[video[3] >> 4]) {
                case BlockStatus::Concealed:
                    ++out->concealed[s & 1];
                    break;
                case BlockStatus::Uncorrected:
                    ++out->uncorrected[s & 1];
                    break;
                case BlockStatus::Good:
                case BlockStatus::Reserved:
                    break;
                }
            }
        }
    }
    return true;
}
