// Frames in the decoder's own planar 8-bit YUV (DV's 4:2:0 and 4:1:1, and 4:2:2,
// 4:4:4), turned into the 32-bit BGRA that the plug-in draws on, and the
// plug-in's changes merged back into the planes. Only the chroma blocks that hold
// a changed pixel are written, so everything the caption leaves alone stays the
// decoder's bytes exactly. Colours are BT.601 with limited range, as ffmpeg reads
// standard-definition DV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One chroma sample covers blockWidth x blockHeight pixels.
struct PlanarLayout {
    const char* pixelFormat;  // ffmpeg's name
    int32_t blockWidth;
    int32_t blockHeight;
};

// The layout of one of the four formats, or null for any other (RGB, more than
// 8 bits, interleaved, ...).
const PlanarLayout* PlanarLayoutNamed(const std::string& pixelFormat);

// A frame's planes packed as ffmpeg's rawvideo carries them: Y, then U, then V,
// each row width (or chroma width) bytes, top row first; chroma sizes round up.
class CPlanarFrame {
public:
    CPlanarFrame(const PlanarLayout& layout, int32_t width, int32_t height);

    size_t Bytes() const { return lumaBytes_ + 2 * chromaBytes_; }

    // The planes as BGRA rows, lowest line first, alpha 255; each chroma sample
    // covers its whole block.
    void ToBgra(const uint8_t* planes, uint8_t* bgra) const;
    // Writes into the planes the pixels of `after` that differ from `before`
    // (colour only; both BGRA as ToBgra writes them): Y for each changed pixel,
    // U and V for each block with a changed pixel, as the rounded mean over the
    // block's pixels (the unchanged ones counting with their own chroma).
    // Every other byte of the planes stays as it is.
    void MergeChanges(const uint8_t* before, const uint8_t* after, uint8_t* planes) const;

private:
    void MergeBlockRow(int32_t chromaRow, const uint32_t* before, const uint32_t* after, uint8_t* planes) const;

    PlanarLayout layout_;
    int32_t width_;
    int32_t height_;
    int32_t chromaWidth_;
    int32_t chromaHeight_;
    size_t lumaBytes_;
    size_t chromaBytes_;
};
