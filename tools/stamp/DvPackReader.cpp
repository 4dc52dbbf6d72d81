#include "tools/stamp/DvPackReader.h"

#include <cstring>

#include "tools/stamp/TextConvert.h"

namespace {

constexpr size_t kDifBlockSize = 80;
// Byte 3 of the header DIF block: its top bit (DSF) is set in 625/50 frames, the
// six bits below the next one are reserved ones.
constexpr uint8_t kDsf625Lines = 0x80;
constexpr uint8_t kReservedOnes = 0x3F;
constexpr uint64_t kPackBlocksInFrame = static_cast<uint64_t>(kMetadataSequence) * kDifSequenceSize;

// A DIF block's ID: its section type (0 header, 1 subcode), DIF sequence 0 of
// channel 0, and its number within the section.
bool IsFirstBlockOf(const uint8_t* block, uint8_t sectionType) {
    return block[0] >> 5 == sectionType && (block[1] & 0xF8) == 0 && block[2] == 0;
}

// A frame starts with the header block, its system byte, then the first subcode
// block.
bool IsFrameStart(const uint8_t* blocks) {
    return IsFirstBlockOf(blocks, 0) && (blocks[3] & 0x7F) == kReservedOnes &&
           IsFirstBlockOf(blocks + kDifBlockSize, 1);
}

// A seek and a read: under Wine, reads that carry their offset with them
// (OVERLAPPED) took ten times as long for a tape's frames.
bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, DWORD count) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, buffer, count, &got, nullptr) &&
           got == count;
}

}  // namespace

CDvPackReader::~CDvPackReader() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool CDvPackReader::Open(const std::wstring& path) {
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size = {};
    uint8_t header[2 * kDifBlockSize];
    if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size) || !ReadAt(file_, 0, header, sizeof header)) {
        return false;
    }
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "AVI ", 4) != 0) return OpenRaw(header);
    std::string ansi;
    if (!AnsiFromUtf8(Utf8FromWide(path), &ansi) || !avi_.Open(ansi.c_str()) || avi_.dvtype == 0) return false;
    frameCount_ = avi_.framecount;
    pal_ = avi_.ispal == 1;
    return true;
}

bool CDvPackReader::OpenRaw(const uint8_t* header) {
    if (!IsFrameStart(header)) return false;
    const bool pal = (header[3] & kDsf625Lines) != 0;
    const uint32_t frameSize = DvFrameBytes(pal);
    const uint64_t frames = fileSize_ / frameSize;
    // Beyond four billion frames (more than four years of tape) is no tape.
    if (frames == 0 || frames > UINT32_MAX) return false;
    pal_ = pal;
    frameSize_ = frameSize;
    frameCount_ = static_cast<uint32_t>(frames);
    tailBytes_ = static_cast<uint32_t>(fileSize_ % frameSize);
    return true;
}

int64_t CDvPackReader::FrameOffset(uint32_t frame) {
    if (frame >= frameCount_) return -1;
    if (IsRaw()) return static_cast<int64_t>(frame) * frameSize_;
    if (frame < offsetsFirst_ || frame - offsetsFirst_ >= offsetsCount_) {
        offsetsFirst_ = frame;
        offsetsCount_ = avi_.FrameOffsets(frame, kOffsetRun, offsets_);
    }
    return offsetsCount_ != 0 ? offsets_[frame - offsetsFirst_] : -1;
}

const uint8_t* CDvPackReader::PackBlocks(uint32_t frame) {
    const int64_t start = FrameOffset(frame);
    // As for the plug-in's reader, DIF sequence 6 must end before the file does.
    if (start < 0 || static_cast<uint64_t>(start) + kPackBlocksInFrame + kDifSequenceSize >= fileSize_) {
        return nullptr;
    }
    return ReadAt(file_, static_cast<uint64_t>(start) + kPackBlocksInFrame, blocks_, sizeof blocks_) ? blocks_
                                                                                                    : nullptr;
}
