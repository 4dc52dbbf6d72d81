// The stamping tool's direct reader of DV files (CDvPackReader) with what it
// makes of the frames: the dump's rows and the shot list. Invariants:
// - a count is never above what the file holds: of a raw stream, exactly the
//   frames its header blocks begin (DvFileCase: a frame cut short that no header
//   block follows within a frame's length is one), also after a frame cut short,
//   bytes of no frame or frames of the other system; of an AVI file, one index
//   entry (8 bytes at least) for every frame;
// - every frame of a raw stream is read where that frame begins, in order;
// - a frame's pack blocks are the file's bytes at its place;
// - a dump row is one line for its frame, with the date and time its packs
//   hold, and a time code only where the frame has a time code pack;
// - the shots cover the frames in order, dated shots begin and end on frames
//   with their times, undated shots hold no dated frame.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/cases/CaseDriver.h"
#include "fuzz/cases/DvFileCase.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/run/RecordingDump.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kCaseBytes = 512;
constexpr uint32_t kSmallestIndexEntry = 8;
// Frames walked from the start of a file; the last frame is visited too.
constexpr uint32_t kWalkedFrames = 64;
constexpr uint64_t kPackBlocksAt = static_cast<uint64_t>(kMetadataSequence) * kDifSequenceSize;

std::string Fault(uint32_t frame, const std::string& what) { return "frame " + std::to_string(frame) + ": " + what; }

std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields(1);
    for (char c : row.substr(0, row.size() - 1)) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

std::string Digits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// What the frame's own bytes say, read by the plug-in's pack decoder.
struct Truth {
    bool readable = false;
    bool dated = false;
    SYSTEMTIME time{};
};

Truth TruthAt(const std::vector<uint8_t>& bytes, int64_t offset, bool pal) {
    Truth truth;
    if (offset < 0 || static_cast<uint64_t>(offset) + kPackBlocksAt + kPackBlocksSize > bytes.size()) return truth;
    truth.readable = true;
    CTimecode tape;
    FILETIME unused;
    truth.dated = DecodeRecordingTime(bytes.data() + offset + kPackBlocksAt, pal, &truth.time, &tape) &&
                  SystemTimeToFileTime(&truth.time, &unused);
    return truth;
}

std::string CsvOf(const SYSTEMTIME& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u,%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

std::string CheckCount(const DvFileCase& made, CDvPackReader& reader) {
    const uint32_t count = reader.FrameCount();
    if (made.avi) {
        if (count > made.bytes.size() / kSmallestIndexEntry) {
            return "an AVI file of " + std::to_string(made.bytes.size()) + " bytes counted " + std::to_string(count) +
                   " frames";
        }
        return std::string();
    }
    if (count != made.frames.size()) {
        return "a raw stream whose header blocks begin " + std::to_string(made.frames.size()) + " frames counted " +
               std::to_string(count);
    }
    return std::string();
}

// Raw streams: the frame is read where it begins.
std::string CheckPlace(const DvFileCase& made, uint32_t frame, int64_t offset) {
    if (made.avi || static_cast<int64_t>(made.frames[frame].offset) == offset) return std::string();
    return Fault(frame, "read at byte " + std::to_string(offset) + ", where it begins at byte " +
                            std::to_string(made.frames[frame].offset));
}

std::string CheckRow(const DvFileCase& made, CDvPackReader& reader, uint32_t frame, int64_t offset,
                     const MadeFrame* madeFrame, ULONGLONG* previous) {
    const std::string row = DumpRow(reader, frame, previous);
    if (row.empty() || row.back() != '\n' || row.find('\n') != row.size() - 1) {
        return Fault(frame, "the dump row is not one line: " + row);
    }
    const std::vector<std::string> fields = Fields(row);
    if (fields.size() != Fields(kDumpHeader).size() || fields[0] != std::to_string(frame)) {
        return Fault(frame, "the dump row " + row);
    }
    const Truth truth = TruthAt(made.bytes, offset, reader.Pal());
    const uint8_t* blocks = reader.PackBlocks(frame);
    if (blocks != nullptr &&
        (!truth.readable || std::memcmp(blocks, made.bytes.data() + offset + kPackBlocksAt, kPackBlocksSize) != 0)) {
        return Fault(frame, "its pack blocks are not the file's bytes at its place");
    }
    if (blocks == nullptr) {
        if (!fields[1].empty() || !fields[2].empty() || !fields[3].empty() || fields[4].empty()) {
            return Fault(frame, "an unreadable frame's row " + row);
        }
        return std::string();
    }
    if (truth.dated != !fields[1].empty() || (truth.dated && fields[1] + "," + fields[2] != CsvOf(truth.time))) {
        return Fault(frame, "the row " + row + " does not give the frame's recording time");
    }
    // A frame cut short before its pack blocks ended has the bytes that follow in their place.
    if (madeFrame != nullptr && madeFrame->written >= kPackBlocksAt + kPackBlocksSize) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02d%02d%02d%02d", madeFrame->timecodeFields[0],
                      madeFrame->timecodeFields[1], madeFrame->timecodeFields[2], madeFrame->timecodeFields[3]);
        if (madeFrame->timecode ? Digits(fields[3]) != expected : !fields[3].empty() || fields[4].empty()) {
            return Fault(frame, "the row " + row.substr(0, row.size() - 1) +
                                    (madeFrame->timecode ? " does not give the frame's time code " + std::string(expected)
                                                         : " gives a time code the frame has no pack for, without a note"));
        }
    }
    return std::string();
}

