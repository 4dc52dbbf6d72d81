// The recording packs of every frame of a DV file, read straight from the file: a
// raw DV stream (fixed-size frames one after another) or DV video in an AVI file
// (found through the plug-in's reader and its index). Only the DIF blocks that
// carry the packs are read, and nothing is decoded, so a tape's metadata comes at
// the speed of the disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"

// A DV frame holds 10 DIF sequences (525/60) or 12 (625/50).
constexpr uint32_t DvFrameBytes(bool pal) { return (pal ? 12u : 10u) * kDifSequenceSize; }

class CDvPackReader {
public:
    CDvPackReader() = default;
    ~CDvPackReader();
    CDvPackReader(const CDvPackReader&) = delete;
    CDvPackReader& operator=(const CDvPackReader&) = delete;

    // False when the file is neither a raw DV stream nor a DV AVI file that the
    // plug-in's reader reads (with its path in the system's ANSI code page).
    bool Open(const std::wstring& path);

    bool IsRaw() const { return frameSize_ != 0; }
    uint32_t FrameCount() const { return frameCount_; }
    bool Pal() const { return pal_; }
    // Raw streams: the bytes after the last whole frame (a tape cut off inside a
    // frame); they make no frame.
    uint32_t IncompleteTailBytes() const { return tailBytes_; }

    // The frame's pack blocks (kPackBlocksSize bytes from the start of its DIF
    // sequence 6), valid until the next call; null when the frame cannot be read.
    const uint8_t* PackBlocks(uint32_t frame);
    // Where the frame's data starts in the file, or -1.
    int64_t FrameOffset(uint32_t frame);

private:
    // header: the file's first two DIF blocks.
    bool OpenRaw(const uint8_t* header);

    // AVI files: a run of frame offsets from the index, read in one go.
    static constexpr uint32_t kOffsetRun = 512;

    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t fileSize_ = 0;
    CDvAviReader avi_;
    uint32_t frameCount_ = 0;
    uint32_t frameSize_ = 0;  // raw streams only
    uint32_t tailBytes_ = 0;
    bool pal_ = true;
    uint8_t blocks_[kPackBlocksSize] = {};
    int64_t offsets_[kOffsetRun] = {};
    uint32_t offsetsFirst_ = 0;  // the frame of offsets_[0]
    uint32_t offsetsCount_ = 0;
};
