/*
 * Gathers what DV frames report about their own damage and puts it into one line of text.
 * FindDamage reads the frames in ascending order, measures each one and feeds CDamageTally, which
 * keeps runs of damaged frames and counters. DamageNote then turns the tally into words, using
 * VideoText for the video part. The ascending order matters, because a run can only grow at its
 * end.
 */
#include "tools/stamp/dv/DvDamage.h"

#include "plugin/dv/DvFrameDamage.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"

namespace {

// Runs named one by one in a note; the others are counted.
constexpr size_t kNamedRuns = 8;
// Progress is updated on every 256th frame: in a range of 600 that is at 0, 256 and 512.
constexpr uint32_t kProgressStep = 256;

// The last frame is included, hence the minus 1: first 10 with count 3 gives "10 to 12".
std::string RunText(const FrameRange& run) {
    return run.count == 1 ? std::to_string(run.first)
                          : std::to_string(run.first) + " to " + std::to_string(run.first + run.count - 1);
}

// "frames 1 to 2 and 4 of tape.dv (3 frames) hold damaged video blocks"
std::string VideoText(const CDamageTally& tally, const std::string& shownName) {
    // The tally must hold at least one damaged video frame; DamageNote checks that before calling.
    const std::vector<FrameRange>& runs = tally.VideoRuns();
    std::string named;
    const size_t shown = runs.size() < kNamedRuns ? runs.size() : kNamedRuns;
    for (size_t i = 0; i < shown; ++i) {
        // " and " goes before the last run only when all runs are named. Three runs read "1 to 2,
        // 4 and 9"; with eleven, eight are joined by commas and " and 3 more stretches" follows.
        named += (i == 0 ? "" : i + 1 == shown && shown == runs.size() ? " and " : ", ") + RunText(runs[i]);
    }
    if (shown < runs.size()) named += " and " + std::to_string(runs.size() - shown) + " more stretches";
    const bool one = tally.VideoFrames() == 1;
    std::string text = std::string(one ? "frame " : "frames ") + named + " of " + shownName + " (" +
                       CountOf(tally.VideoFrames(), "frame") + (one ? ") holds" : ") hold") + " damaged video blocks";
    if (tally.OneHeadFrames() != 0) {
        // With a single damaged frame the count would repeat what was said, so only the fact is
        // added.
        text += one ? ", on one head" : ", " + std::to_string(tally.OneHeadFrames()) + " of them on one head";
    }
    if (tally.UncorrectedFrames() != 0) {
        text += (one ? std::string(",") : ", " + std::to_string(tally.UncorrectedFrames()) + " of them") +
                " with errors that the deck left in";
    }
    return text;
}

}  // namespace

bool HasVideoDamage(const DvFrameDamage& damage) { return damage.Concealed() + damage.Uncorrected() != 0; }

// Video and audio are tallied independently, so one frame can raise several counters.
void CDamageTally::Add(uint32_t frame, const DvFrameDamage& damage) {
    if (HasVideoDamage(damage)) {
        ++videoFrames_;
        // A frame that directly follows the last run extends it, and another one starts a new run:
        // 10, 11, 12 and 40 become {10, 3} and {40, 1}.
        if (!videoRuns_.empty() && videoRuns_.back().first + videoRuns_.back().count == frame) {
            ++videoRuns_.back().count;
        } else {
            videoRuns_.push_back(FrameRange{frame, 1});
        }
        // Index 0 holds the even DIF sequences and 1 the odd ones. A frame damaged in both counts
        // for neither head.
        const bool even = damage.concealed[0] + damage.uncorrected[0] != 0;
        const bool odd = damage.concealed[1] + damage.uncorrected[1] != 0;
        evenOnly_ += even && !odd;
        oddOnly_ += odd && !even;
        uncorrectedFrames_ += damage.Uncorrected() != 0;
    }
    audioErrorFrames_ += damage.audioErrorSamples != 0;
    const uint32_t silent = damage.sequencesWithoutAudioSource;
    // With 10 sequences, 10 without a source pack make the frame silent and 3 make it partly
    // silent. The test for 0 keeps a frame with no sequences out of both counts.
    silentFrames_ += silent != 0 && silent == damage.sequences;
    partlySilentFrames_ += silent != 0 && silent < damage.sequences;
}

// A range that starts past the end gives an empty tally, and an interruption returns what was
// gathered so far. Frame numbers in the tally count from the start of the input, not of the range.
CDamageTally FindDamage(CDvPackReader& reader, const FrameRange& range, CProgressLine* progress) {
    CDamageTally tally;
    if (range.first >= reader.FrameCount()) return tally;
    const uint32_t count = ReadableFramesOf(range, reader.FrameCount());
    const uint32_t bytes = DvFrameBytes(reader.Pal());
    for (uint32_t i = 0; i < count && !Interrupted(); ++i) {
        if (progress && i % kProgressStep == 0) progress->Update(i);
        const uint32_t number = range.first + i;
        const uint8_t* frame = reader.Frame(number);
        DvFrameDamage damage;
        // A frame that cannot be read or measured is passed over, which also splits a run of
        // damaged frames around it.
        if (frame != nullptr && MeasureFrameDamage(frame, bytes, &damage)) tally.Add(number, damage);
    }
    return tally;
}

std::string DamageNote(const CDamageTally& tally, const std::string& shownName) {
    std::vector<std::string> parts;
    if (tally.VideoFrames() != 0) parts.push_back(VideoText(tally, shownName));
    if (tally.AudioErrorFrames() != 0) {
        parts.push_back(CountOf(tally.AudioErrorFrames(), "frame") + " with audio error samples");
    }
    if (tally.SilentFrames() != 0) parts.push_back(CountOf(tally.SilentFrames(), "frame") + " without audio");
    if (tally.PartlySilentFrames() != 0) {
        parts.push_back(CountOf(tally.PartlySilentFrames(), "frame") + " with part of their audio missing");
    }
    if (parts.empty()) return std::string();
    // VideoText already names the file. Without a video part the name goes in front, as in
    // "tape.dv: 2 frames without audio".
    std::string note = tally.VideoFrames() != 0 ? std::string() : shownName + ": ";
    for (size_t i = 0; i < parts.size(); ++i) note += (i == 0 ? "" : "; ") + parts[i];
    return note;
}
