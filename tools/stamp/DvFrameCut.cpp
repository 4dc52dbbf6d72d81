#include "tools/stamp/DvFrameCut.h"

#include <cstring>
#include <memory>
#include <new>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/DvPackReader.h"
#include "tools/stamp/Interruption.h"
#include "tools/stamp/ScopedHandle.h"
#include "tools/stamp/StreamIo.h"
#include "tools/stamp/TempOutput.h"
#include "tools/stamp/TextConvert.h"

namespace {

// Frames read and written at a time: a few hundred kilobytes, so that each
// call moves much and the buffer stays in the processor's cache between the
// read and the write (measured on 30 shots of a 2.16 GB tape: 32 frames, 4.6 MB,
// at a time took 2.5 to 3.8 s, 4 frames 1.3 s).
constexpr uint32_t kBatchFrames = 4;
constexpr uint32_t kChunkHeaderSize = 8;  // RIFF chunk: FOURCC and size

bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, size_t size) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && ReadFully(file, buffer, size) == size;
}

uint32_t LittleEndian32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool CutDvFrames(const DvAviInput& input, bool raw, const FrameRange& range, HANDLE out,
                 const std::string& shownOutput, CProgressLine& progress, uint32_t* frames, std::string* error) {
    const uint32_t frameSize = DvFrameBytes(input.pal);
    if (range.first > input.frameCount) {
        *error = input.shownName + " has no frame " + std::to_string(range.first);
        return false;
    }
    const uint32_t count = range.count ? range.count : input.frameCount - range.first;
    CScopedHandle file(CreateFileW(input.readerPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        *error = "cannot read " + input.shownName + ": " + SystemMessage(GetLastError());
        return false;
    }
    // An AVI file's frames are where its index says.
    CDvAviReader index;
    std::string ansiPath;
    if (!raw && (!AnsiFromUtf8(Utf8FromWide(input.readerPath), &ansiPath) || !index.Open(ansiPath.c_str()))) {
        *error = "the plug-in's DV reader cannot read " + input.shownName;
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBatchFrames * frameSize + kChunkHeaderSize]);
    if (!buffer) {
        *error = "not enough memory to copy frames";
        return false;
    }
    // The frames go to data, behind room for the chunk header of the first.
    uint8_t* data = buffer.get() + kChunkHeaderSize;
    *frames = 0;
    while (*frames < count) {
        if (Interrupted()) {
            *error = "interrupted";
            return false;
        }
        const uint32_t frame = range.first + *frames;
        const uint32_t batch = count - *frames < kBatchFrames ? count - *frames : kBatchFrames;
        const size_t filled = static_cast<size_t>(batch) * frameSize;
        if (raw && !ReadAt(file.Get(), static_cast<uint64_t>(frame) * frameSize, data, filled)) {
            *error = "cannot read frames " + std::to_string(frame) + " to " + std::to_string(frame + batch - 1) +
                     " of " + input.shownName;
            return false;
        }
        // The batch's places from the index, in runs as it gives them.
        int64_t offsets[kBatchFrames];
        for (uint32_t found = 0; !raw && found < batch;) {
            const uint32_t run = index.FrameOffsets(frame + found, batch - found, offsets + found);
            if (run == 0) {
                *error = "the index of " + input.shownName + " has no place for frame " + std::to_string(frame + found);
                return false;
            }
            found += run;
        }
        for (uint32_t i = 0; !raw && i < batch; ++i) {
            // Each frame with its chunk header in one read; the header lands on
            // the last bytes of the frame before, which are put back.
            uint8_t* at = data + static_cast<size_t>(i) * frameSize;
            uint8_t kept[kChunkHeaderSize];
            std::memcpy(kept, at - kChunkHeaderSize, kChunkHeaderSize);
            const int64_t offset = offsets[i];
            if (offset < static_cast<int64_t>(kChunkHeaderSize) ||
                !ReadAt(file.Get(), static_cast<uint64_t>(offset) - kChunkHeaderSize, at - kChunkHeaderSize,
                        frameSize + kChunkHeaderSize)) {
                *error = "cannot read frame " + std::to_string(frame + i) + " of " + input.shownName;
                return false;
            }
            const uint32_t declared = LittleEndian32(at - 4);
            std::memcpy(at - kChunkHeaderSize, kept, kChunkHeaderSize);
            if (declared != frameSize) {
                *error = "frame " + std::to_string(frame + i) + " of " + input.shownName + " holds " +
                         std::to_string(declared) + " bytes, not a DV frame of " + std::to_string(frameSize);
                return false;
            }
        }
        if (!WriteFully(out, data, filled)) {
            *error = WriteFailure(shownOutput, GetLastError());
            return false;
        }
        *frames += batch;
        progress.Update(*frames);
    }
    return true;
}
