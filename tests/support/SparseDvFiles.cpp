/*
 * Turns a file kind and a frame count into options for WriteDvAvi, and picks the frames that
 * measurements read. The writer gets a single PAL frame as content, whatever the frame count.
 */
#include "tests/support/SparseDvFiles.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kFramesPerPart = 7000;  // about 1 GB per RIFF part, as OpenDML writers split

}  // namespace

const SparseDvKind kOpenDmlType2 = {"OpenDML type-2 (indx + idx1)", 2, true, true, 0};
// A legacy index cannot address 4 GB: an hour of idx1 entries needs compact chunks.
const SparseDvKind kIdx1OnlyType2 = {"idx1-only type-2", 2, true, false, 40000};
const SparseDvKind kOpenDmlType1 = {"OpenDML type-1 (indx + idx1)", 1, true, true, 0};

bool WriteSparseDvFile(const char* path, const SparseDvKind& kind, uint32_t frameCount, DvAviLayout* layout) {
    DvAviOptions options;
    options.dvtype = kind.dvtype;
    options.legacyIndex = kind.legacyIndex;
    options.openDml = kind.openDml;
    options.frameBytes = kind.frameBytes;
    options.payloadEvery = kSparsePayloadEvery;
    options.chunkHeaders = false;
    if (kind.openDml) {
        // Splits the frames into full parts and a remainder: 90,000 gives twelve parts of 7,000
        // and one of 6,000. The min also keeps the unsigned count from wrapping below zero.
        for (uint32_t left = frameCount; left > 0; left -= std::min(left, kFramesPerPart)) {
            options.partFrames.push_back(std::min(left, kFramesPerPart));
        }
    }
    std::vector<DvFrameBuilder> frames;
    DvFrameBuilder frame(true);
    frame.SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12);
    frames.push_back(frame);
    return WriteDvAvi(path, options, frames, frameCount, layout);
}

uint32_t SparseFrame(int i, uint32_t frameCount) {
    // Steps 3,500 frames and wraps: with 90,000 frames, i = 26 gives 91,000 - 90,000 = 1,000. The
    // result stays a multiple of 500 because 90,000 is one; with 250 frames it is always 0.
    return static_cast<uint32_t>((static_cast<uint64_t>(i) * 7 * kSparsePayloadEvery) % frameCount);
}
