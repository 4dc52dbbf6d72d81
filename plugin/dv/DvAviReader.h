// Reads DV video out of AVI files: type-1 (one interleaved "iavs" stream) and type-2
// ("vids" DV frames beside separate audio), indexed by the legacy "idx1" table or by
// the OpenDML super index, whose 64-bit offsets reach frames beyond 2 and 4 GB.
#pragma once

#include <cstdint>

#include "plugin/dv/LegacyIndexCache.h"
#include "plugin/dv/RawFile.h"

// A DIF sequence: 150 DIF blocks of 80 bytes; a frame holds 10 (525/60) or 12 (625/50).
constexpr uint32_t kDifSequenceSize = 12000;

// Diagnostic codes reported by a failing operation; they are the identifiers of the
// plug-in's message strings.
constexpr int32_t kDvErrorNotRiffAvi = 1;
constexpr int32_t kDvErrorNotDv = 2;
constexpr int32_t kDvErrorHeader = 3;
constexpr int32_t kDvErrorStreamHeader = 4;
constexpr int32_t kDvErrorIndex = 5;
constexpr int32_t kDvErrorMemory = 6;
constexpr int32_t kDvErrorFrameRead = 7;
constexpr int32_t kDvErrorFramePosition = 9;

class CDvAviReader : public CRawFile {
public:
    CDvAviReader() = default;
    explicit CDvAviReader(const char* filePath);
    ~CDvAviReader();

    // Reads the headers and builds the frame index. A failed Open leaves the reader
    // closed with every field reset.
    bool Open(const char* filePath);
    void Close();

    // File offset of the first byte of the frame's data, or -1.
    int64_t FrameOffset(uint32_t frame);
    // The offsets (or -1) of frames first, first + 1, ..., at most count of them, for a
    // caller that walks the file: an OpenDML standard index gives a run of them in one
    // read. Returns how many were filled, 0 when first has no offset.
    uint32_t FrameOffsets(uint32_t first, uint32_t count, int64_t* offsets);
    // DIF sequence `sequence` of the frame in the reader's own buffer, valid until the
    // next ReadSequence, Close or destruction; null on failure. Asking again for the
    // same sequence costs no I/O.
    const uint8_t* ReadSequence(uint32_t frame, uint32_t sequence);

    int32_t opened = 0;       // 1 after a successful Open
    int32_t dvtype = 0;       // 0 not DV, 1 type-1, 2 type-2
    uint32_t framecount = 0;  // frames of the video stream
    int32_t ispal = -1;       // 1 for 625/50 DV, 0 for 525/60
    // The code of the last failure since Open began, 0 when none; only a diagnostic,
    // kept by Close so that a failed Open can still be told apart.
    int32_t lasterror = 0;

private:
    // The diagnostic hook of every failure: keeps the code in lasterror, shows and
    // logs nothing. Returns false so that a failing step can end with it.
    bool TraceError(int32_t code);
    bool ReadAt(uint64_t position, void* buffer, DWORD count);
    bool ParseHeaders();
    bool ParseHeaderList(const uint8_t* block, uint32_t blockSize);
    bool LoadLegacyIndex();
    bool ReadLegacyIndex(uint64_t moviPos, uint64_t entriesPos, uint64_t entries, uint32_t totalFrames,
                         LegacyIndexTable* table);
    // What to add to an "idx1" offset to reach the chunk's data.
    uint32_t LegacyIndexBase(uint64_t moviPos, const uint8_t* firstVideoEntry);
    bool ProbeVideoSystem();
    int64_t StandardIndexOffset(uint32_t frame);
    uint32_t StandardIndexOffsets(uint32_t first, uint32_t count, int64_t* offsets);

    uint8_t mainheader[56] = {};    // "avih" data
    uint8_t streamheader[68] = {};  // chosen "strh" from its size field on
    uint8_t formatheader[40] = {};  // "strf" data of a type-2 stream
    int32_t indexkind = 0;          // 0 none, 1 "idx1", 2 OpenDML super index
    LegacyIndexTable* legacyindex = nullptr;  // "idx1": absolute data offset of each video frame
    uint8_t* superindex = nullptr;  // OpenDML: the "indx" chunk data
    uint32_t superindexsize = 0;
    uint8_t sequence[kDifSequenceSize] = {};
    int32_t cachedframe = -1;
    int32_t cachedsequence = -1;
};
