/*
 * Finds where the DV frames lie in a raw stream or an AVI file and hands out their bytes by frame
 * number. Open tells the two apart: a raw stream is walked once by OpenRaw, which records runs of
 * adjacent frames and the stretches between them, while an AVI gives its offsets through avi_.
 * FrameOffset hides that difference from Frame and PackBlocks. Small caches for the last peek,
 * scan, offsets and chunk save repeated reads, and Close resets them for the next file.
 */
#include "tools/stamp/dv/DvPackReader.h"

#include <algorithm>
#include <cstring>

#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kDifBlockSize = 80;
// The header block and the first subcode block, which are enough to recognise a frame's start.
constexpr size_t kFrameStartBytes = 2 * kDifBlockSize;
// Six blocks reach past the source pack, which lies in the sixth.
constexpr size_t kVariantBytes = 6 * kDifBlockSize;
// Byte 3 of the header DIF block: its top bit (DSF) is set in 625/50 frames, the
// six bits below the next one are reserved ones.
constexpr uint8_t kDsf625Lines = 0x80;
constexpr uint8_t kReservedOnes = 0x3F;
constexpr uint64_t kPackBlocksInFrame = static_cast<uint64_t>(kMetadataSequence) * kDifSequenceSize;
// The VAUX source pack in block 5 of the first DIF sequence (IEC 61834 / SMPTE 314M):
// its fourth byte's low five bits (STYPE) tell the kind of video.
constexpr size_t kSourcePackAt = 5 * kDifBlockSize + 48;
constexpr uint8_t kSourcePackId = 0x60;
// Bytes read at a time when a raw stream is searched for the next frame.
constexpr size_t kScanChunk = 1u << 16;
// Frames read at a time: few system calls, and still in the processor's cache
// while they are looked at.
constexpr uint32_t kChunkFrames = 8;

// A DIF block's ID: its section type (0 header, 1 subcode), DIF sequence 0 of
// channel 0, and its number within the section.
bool IsFirstBlockOf(const uint8_t* block, uint8_t sectionType) {
    // The mask passes over the low three bits of the second byte, which are reserved, and tests
    // the sequence number and the channel bit above them.
    return block[0] >> 5 == sectionType && (block[1] & 0xF8) == 0 && block[2] == 0;
}

// A frame starts with the header block, its system byte, then the first subcode
// block.
bool IsFrameStart(const uint8_t* blocks) {
    // Masking off the top bit lets both systems through: 0xBF and 0x3F each leave 0x3F.
    return IsFirstBlockOf(blocks, 0) && (blocks[3] & 0x7F) == kReservedOnes &&
           IsFirstBlockOf(blocks + kDifBlockSize, 1);
}

// Returns 0 for no frame start, 1 for 625/50 and 2 for 525/60.
int SystemOf(const uint8_t* blocks) {
    if (!IsFrameStart(blocks)) return 0;
    return (blocks[3] & kDsf625Lines) != 0 ? 1 : 2;
}

}  // namespace

// An upper bound, not a count: 300000 bytes hold two 625/50 frames of 144000, and the result is 3.
// It serves as a progress total and as a cap on an AVI's frame count.
uint32_t FramesThatFit(uint64_t fileSize, bool pal) {
    const uint64_t frames = fileSize / DvFrameBytes(pal) + 1;
    return frames < UINT32_MAX ? static_cast<uint32_t>(frames) : UINT32_MAX;
}

// Names a variant that the reader refuses, or returns an empty string, also when the source pack
// is absent. The caller must supply at least the first kVariantBytes of the frame.
std::string DvVariantProblem(const uint8_t* frame) {
    if (frame[kSourcePackAt] != kSourcePackId) return std::string();
    const uint8_t type = frame[kSourcePackAt + 3] & 0x1F;
    if (type == 0x04) return "DVCPRO50";
    if (type >= 0x14 && type <= 0x1B) return "DVCPRO HD";
    return std::string();
}

CDvPackReader::~CDvPackReader() { Close(); }

void CDvPackReader::Close() {
    file_.Reset();
    avi_.Close();
    fileSize_ = 0;
    raw_ = false;
    frameCount_ = 0;
    tailBytes_ = 0;
    pal_ = true;
    runs_.clear();
    stretches_.clear();
    peekedAt_ = UINT64_MAX;
    // From the maximum to 0 is an empty interval, so no position can match the scan cache.
    scannedFrom_ = UINT64_MAX;
    scannedTo_ = 0;
    offsetsFirst_ = 0;
    offsetsCount_ = 0;
    chunkAt_ = 0;
    chunkBytes_ = 0;
}

