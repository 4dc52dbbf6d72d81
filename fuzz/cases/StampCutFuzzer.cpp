// The stamping tool's frame cutter (CutDvFrames) over the frames its direct
// reader finds, for any stretch. Invariants: a cut that succeeds writes the
// stretch's frames, each one the input's bytes at its place (of a raw stream:
// one of the whole frames made, all of it), with nothing between them but the
// input's own bytes between the two frames, so that pieces still join into the
// input; a cut that fails says why.
#include <windows.h>

#include <cstdio>
#include <cstring>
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

bool Matches(const std::vector<uint8_t>& out, size_t at, const std::vector<uint8_t>& in, uint64_t from, uint64_t size) {
    return from <= in.size() && size <= in.size() - from && size <= out.size() - at &&
           std::memcmp(out.data() + at, in.data() + from, static_cast<size_t>(size)) == 0;
}

// The frame's bytes in the input: a raw stream's whole frame made there, or the
// DV frame of the system at an AVI index's place.
bool FrameAt(const DvFileCase& made, int64_t offset, bool pal, uint64_t* size) {
    if (offset < 0) return false;
    if (made.avi) {
        *size = DvFrameBytes(pal);
        return true;
    }
    for (const MadeFrame& frame : made.frames) {
        if (static_cast<int64_t>(frame.offset) == offset) {
            *size = static_cast<uint64_t>(frame.size) * frame.channels;
            return true;
        }
    }
    return false;
}

class CutCase {
public:
    std::string Run(const std::vector<uint8_t>& bytes) {
        CaseBytes in(bytes);
        const DvFileCase made = MakeDvFileCase(in, folder_.Path() + "\\scratch.avi");
        const std::string path = folder_.Path() + (made.avi ? "\\case.avi" : "\\case.dv");
        if (made.bytes.size() < 160 || !WriteCaseFile(path, made.bytes)) return std::string();
        CDvPackReader reader;
        if (!reader.Open(WideFromUtf8(path))) return std::string();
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

        const std::string outPath = folder_.Path() + "\\piece.dv";
        HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) return std::string();
        uint32_t frames = 0;
        std::string error;
        bool cut;
        {
            CProgressLine progress(input.frameCount, false);
            cut = CutDvFrames(input, reader, range, true, out, "piece.dv", progress, &frames, &error);
        }
        CloseHandle(out);
        if (!cut) {
            if (error.empty()) return "a cut that failed gave no message";
            ++failed_;
            return std::string();
        }
        if (range.first > input.frameCount) return "frames from " + std::to_string(range.first) + " of a file of " +
                                                   std::to_string(input.frameCount) + " were cut";
        const uint32_t wanted = range.count ? range.count : available;
        if (frames != wanted) return "cut " + std::to_string(frames) + " of " + std::to_string(wanted) + " frames";
        std::vector<uint8_t> piece;
        if (!ReadWhole(outPath, &piece)) return std::string();
        size_t at = 0;
        uint64_t endBefore = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint32_t frame = range.first + i;
            const int64_t offset = reader.FrameOffset(frame);
            uint64_t size = 0;
            const std::string name = "frame " + std::to_string(frame);
            if (!FrameAt(made, offset, reader.Pal(), &size)) return name + " was cut from where no whole frame starts";
            // The input's bytes between this frame and the one before, kept.
            if (i > 0 && static_cast<uint64_t>(offset) > endBefore && !made.avi &&
                !Matches(piece, at, made.bytes, offset, size) &&
                Matches(piece, at, made.bytes, endBefore, static_cast<uint64_t>(offset) - endBefore)) {
                at += static_cast<size_t>(static_cast<uint64_t>(offset) - endBefore);
            }
            if (!Matches(piece, at, made.bytes, offset, size)) {
                return name + " in the piece at byte " + std::to_string(at) + " is not the input's bytes at " +
                       std::to_string(offset);
            }
            at += static_cast<size_t>(size);
            endBefore = static_cast<uint64_t>(offset) + size;
        }
        if (at != piece.size()) return "the piece holds " + std::to_string(piece.size() - at) + " bytes after its frames";
        ++cuts_;
        frames_ += frames;
        return std::string();
    }
    std::string Summary() const {
        return std::to_string(cuts_) + " pieces cut (" + std::to_string(frames_) + " frames), " +
               std::to_string(failed_) + " refused";
    }

private:
    CaseFolder folder_{"cut-fuzz"};
    uint64_t cuts_ = 0;
    uint64_t frames_ = 0;
    uint64_t failed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CutCase run;
    return RunCaseObject(argc, argv, "stamp_cut_fuzzer", kCaseBytes, run);
}
