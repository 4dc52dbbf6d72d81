// What a DV frame's own bytes say about how well the deck read it: the status of
// every video DIF block (IEC 61834 STA: concealed by the deck, or an error left
// in), audio samples holding the error code, and DIF sequences that carry no
// audio source pack. Nothing is decoded; each block is looked at once.
#pragma once

#include <cstddef>
#include <cstdint>

struct DvFrameDamage {
    uint32_t sequences = 0;  // DIF sequences in the frame: 10 (525/60) or 12 (625/50)
    // Video blocks by the DIF sequence they lie in, [0] even and [1] odd: each head
    // of the drum records one of them, so a clogged head shows on one side only.
    uint32_t concealed[2] = {};    // the deck replaced the block's picture
    uint32_t uncorrected[2] = {};  // an error that the deck left in
    uint32_t audioErrorSamples = 0;
    uint32_t sequencesWithoutAudioSource = 0;

    uint32_t Concealed() const { return concealed[0] + concealed[1]; }
    uint32_t Uncorrected() const { return uncorrected[0] + uncorrected[1]; }
    bool Any() const {
        return Concealed() + Uncorrected() + audioErrorSamples + sequencesWithoutAudioSource != 0;
    }
};

// Measures one whole frame of size bytes (a raw DV stream's frame, or a DV AVI
// file's video chunk). False, with out zeroed, unless size is exactly 10 or 12
// DIF sequences.
bool MeasureFrameDamage(const uint8_t* frame, size_t size, DvFrameDamage* out);
