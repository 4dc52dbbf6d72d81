#include "tools/stamp/DvPackReader.h"

#include <cstring>

#include "tools/stamp/TextConvert.h"

namespace {

constexpr size_t kDifBlockSize = 80;
// Byte 3 of the header DIF block: its top bit (DSF) is set in 625/50 frames.
constexpr uint8_t kDsf625Lines = 0x80;

// The first DIF block of a frame: a header block (section type 0, then the
// reserved bit that is always set) of sequence 0, channel 0 (the reserved bits
// after it set), block number 0. Other files start with zeros as often: a
// QuickTime file's first box size.
bool IsFrameHeaderBlock(const uint8_t* block) {
    return (block[0] & 0xF0) == 0x10 && block[1] == 0x07 && block[2] == 0;
}

bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, DWORD count) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    return ReadFile(file, buffer, count, &got, &at) && got == count;
}

}  // namespace

CDvPackReader::~CDvPackReader() {
    if (raw_ != INVALID_HANDLE_VALUE) CloseHandle(raw_);
}

bool CDvPackReader::Open(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    uint8_t head[12];
    const bool riff = ReadAt(file, 0, head, sizeof head) && std::memcmp(head, "RIFF", 4) == 0 &&
                      std::memcmp(head + 8, "AVI ", 4) == 0;
    CloseHandle(file);
    if (!riff) return OpenRaw(path);
    std::string ansi;
    if (!AnsiFromUtf8(Utf8FromWide(path), &ansi) || !avi_.Open(ansi.c_str()) || avi_.dvtype == 0) return false;
    frameCount_ = avi_.framecount;
    pal_ = avi_.ispal == 1;
    return true;
}

bool CDvPackReader::OpenRaw(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    uint8_t header[kDifBlockSize];
    if (!GetFileSizeEx(file, &size) || !ReadAt(file, 0, header, sizeof header) || !IsFrameHeaderBlock(header)) {
        CloseHandle(file);
        return false;
    }
    const bool pal = (header[3] & kDsf625Lines) != 0;
    const uint32_t frameSize = pal ? kDvPalFrameSize : kDvNtscFrameSize;
    const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
    const uint64_t frames = bytes / frameSize;
    // Beyond four billion frames (more than four years of tape) is no tape.
    if (frames == 0 || frames > UINT32_MAX) {
        CloseHandle(file);
        return false;
    }
    raw_ = file;
    pal_ = pal;
    frameSize_ = frameSize;
    frameCount_ = static_cast<uint32_t>(frames);
    tailBytes_ = static_cast<uint32_t>(bytes % frameSize);
    return true;
}

const uint8_t* CDvPackReader::PackBlocks(uint32_t frame) {
    if (frame >= frameCount_) return nullptr;
    if (!IsRaw()) return avi_.ReadSequence(frame, kMetadataSequence);
    const uint64_t position = static_cast<uint64_t>(frame) * frameSize_ + kMetadataSequence * kDifSequenceSize;
    return ReadAt(raw_, position, blocks_, sizeof blocks_) ? blocks_ : nullptr;
}
