/*
 * Works out the totals of a TapeReport and words them for display. CountDamage tallies a range of
 * frames into a DamageCount, which DamageText then puts into a phrase; TapeRecordedSpan likewise
 * finds the two times that SpanText can word. Frame ranges include both ends and are cut off at
 * the end of tape.frames, so a range wholly past it gives zero counts or kNoTapeTimecode. The
 * functions only read the report and keep no state.
 */
#include "tools/stamp/report/ReportFigures.h"

#include <cstdio>

#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/RecordingClock.h"

namespace {

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Index 0 is the head shown as A and index 1 the one shown as B.
std::string HeadText(const DamageCount& damage, int head) {
    if (damage.concealedFrames[head] == 0) return "none";
    return CountText(damage.concealedFrames[head], "frame", "frames") + ", " +
           CountText(damage.concealedBlocks[head], "block", "blocks");
}

}  // namespace

std::string TapeTimecodeText(int32_t timecode, bool pal) {
    // Negative values must stop here, because the cast to unsigned below would turn them into huge
    // frame numbers.
    if (timecode < 0) return std::string();
    CTimecode tape;
    tape.SetStandard(pal ? 25.0 : 29.97);
    char text[32];
    tape.FormatFrames(static_cast<uint32_t>(timecode), text, sizeof text, kTimecodeSmpte);
    return text;
}

std::string TapeFormatText(const TapeReport& tape) {
    char rate[32];
    const uint32_t denominator = tape.rateDenominator ? tape.rateDenominator : 1;
    // Rounds to the nearest hundredth, in 64 bits so that the product cannot overflow: 30000/1001
    // gives 3000500 / 1001 = 2997, shown as 29.97, while 25/1 gives 2500, shown as 25.
    const uint32_t hundredths = static_cast<uint32_t>((uint64_t{tape.rateNumerator} * 100 + denominator / 2) / denominator);
    if (hundredths % 100 == 0) {
        std::snprintf(rate, sizeof rate, "%u", hundredths / 100);
    } else {
        std::snprintf(rate, sizeof rate, "%u.%02u", hundredths / 100, hundredths % 100);
    }
    std::string text = std::string(tape.pal ? "PAL (625/50)" : "NTSC (525/60)") + ", " + rate + " frames/s";
    const ReportAudio& audio = tape.audio;
    // A sample rate of zero stands for a tape without audio; bits and channels are then not looked
    // at.
    if (audio.sampleRate == 0) return text + "; no audio";
    char khz[32];
    if (audio.sampleRate % 1000 == 0) {
        std::snprintf(khz, sizeof khz, "%u", audio.sampleRate / 1000);
    } else {
        // Tenths are cut, not rounded: 44100 gives 44 and 100 / 100 = 1, so "44.1".
        std::snprintf(khz, sizeof khz, "%u.%u", audio.sampleRate / 1000, audio.sampleRate % 1000 / 100);
    }
    text += std::string("; audio ") + khz + " kHz";
    if (audio.bits != 0) text += ", " + std::to_string(audio.bits) + " bit";
    if (audio.channels != 0) text += ", " + CountText(audio.channels, "channel", "channels");
    return text;
}

// Goes by the order of the recordings, not by comparing their clocks, so last can be earlier than
// first when the dates on a tape run backwards.
RecordedSpan TapeRecordedSpan(const TapeReport& tape) {
    RecordedSpan span;
    for (const ReportRecording& recording : tape.recordings) {
        if (!recording.shot.dated) continue;
        // Holds only for the first dated recording, as dated is set after this test; with a single
        // one, both ends come from that recording.
        if (!span.dated) span.first = recording.shot.firstTime;
        span.last = recording.shot.lastTime;
        span.dated = true;
    }
    return span;
}

std::string SpanText(const SYSTEMTIME& first, const SYSTEMTIME& last) {
    const std::string end = SameDate(first, last) ? RecordingClockTime(last) : RecordingDate(last) + " " +
                                                                                     RecordingClockTime(last);
    return RecordingDate(first) + " " + RecordingClockTime(first) + " to " + end;
}

// Counts a frame at most once in each frame total, though it can enter several of them.
DamageCount CountDamage(const TapeReport& tape, uint32_t first, uint32_t last) {
    DamageCount count;
    const bool audio = tape.audio.sampleRate != 0;
    for (size_t frame = first; frame <= last && frame < tape.frames.size(); ++frame) {
        const ReportFrame& f = tape.frames[frame];
        // An unread frame counts only as unread, so its damage figures are not used.
        if (!f.read) {
            ++count.unreadFrames;
            continue;
        }
        const DvFrameDamage& d = f.damage;
        for (int head = 0; head < 2; ++head) {
            if (d.concealed[head] == 0) continue;
            ++count.concealedFrames[head];
            count.concealedBlocks[head] += d.concealed[head];
        }
        // Kept apart from the totals for each head, because a frame concealed on both heads enters
        // both of those but must count once here.
        if (d.Concealed() != 0) ++count.concealedAnyFrames;
        if (d.Uncorrected() != 0) ++count.uncorrectedFrames;
        if (d.audioErrorSamples != 0) {
            ++count.audioErrorFrames;
            count.audioErrorSamples += d.audioErrorSamples;
        }
        // Without the check for audio, a tape that has none could report its frames as lacking it.
        if (audio && d.sequencesWithoutAudioSource != 0) ++count.noAudioFrames;
    }
    return count;
}

std::string DamageText(const DamageCount& damage) {
    if (!damage.Any()) return "none";
    std::string text;
    // Puts the separator only before the second and later parts, so any of the kinds below can be
    // missing.
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (damage.concealedAnyFrames != 0) {
        // The frames of heads A and B can add up to more than the leading number, since both can
        // conceal blocks in the same frame.
        add(CountText(damage.concealedAnyFrames, "frame", "frames") + " with concealed video blocks (head A: " +
            HeadText(damage, 0) + "; head B: " + HeadText(damage, 1) + ")");
    }
    if (damage.uncorrectedFrames != 0) {
        add(CountText(damage.uncorrectedFrames, "frame", "frames") + " with errors left in the picture");
    }
    if (damage.audioErrorFrames != 0) {
        add(CountText(damage.audioErrorFrames, "frame", "frames") + " with audio errors (" +
            CountText(damage.audioErrorSamples, "sample", "samples") + ")");
    }
    if (damage.noAudioFrames != 0) add(CountText(damage.noAudioFrames, "frame", "frames") + " without audio");
    if (damage.unreadFrames != 0) add(CountText(damage.unreadFrames, "frame", "frames") + " not read");
    return text;
}

int32_t FirstTimecode(const TapeReport& tape, uint32_t first, uint32_t last) {
    for (size_t frame = first; frame <= last && frame < tape.frames.size(); ++frame) {
        if (tape.frames[frame].timecode != kNoTapeTimecode) return tape.frames[frame].timecode;
    }
    return kNoTapeTimecode;
}

int32_t LastTimecode(const TapeReport& tape, uint32_t first, uint32_t last) {
    // One past the last frame to look at; the addition is done in size_t and only when last lies
    // inside the tape.
    const size_t end = last < tape.frames.size() ? size_t{last} + 1 : tape.frames.size();
    // Tests before it decrements, so the unsigned counter ends correctly even when first is 0:
    // with first 2 and end 5 the body sees 4, 3 and 2, and with end at or below first it does not
    // run.
    for (size_t frame = end; frame-- > first;) {
        if (tape.frames[frame].timecode != kNoTapeTimecode) return tape.frames[frame].timecode;
    }
    return kNoTapeTimecode;
}
