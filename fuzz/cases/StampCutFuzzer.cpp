// The stamping tool's frame cutter (CutDvFrames) over the frames its direct
// reader finds, for any stretch, keeping a raw stream's stretches without a
// whole frame or not. Invariants: a cut that succeeds writes the stretch's
// frames, each one the input's bytes at its place (of a raw stream: where one
// of the frames its header blocks begin is, see DvFileCase); a raw stream's
// piece that keeps stretches is the input's bytes from its first frame (the
// file's start for frame 0) up to the next piece's first frame (the file's
// end), so that the pieces of the whole stream, cut as the tool cuts a tape,
// join into the input byte for byte; without them, only the frames, one after
// another. A raw stream's frames are always cut; a cut that fails says why.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/cases/CaseDriver.h"
#include "fuzz/cases/DvFileCase.h"
#include "tools/stamp/input/DvFrameCut.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kCaseBytes = 512;

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[1 << 16];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

// A piece's bytes, and where they first differ from what was expected.
std::string Compare(const std::string& what, const std::vector<uint8_t>& piece, const std::vector<uint8_t>& expected) {
    const auto differ = std::mismatch(piece.begin(), piece.end(), expected.begin(), expected.end());
    if (differ.first == piece.end() && differ.second == expected.end()) return std::string();
    return what + ": " + std::to_string(piece.size()) + " bytes where " + std::to_string(expected.size()) +
           " were expected, differing from byte " + std::to_string(differ.first - piece.begin());
}