bool CDvPackReader::Open(const std::wstring& path, const std::string* progressLabel) {
    Close();
    // Delete sharing: a list or a copy that reads the input never keeps others
    // from moving or removing it.
    file_.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            0, nullptr));
    LARGE_INTEGER size = {};
    // Zeroed because a short file may fill only part of it: DvVariantProblem then finds no source
    // pack in the rest and reports nothing.
    uint8_t header[kVariantBytes] = {};
    size_t got = 0;
    if (!file_.Valid() || !GetFileSizeEx(file_.Get(), &size) ||
        !ReadUpTo(file_.Get(), 0, header, sizeof header, &got) ||
        got < kFrameStartBytes) {
        Close();
        return false;
    }
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    // Anything without the RIFF and AVI marks is tried as a raw stream.
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "AVI ", 4) != 0) {
        if (OpenRaw(header, progressLabel)) return true;
        Close();
        return false;
    }
    std::string ansi;
    // avi_ takes an ANSI path, so an AVI whose name cannot be converted is refused here.
    if (!AnsiFromUtf8(Utf8FromWide(path), &ansi) || !avi_.Open(ansi.c_str()) || avi_.dvtype == 0) {
        Close();
        return false;
    }
    pal_ = avi_.ispal == 1;
    // Set before FrameOffset is called, which answers -1 for frames at or beyond frameCount_.
    frameCount_ = std::min(avi_.framecount, FramesThatFit(fileSize_, pal_));
    const int64_t first = FrameOffset(0);
    uint8_t frame[kVariantBytes];
    // Only a first frame that can be read and names a refused variant stops the opening; an
    // unreadable one does not.
    if (first >= 0 && ReadAt(file_.Get(), static_cast<uint64_t>(first), frame, sizeof frame) &&
        !DvVariantProblem(frame).empty()) {
        Close();
        return false;
    }
    return true;
}

// The last position is kept because OpenRaw asks twice: WholeFrameAt looks at a frame's end, and
// the next round starts at that same place. The position must not lie beyond the file's end.
int CDvPackReader::FrameSystemAt(uint64_t position) {
    if (position != peekedAt_) {
        if (fileSize_ - position < kFrameStartBytes ||
            !ReadAt(file_.Get(), position, peeked_, static_cast<DWORD>(kFrameStartBytes))) {
            return 0;
        }
        peekedAt_ = position;
    }
    return SystemOf(peeked_);
}

uint64_t CDvPackReader::NextFrameStart(uint64_t from) {
    // No frame begins between the last scan's start and what it found.
    if (from >= scannedFrom_ && from <= scannedTo_) return scannedTo_;
    uint8_t chunk[kScanChunk];
    uint64_t at = from;
    while (fileSize_ - at >= kFrameStartBytes && !Interrupted()) {
        const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(kScanChunk, fileSize_ - at));
        if (!ReadAt(file_.Get(), at, chunk, wanted)) break;
        // Only positions with a whole frame start behind them are tested: 65377 in a full chunk of
        // 65536. The next read begins at the first untested one, so a start that straddles two
        // chunks is not lost.
        const size_t starts = wanted - kFrameStartBytes + 1;
        for (size_t i = 0; i < starts; ++i) {
            if (chunk[i] >> 5 == 0 && IsFrameStart(chunk + i)) {
                scannedFrom_ = from;
                scannedTo_ = at + i;
                return scannedTo_;
            }
        }
        at += starts;
    }
    // With no start found, the file's size stands for the next one, and later calls from within
    // this part are answered from the cache.
    scannedFrom_ = from;
    scannedTo_ = fileSize_;
    return fileSize_;
}

// The cheap tests come first, and the scan runs only when no frame starts at the end. A
// 144000-byte frame at 0 with another start at 100000 is not whole.
bool CDvPackReader::WholeFrameAt(uint64_t position, uint32_t bytes) {
    if (fileSize_ - position < bytes) return false;
    const uint64_t end = position + bytes;
    // A frame whose follower lost its header block is still whole: no frame
    // begins inside it.
    return end == fileSize_ || FrameSystemAt(end) != 0 || NextFrameStart(position + 1) >= end;
}

void CDvPackReader::AddFrame(uint64_t position) {
    const uint32_t bytes = DvFrameBytes(pal_);
    if (!runs_.empty()) {
        FrameRun& last = runs_.back();
        // Runs keep the index small: ten 625/50 frames at 0 form one run, and after a gap of 5000
        // bytes the next frame opens a second run with firstFrame 10 and offset 1445000.
        if (last.offset + static_cast<uint64_t>(last.frames) * bytes == position) {
            ++last.frames;
            ++frameCount_;
            return;
        }
    }
    runs_.push_back(FrameRun{frameCount_, 1, position});
    ++frameCount_;
}

