// The recording packs of every frame of a DV file, read straight from the file: a
// raw DV stream (frames one after another, each found by its own header block) or
// DV video in an AVI file (found through the plug-in's reader and its index). Frames
// are read several at a time into one buffer, read again from it by every reading
// of the same frame, and nothing is decoded, so a tape's metadata comes at the
// speed of the disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "tools/stamp/util/ScopedHandle.h"

// A DV frame holds 10 DIF sequences (525/60) or 12 (625/50).
constexpr uint32_t DvFrameBytes(bool pal) { return (pal ? 12u : 10u) * kDifSequenceSize; }

// The most frames of one system that a file of `fileSize` bytes can hold, one cut
// short at its end among them: a count that a header claims is never believed
// beyond it.
uint32_t FramesThatFit(uint64_t fileSize, bool pal);

// Why the frame (its first six DIF blocks at least) is DV that the plug-in does not
// read, naming the kind ("DVCPRO50", "DVCPRO HD"); empty for standard DV.
std::string DvVariantProblem(const uint8_t* frame);

// Bytes of a raw DV stream that make no whole frame of the tape's system (the
// system of its first frame): a frame cut short, frames of the other system, or
// bytes where no frame begins. Their frames are left out; a raw DV copy keeps the
// bytes as they are.
struct DvStretch {
    uint64_t offset = 0;
    uint64_t bytes = 0;
    uint32_t beforeFrame = 0;        // the whole frame that follows (the frame count at the end)
    uint32_t otherSystemFrames = 0;  // whole frames of the other system in it
    bool cutFrame = false;           // it begins with a frame of the tape's system cut short
};

class CDvPackReader {
public:
    CDvPackReader() = default;
    ~CDvPackReader();
    CDvPackReader(const CDvPackReader&) = delete;
    CDvPackReader& operator=(const CDvPackReader&) = delete;

    // False when the file is neither a raw DV stream nor a DV AVI file that the
    // plug-in's reader reads (with its path in the system's ANSI code page), or
    // when it holds DV of a kind the plug-in does not read. A reader opened
    // again lets go of the file before. progressLabel, when given: a raw
    // stream's frames are found under a progress line with that label.
    bool Open(const std::wstring& path, const std::string* progressLabel = nullptr);

    bool IsRaw() const { return raw_; }
    uint32_t FrameCount() const { return frameCount_; }
    bool Pal() const { return pal_; }
    uint64_t FileSize() const { return fileSize_; }
    // Raw streams: the bytes after the last whole frame when they are a frame cut
    // short (a tape cut off inside a frame); they make no frame.
    uint32_t IncompleteTailBytes() const { return tailBytes_; }
    // Raw streams: every stretch without a whole frame, in file order, the tail
    // included.
    const std::vector<DvStretch>& Stretches() const { return stretches_; }

    // The frame's pack blocks (kPackBlocksSize bytes from the start of its DIF
    // sequence 6), valid until the next call; null when the frame cannot be read.
    const uint8_t* PackBlocks(uint32_t frame);
    // The whole frame (DvFrameBytes(Pal()) bytes), valid until the next call;
    // null when the file does not hold all of it.
    const uint8_t* Frame(uint32_t frame);
    // Where the frame's data starts in the file, or -1.
    int64_t FrameOffset(uint32_t frame);

private:
    // A run of whole frames one after another in a raw stream.
    struct FrameRun {
        uint32_t firstFrame;
        uint32_t frames;
        uint64_t offset;
    };

    void Close();
    // header: the file's first six DIF blocks.
    bool OpenRaw(const uint8_t* header, const std::string* progressLabel);
    // 0 when no frame begins at position, 1 for a 625/50 frame, 2 for 525/60.
    int FrameSystemAt(uint64_t position);
    // Whether a frame of `bytes` at position ends where the file does or where a
    // frame begins, or at least before the next place where one begins.
    bool WholeFrameAt(uint64_t position, uint32_t bytes);
    // The next place after `from` where a frame begins, or the file's end.
    uint64_t NextFrameStart(uint64_t from);
    void AddFrame(uint64_t position);

    // AVI files: a run of frame offsets from the index, read in one go.
    static constexpr uint32_t kOffsetRun = 512;

    CScopedHandle file_;
    uint64_t fileSize_ = 0;
    CDvAviReader avi_;
    bool raw_ = false;
    uint32_t frameCount_ = 0;
    uint32_t tailBytes_ = 0;
    bool pal_ = true;
    std::vector<FrameRun> runs_;
    std::vector<DvStretch> stretches_;
    // The last two blocks read by FrameSystemAt, and the last scan for a frame start.
    uint64_t peekedAt_ = UINT64_MAX;
    uint8_t peeked_[160] = {};
    uint64_t scannedFrom_ = UINT64_MAX;
    uint64_t scannedTo_ = 0;
    uint8_t blocks_[kPackBlocksSize] = {};
    // Frames read ahead: the file's bytes from chunkAt_, chunkBytes_ of them.
    std::vector<uint8_t> chunk_;
    uint64_t chunkAt_ = 0;
    uint64_t chunkBytes_ = 0;
    int64_t offsets_[kOffsetRun] = {};
    uint32_t offsetsFirst_ = 0;  // the frame of offsets_[0]
    uint32_t offsetsCount_ = 0;
};
