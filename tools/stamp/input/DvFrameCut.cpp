#include "tools/stamp/input/DvFrameCut.h"

#include <cstring>
#include <memory>
#include <new>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Frames read and written at a time: a few hundred kilobytes, so that each
// call moves much and the buffer stays in the processor's cache between the
// read and the write (docs/benchmarks.md).
constexpr uint32_t kBatchFrames = 4;
constexpr uint32_t kChunkHeaderSize = 8;  // RIFF chunk: FOURCC and size


// Where the piece that begins with the frame begins in a raw stream: a piece from
// frame 0 at the file's start, the others at their first frame; after the last
// frame, the file's end.
uint64_t PieceStart(CDvPackReader& reader, uint32_t frame) {
    if (frame == 0) return 0;
    if (frame >= reader.FrameCount()) return reader.FileSize();
    return static_cast<uint64_t>(reader.FrameOffset(frame));
}

// Where a raw copy's bytes go, and what the progress line counts.
struct RawCopy {
    const DvAviInput& input;
    HANDLE file;
    uint8_t* buffer;
    size_t bufferSize;
    HANDLE out;
    const std::string& shownOutput;
    CProgressLine& progress;
};

// Copies the bytes [from, to) of a raw stream; framesBefore: the range's frames
// before them, framesIn: those among them, for the progress line.
bool CopyRawBytes(const RawCopy& copy, uint64_t from, uint64_t to, uint32_t framesBefore, uint32_t framesIn,
                  std::string* error) {
    const uint64_t start = from;
    const uint32_t frameSize = DvFrameBytes(copy.input.pal);
    while (from < to) {
        if (Interrupted()) {
            *error = "interrupted";
            return false;
        }
        const size_t size = to - from < copy.bufferSize ? static_cast<size_t>(to - from) : copy.bufferSize;
        if (!ReadAt(copy.file, from, copy.buffer, size)) {
            *error = "cannot read bytes " + std::to_string(from) + " to " + std::to_string(from + size - 1) + " of " +
                     copy.input.shownName;
            return false;
        }
        if (!WriteFully(copy.out, copy.buffer, size)) {
            *error = WriteFailure(copy.shownOutput, GetLastError());
            return false;
        }
        from += size;
        const uint64_t done = (from - start) / frameSize;
        copy.progress.Update(framesBefore + (done < framesIn ? static_cast<uint32_t>(done) : framesIn));
    }
    return true;
}

// A raw stream's frames: each run of frames that follow one another in the file
// in one copy, or with keepStretches the piece's bytes up to the next piece's.
bool CutRawFrames(const RawCopy& copy, CDvPackReader& reader, uint32_t first, uint32_t count, bool keepStretches,
                  std::string* error) {
    if (keepStretches) {
        return CopyRawBytes(copy, PieceStart(reader, first), PieceStart(reader, first + count), 0, count, error);
    }
    const uint64_t frameSize = DvFrameBytes(copy.input.pal);
    for (uint32_t done = 0; done < count;) {
        const uint64_t from = static_cast<uint64_t>(reader.FrameOffset(first + done));
        uint32_t run = 1;
        while (done + run < count && static_cast<uint64_t>(reader.FrameOffset(first + done + run)) == from + run * frameSize) {
            ++run;
        }
        if (!CopyRawBytes(copy, from, from + run * frameSize, done, run, error)) return false;
        done += run;
    }
    return true;
}

}  // namespace

bool CutDvFrames(const DvAviInput& input, CDvPackReader& reader, const FrameRange& range, bool keepStretches,
                 HANDLE out, const std::string& shownOutput, CProgressLine& progress, uint32_t* frames,
                 std::string* error) {
    const uint32_t frameSize = DvFrameBytes(input.pal);
    // A raw stream's frames are the reader's; an AVI file's, where its index has places.
    const bool raw = reader.IsRaw();
    const uint32_t available = raw && reader.FrameCount() < input.frameCount ? reader.FrameCount() : input.frameCount;
    if (range.first >= available || (range.count != 0 && range.count > available - range.first)) {
        *error = input.shownName + " has no frame " + std::to_string(range.first >= available ? range.first : available);
        return false;
    }
    const uint32_t count = FramesOf(range, available);
    CScopedHandle file(CreateFileW(input.readerPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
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
    const size_t bufferSize = static_cast<size_t>(kBatchFrames) * frameSize;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize + kChunkHeaderSize]);
    if (!buffer) {
        *error = "not enough memory to copy frames";
        return false;
    }
    // The frames go to data, behind room for the chunk header of the first.
    uint8_t* data = buffer.get() + kChunkHeaderSize;
    *frames = 0;
    if (raw) {
        const RawCopy copy{input, file.Get(), data, bufferSize, out, shownOutput, progress};
        if (!CutRawFrames(copy, reader, range.first, count, keepStretches, error)) return false;
        *frames = count;
        return true;
    }
    while (*frames < count) {
        if (Interrupted()) {
            *error = "interrupted";
            return false;
        }
        const uint32_t frame = range.first + *frames;
        const uint32_t batch = count - *frames < kBatchFrames ? count - *frames : kBatchFrames;
        const size_t filled = static_cast<size_t>(batch) * frameSize;
        // The batch's places from the index, in runs as it gives them.
        int64_t offsets[kBatchFrames];
        for (uint32_t found = 0; found < batch;) {
            const uint32_t run = index.FrameOffsets(frame + found, batch - found, offsets + found);
            if (run == 0) {
                *error = "the index of " + input.shownName + " has no place for frame " + std::to_string(frame + found);
                return false;
            }
            found += run;
        }
        for (uint32_t i = 0; i < batch; ++i) {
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