std::string CheckShots(CDvPackReader& reader, uint32_t walked) {
    const std::vector<Shot> shots = ReadShots(reader, walked);
    uint32_t next = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        const std::string name = "shot " + std::to_string(i + 1);
        if (shot.first != next || shot.last < shot.first || shot.last >= walked) {
            return name + " covers frames " + std::to_string(shot.first) + " to " + std::to_string(shot.last) +
                   " after frame " + std::to_string(next);
        }
        next = shot.last + 1;
        for (uint32_t frame = shot.first; frame <= shot.last; ++frame) {
            const FrameClock clock = ReadFrameClock(reader, frame, nullptr);
            const bool end = frame == shot.first || frame == shot.last;
            if (!shot.dated && clock.state == FrameState::kDated) return name + " is undated but holds a dated frame";
            if (shot.dated && end &&
                (clock.state != FrameState::kDated ||
                 clock.stamp != (frame == shot.first ? shot.firstStamp : shot.lastStamp))) {
                return name + " does not begin and end on frames with its times";
            }
        }
        const std::vector<std::string> fields = Fields(ShotRow(i + 1, shot, 25, 1));
        if (fields.size() != Fields(kShotListHeader).size() || fields[1] != std::to_string(shot.first) ||
            fields[2] != std::to_string(shot.last)) {
            return name + "'s row has the wrong fields";
        }
    }
    if (next != walked) return "the shots end at frame " + std::to_string(next) + " of " + std::to_string(walked);
    return std::string();
}

class ReaderCase {
public:
    std::string Run(const std::vector<uint8_t>& bytes) {
        CaseBytes in(bytes);
        DvFileCase made;
        std::string path;
        CDvPackReader reader;
        if (!OpenDvFileCase(in, folder_.Path(), &made, &path, &reader)) return std::string();
        ++opened_;
        std::string fault = CheckCount(made, reader);
        if (!fault.empty()) return fault;
        const uint32_t count = reader.FrameCount();
        const uint32_t walked = count < kWalkedFrames ? count : kWalkedFrames;
        int64_t before = -1;
        ULONGLONG previous = 0;
        for (uint32_t frame = 0; frame < count && fault.empty(); ++frame) {
            if (frame == walked) {
                frame = count - 1;
                previous = 0;
            }
            const int64_t offset = reader.FrameOffset(frame);
            if (!made.avi && offset <= before) fault = Fault(frame, "placed before the frame before it");
            before = offset;
            if (fault.empty()) fault = CheckPlace(made, frame, offset);
            const MadeFrame* madeFrame = made.avi ? nullptr : &made.frames[frame];
            if (fault.empty()) fault = CheckRow(made, reader, frame, offset, madeFrame, &previous);
        }
        if (fault.empty() && (reader.FrameOffset(count) != -1 || reader.PackBlocks(count) != nullptr)) {
            fault = "a frame past the count is read";
        }
        if (fault.empty()) fault = CheckShots(reader, walked);
        if (fault.empty()) frames_ += count < kWalkedFrames ? count : kWalkedFrames;
        return fault;
    }
    std::string Summary() const {
        return std::to_string(opened_) + " files opened, " + std::to_string(frames_) + " frames checked";
    }

private:
    CaseFolder folder_{"reader-fuzz"};
    uint64_t opened_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ReaderCase run;
    return RunCaseObject(argc, argv, "stamp_reader_fuzzer", kCaseBytes, run);
}
