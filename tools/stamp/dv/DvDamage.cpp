#include "tools/stamp/dv/DvDamage.h"

#include <memory>
#include <new>

#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"

namespace {

constexpr uint32_t kDifBlockSize = 80;
constexpr uint8_t kVideoSection = 4;
// Runs named one by one in a note; the others are counted.
constexpr size_t kNamedRuns = 8;

std::string RunText(const FrameRange& run) {
    return run.count == 1 ? std::to_string(run.first)
                          : std::to_string(run.first) + " to " + std::to_string(run.first + run.count - 1);
}

}  // namespace

bool FrameHasDamage(const uint8_t* frame, uint32_t bytes) {
    for (uint32_t at = 0; bytes - at >= kDifBlockSize; at += kDifBlockSize) {
        const uint8_t* block = frame + at;
        if (block[0] >> 5 == kVideoSection && (block[3] >> 4) != 0) return true;
    }
    return false;
}

std::vector<FrameRange> FindDamagedFrames(CDvPackReader& reader, const FrameRange& range, CProgressLine* progress) {
    std::vector<FrameRange> runs;
    const uint32_t bytes = DvFrameBytes(reader.Pal());
    std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[bytes]);
    if (!frame || range.first >= reader.FrameCount()) return runs;
    const uint32_t count = ReadableFramesOf(range, reader.FrameCount());
    for (uint32_t i = 0; i < count && !Interrupted(); ++i) {
        if (progress && i % 256 == 0) progress->Update(i);
        const uint32_t number = range.first + i;
        if (!reader.ReadFrame(number, frame.get()) || !FrameHasDamage(frame.get(), bytes)) continue;
        if (!runs.empty() && runs.back().first + runs.back().count == number) {
            ++runs.back().count;
        } else {
            runs.push_back(FrameRange{number, 1});
        }
    }
    return runs;
}

std::string DamageNote(const std::vector<FrameRange>& runs, const std::string& shownName) {
    if (runs.empty()) return std::string();
    uint64_t frames = 0;
    for (const FrameRange& run : runs) frames += run.count;
    std::string named;
    const size_t shown = runs.size() < kNamedRuns ? runs.size() : kNamedRuns;
    for (size_t i = 0; i < shown; ++i) {
        named += (i == 0 ? "" : i + 1 == shown && shown == runs.size() ? " and " : ", ") + RunText(runs[i]);
    }
    if (shown < runs.size()) named += " and " + std::to_string(runs.size() - shown) + " more stretches";
    const bool one = frames == 1;
    return std::string(one ? "frame " : "frames ") + named + " of " + shownName + " (" + std::to_string(frames) +
           (one ? " frame) holds" : " frames) hold") + " damaged picture blocks, which the decoder conceals";
}