bool CDvPackReader::OpenRaw(const uint8_t* header, const std::string* progressLabel) {
    // The first frame decides the system for the whole file, so the stream must begin with a frame
    // start.
    const int tapeSystem = SystemOf(header);
    if (tapeSystem == 0 || !DvVariantProblem(header).empty()) return false;
    pal_ = tapeSystem == 1;
    raw_ = true;
    const uint32_t frameSize = DvFrameBytes(pal_);
    CProgressLine progress(FramesThatFit(fileSize_, pal_), progressLabel != nullptr,
                           progressLabel ? *progressLabel + "finding the frames: " : std::string());
    bool inStretch = false;
    DvStretch stretch;
    uint64_t position = 0;
    while (position < fileSize_ && !Interrupted()) {
        progress.Update(static_cast<uint32_t>(position / frameSize));
        const int system = FrameSystemAt(position);
        const uint32_t bytes = system != 0 ? DvFrameBytes(system == 1) : 0;
        if (system != 0 && WholeFrameAt(position, bytes)) {
            // A whole frame of the other system gets no number. It is counted in the current
            // stretch and stepped over in full, so that its inside is not searched.
            if (system == tapeSystem && frameCount_ < UINT32_MAX) {
                if (inStretch) {
                    stretch.bytes = position - stretch.offset;
                    stretches_.push_back(stretch);
                    inStretch = false;
                }
                AddFrame(position);
            } else {
                if (!inStretch) {
                    stretch = DvStretch();
                    stretch.offset = position;
                    stretch.beforeFrame = frameCount_;
                    inStretch = true;
                }
                ++stretch.otherSystemFrames;
            }
            position += bytes;
            continue;
        }
        // cutFrame is decided by what opens the stretch; later damage in the same stretch leaves
        // it alone.
        if (!inStretch) {
            stretch = DvStretch();
            stretch.offset = position;
            stretch.beforeFrame = frameCount_;
            stretch.cutFrame = system == tapeSystem;
            inStretch = true;
        }
        // The plus 1 gets the walk past a cut frame's own header, which would otherwise be found
        // again forever.
        position = NextFrameStart(position + 1);
    }
    if (inStretch) {
        stretch.bytes = fileSize_ - stretch.offset;
        stretches_.push_back(stretch);
        // The tail is a last frame of the tape's system that the file's end cut short: three
        // 625/50 frames and 50000 bytes of a fourth give 50000.
        if (stretch.cutFrame && stretch.otherSystemFrames == 0 && stretch.bytes < frameSize) {
            tailBytes_ = static_cast<uint32_t>(stretch.bytes);
        }
    }
    return frameCount_ > 0;
}

int64_t CDvPackReader::FrameOffset(uint32_t frame) {
    if (frame >= frameCount_) return -1;
    if (raw_) {
        // Finds the first run that begins after the frame and steps back one. With runs at 0 and
        // 10, frame 9 falls in the first and frame 12 in the second. The first run begins at 0, so
        // there is always one to step back to.
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), frame,
                                            [](uint32_t f, const FrameRun& run) { return f < run.firstFrame; });
        const FrameRun& run = *(after - 1);
        return static_cast<int64_t>(run.offset + static_cast<uint64_t>(frame - run.firstFrame) * DvFrameBytes(pal_));
    }
    // AVI offsets are fetched a window at a time, starting at the frame asked for, so reading
    // forward rarely asks avi_ again.
    if (frame < offsetsFirst_ || frame - offsetsFirst_ >= offsetsCount_) {
        offsetsFirst_ = frame;
        offsetsCount_ = avi_.FrameOffsets(frame, kOffsetRun, offsets_);
    }
    return offsetsCount_ != 0 ? offsets_[frame - offsetsFirst_] : -1;
}

// The pointer leads into chunk_ and holds only until a later call refills it. Null means that the
// frame is out of range, runs past the file's end or could not be read.
const uint8_t* CDvPackReader::Frame(uint32_t frame) {
    const int64_t start = FrameOffset(frame);
    const uint64_t bytes = DvFrameBytes(pal_);
    if (start < 0 || fileSize_ - static_cast<uint64_t>(start) < bytes) return nullptr;
    const uint64_t at = static_cast<uint64_t>(start);
    // A refill starts at the wanted frame, so frames read in ascending order share a chunk, while
    // a step back before its start reads anew.
    if (at < chunkAt_ || at + bytes > chunkAt_ + chunkBytes_) {
        // Sized for the larger 625/50 frames, so that it serves both systems and outlasts Close.
        if (chunk_.empty()) chunk_.resize(kChunkFrames * DvFrameBytes(true));
        const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(chunk_.size(), fileSize_ - at));
        chunkAt_ = at;
        size_t got = 0;
        if (!ReadUpTo(file_.Get(), at, chunk_.data(), wanted, &got)) got = 0;
        chunkBytes_ = got;
        if (chunkBytes_ < bytes) return nullptr;
    }
    return chunk_.data() + (at - chunkAt_);
}

// Takes the blocks from the whole frame when there is one. Otherwise it reads just that sequence
// into blocks_, so a frame cut off later in the file can still give its packs. Either pointer may
// be overwritten by the next call.
const uint8_t* CDvPackReader::PackBlocks(uint32_t frame) {
    const uint8_t* whole = Frame(frame);
    if (whole != nullptr) return whole + kPackBlocksInFrame;
    const int64_t start = FrameOffset(frame);
    // As for the plug-in's reader, DIF sequence 6 must end before the file does.
    if (start < 0 || static_cast<uint64_t>(start) + kPackBlocksInFrame + kDifSequenceSize >= fileSize_) {
        return nullptr;
    }
    return ReadAt(file_.Get(), static_cast<uint64_t>(start) + kPackBlocksInFrame, blocks_, sizeof blocks_) ? blocks_
                                                                                                    : nullptr;
}