void AppendBytes(std::vector<uint8_t>* to, const std::vector<uint8_t>& from, uint64_t offset, uint64_t size) {
    to->insert(to->end(), from.begin() + static_cast<std::ptrdiff_t>(offset),
               from.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// Where a raw stream's piece that begins with the frame begins when it keeps
// the stretches: frame 0's at the file's start, after the last frame at its end.
uint64_t PieceStart(const DvFileCase& made, uint32_t frame) {
    if (frame == 0) return 0;
    return frame < made.frames.size() ? made.frames[frame].offset : made.bytes.size();
}

struct Piece {
    bool cut = false;
    std::string error;  // the cutter's, when it failed
    uint32_t frames = 0;
    std::vector<uint8_t> bytes;
};

class CutCase {
public:
    std::string Run(const std::vector<uint8_t>& bytes) {
        CaseBytes in(bytes);
        DvFileCase made;
        std::string path;
        CDvPackReader reader;
        if (!OpenDvFileCase(in, folder_.Path(), &made, &path, &reader)) return std::string();
        // The input as the tool opens it for a cut.
        DvAviInput input;
        input.fullPath = input.readerPath = WideFromUtf8(path);
        input.shownName = "case";
        input.pal = reader.Pal();
        input.frameCount = reader.FrameCount();
        input.frameBytes = DvFrameBytes(reader.Pal());
        FrameRange range;
        range.first = in.Below(input.frameCount + 2);
        range.count = in.Chance(30) ? 0 : in.Below(input.frameCount + 2);
        // A stretch past the end is not cut; the cutter is not asked for one.
        const uint32_t available = range.first <= input.frameCount ? input.frameCount - range.first : 0;
        if (range.count > available) range.count = available;
        const bool keepStretches = in.Chance(70);

        Piece piece;
        if (!Cut(input, reader, range, keepStretches, &piece)) return std::string();
        if (!piece.cut) {
            if (piece.error.empty()) return "a cut that failed gave no message";
            if (!made.avi && range.first < input.frameCount) {
                return "frames from " + std::to_string(range.first) + " of a raw stream were not cut: " + piece.error;
            }
            ++failed_;
            return std::string();
        }
        if (range.first >= input.frameCount) return "frames from " + std::to_string(range.first) + " of a file of " +
                                                    std::to_string(input.frameCount) + " were cut";
        const uint32_t wanted = range.count ? range.count : available;
        if (piece.frames != wanted) {
            return "cut " + std::to_string(piece.frames) + " of " + std::to_string(wanted) + " frames";
        }
        std::vector<uint8_t> expected;
        for (uint32_t frame = range.first; frame < range.first + piece.frames; ++frame) {
            const int64_t offset = reader.FrameOffset(frame);
            const uint64_t size = DvFrameBytes(reader.Pal());
            const std::string name = "frame " + std::to_string(frame) + " was cut from byte " + std::to_string(offset);
            if (!made.avi && (frame >= made.frames.size() || static_cast<int64_t>(made.frames[frame].offset) != offset)) {
                return name + ", where no frame its header block begins is";
            }
            if (offset < 0 || static_cast<uint64_t>(offset) > made.bytes.size() ||
                size > made.bytes.size() - static_cast<uint64_t>(offset)) {
                return name + ", where the input holds no whole frame";
            }
            if (made.avi || !keepStretches) AppendBytes(&expected, made.bytes, static_cast<uint64_t>(offset), size);
        }
        const bool joins = !made.avi && keepStretches;
        if (joins) {
            const uint64_t from = PieceStart(made, range.first);
            AppendBytes(&expected, made.bytes, from, PieceStart(made, range.first + piece.frames) - from);
        }
        std::string fault = Compare("the piece", piece.bytes, expected);
        if (fault.empty() && joins) fault = CheckJoin(made, input, reader, range.first, piece);
        if (!fault.empty()) return fault;
        ++cuts_;
        frames_ += piece.frames;
        return std::string();
    }
    std::string Summary() const {
        return std::to_string(cuts_) + " pieces cut (" + std::to_string(frames_) + " frames), " +
               std::to_string(joins_) + " streams cut whole and joined, " + std::to_string(failed_) + " refused";
    }

private:
    // False when the piece's file cannot be made or read back.
    bool Cut(const DvAviInput& input, CDvPackReader& reader, const FrameRange& range, bool keepStretches,
             Piece* piece) {
        const std::string outPath = folder_.Path() + "\\piece.dv";
        HANDLE out =
            CreateFileA(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) return false;
        {
            CProgressLine progress(input.frameCount, false);
            piece->cut = CutDvFrames(input, reader, range, keepStretches, out, "piece.dv", progress, &piece->frames,
                                     &piece->error);
        }
        CloseHandle(out);
        return ReadWhole(outPath, &piece->bytes);
    }

    // The frames before the piece and those after it, cut as pieces too: the
    // three join into the input.
    std::string CheckJoin(const DvFileCase& made, const DvAviInput& input, CDvPackReader& reader, uint32_t first,
                          const Piece& middle) {
        const uint32_t next = first + middle.frames;
        const FrameRange parts[] = {{0, first}, {next, input.frameCount - next}};
        Piece pieces[2];
        for (size_t i = 0; i < 2; ++i) {
            if (parts[i].count == 0) continue;
            if (!Cut(input, reader, parts[i], true, &pieces[i])) return std::string();
            if (!pieces[i].cut) {
                return "frames " + std::to_string(parts[i].first) + " to " +
                       std::to_string(parts[i].first + parts[i].count - 1) + " were not cut: " + pieces[i].error;
            }
        }
        std::vector<uint8_t> joined = pieces[0].bytes;
        joined.insert(joined.end(), middle.bytes.begin(), middle.bytes.end());
        joined.insert(joined.end(), pieces[1].bytes.begin(), pieces[1].bytes.end());
        const std::string fault = Compare("the pieces of the whole stream, joined", joined, made.bytes);
        if (fault.empty()) ++joins_;
        return fault;
    }

    CaseFolder folder_{"cut-fuzz"};
    uint64_t cuts_ = 0;
    uint64_t frames_ = 0;
    uint64_t joins_ = 0;
    uint64_t failed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CutCase run;
    return RunCaseObject(argc, argv, "stamp_cut_fuzzer", kCaseBytes, run);
}
