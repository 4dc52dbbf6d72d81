// One-hour and ten-second DV AVI files of the kinds an editor meets, written sparse
// (only the bytes a reader looks at) for the benchmarks.
#pragma once

#include <cstdint>

#include "tests/support/DvAviWriter.h"

constexpr uint32_t kHourFrames = 90000;  // 625/50 DV at 25 frames per second
constexpr uint32_t kTenSecondFrames = 250;
constexpr uint32_t kSparsePayloadEvery = 500;  // frames that carry data; benchmarks read only these

struct SparseDvKind {
    const char* name;
    int dvtype;
    bool legacyIndex;
    bool openDml;
    uint32_t frameBytes;  // 0: real 144,000-byte frames
};

extern const SparseDvKind kOpenDmlType2;
extern const SparseDvKind kIdx1OnlyType2;
extern const SparseDvKind kOpenDmlType1;

// PAL frames recorded 2002-05-07 09:03:07 with tape time code 10:20:30:12.
bool WriteSparseDvFile(const char* path, const SparseDvKind& kind, uint32_t frameCount, DvAviLayout* layout);

// The frame the i-th measurement reads: frames that carry data, spread over the file.
uint32_t SparseFrame(int i, uint32_t frameCount);
