/*
 * Draws the tape as a stack of SVG rows in which one horizontal unit is one frame. RenderTapeStrip
 * first has BinFrames reduce the frames to a limited number of bins that hold their worst values,
 * then passes the same bins to Bars once per kind of damage, with one function that picks the
 * value and one that words it. Bands works from the recordings instead and Axis from the frames,
 * so those two are not rounded to bins. Svg and Row wrap the results, and shapes line up across
 * rows because the rows share the same width in frames.
 */
#include "tools/stamp/report/TapeStrip.h"

#include <algorithm>
#include <cstdio>

#include "tools/stamp/report/HtmlText.h"
#include "tools/stamp/report/ReportFigures.h"

namespace {

// Rows are drawn 100 units high; a bar of any damage is at least kLowestBar of
// them, so that one concealed block is as plain to see as a hundred.
constexpr uint32_t kRowHeight = 100;
constexpr uint32_t kLowestBar = 30;
constexpr uint32_t kAxisTicks = 4;  // spaces between the labels along the strip

// The viewBox is as wide as the tape has frames, so x is a frame number, and switching off the
// aspect ratio lets the row stretch to the page. The track comes before body because SVG paints in
// order and it has to lie behind. body is markup and is not escaped.
std::string Svg(const char* cssClass, size_t frames, const std::string& label, const std::string& body) {
    return "<svg class=\"" + std::string(cssClass) + "\" viewBox=\"0 0 " + std::to_string(frames) + " " +
           std::to_string(kRowHeight) + "\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"" +
           HtmlEscaped(label) + "\"><rect class=\"track\" x=\"0\" y=\"0\" width=\"" + std::to_string(frames) +
           "\" height=\"" + std::to_string(kRowHeight) + "\"/>" + body + "</svg>";
}

std::string Row(const std::string& label, const std::string& note, const std::string& content) {
    return "<div class=\"strip-row\"><div class=\"strip-label\">" + HtmlEscaped(label) +
           (note.empty() ? "" : "<small>" + HtmlEscaped(note) + "</small>") + "</div>" + content + "</div>\n";
}

// Both frames are included: 10 to 20 gives x 10 and width 11. SVG's y runs downward, so a bar of
// height 30 starts at y 70 to stand on the row's bottom edge. Needs first <= last and height <=
// kRowHeight.
std::string Rect(uint32_t first, uint32_t last, uint32_t height, const std::string& title) {
    return "<rect x=\"" + std::to_string(first) + "\" y=\"" + std::to_string(kRowHeight - height) + "\" width=\"" +
           std::to_string(last - first + 1) + "\" height=\"" + std::to_string(height) + "\"><title>" +
           HtmlEscaped(title) + "</title></rect>";
}

// "frames 10 to 20 (10:20:30:22 to 10:20:31:07)"
std::string FramesText(const TapeReport& tape, uint32_t first, uint32_t last) {
    std::string text = first == last ? "frame " + std::to_string(first)
                                     : "frames " + std::to_string(first) + " to " + std::to_string(last);
    const std::string from = TapeTimecodeText(FirstTimecode(tape, first, last), tape.pal);
    const std::string to = TapeTimecodeText(LastTimecode(tape, first, last), tape.pal);
    // A range whose first and last time codes read the same shows the code once, as a single frame
    // does.
    if (!from.empty()) text += " (" + (from == to ? from : from + " to " + to) + ")";
    return text;
}

// "up to 45 concealed blocks a frame" over several frames, what names the value.
std::string WorstText(uint32_t worst, bool several, const char* what) {
    return (several ? "up to " : "") + std::to_string(worst) + " " + what;
}

// One row of bars: runs of bins whose bars stand equally high are one bar,
// titled by the frames it covers and describe(worst value, covers several frames).
template <typename Value, typename Describe>
std::string Bars(const TapeReport& tape, const std::vector<StripBin>& bins, Value value, Describe describe) {
    // Bars are scaled to the worst value of their own row, so equal heights in two rows do not
    // mean equal damage.
    uint32_t most = 0;
    for (const StripBin& bin : bins) most = std::max(most, value(bin));
    // Also avoids dividing by zero below; RenderTapeStrip takes the empty result to mean that
    // there is nothing to show.
    if (most == 0) return std::string();
    std::string bars;
    for (size_t i = 0; i < bins.size();) {
        const uint32_t v = value(bins[i]);
        if (v == 0) {
            ++i;
            continue;
        }
        // With most at 45, a value of 45 gives 100, 10 gives 30 + 700 / 45 = 45, and 1 gives 31.
        // The product is taken in 64 bits so that a large count cannot overflow.
        const uint32_t height =
            kLowestBar + static_cast<uint32_t>(uint64_t{kRowHeight - kLowestBar} * v / most);
        uint32_t worst = v;
        size_t end = i + 1;
        for (; end < bins.size(); ++end) {
            const uint32_t next = value(bins[end]);
            // Must round as the height above does, or equal bars would not join. With most at
            // 1000, values 1 and 10 both give 30 and merge, with 10 in the title; 15 gives 31 and
            // starts a new bar. A zero bin always ends the run.
            if (next == 0 || kLowestBar + uint64_t{kRowHeight - kLowestBar} * next / most != height) break;
            worst = std::max(worst, next);
        }
        // One bin can already span several frames, so a single bin may also need the "up to"
        // wording.
        const bool several = end - i > 1 || bins[i].first != bins[i].last;
        bars += Rect(bins[i].first, bins[end - 1].last, height,
                     FramesText(tape, bins[i].first, bins[end - 1].last) + ": " + describe(worst, several));
        i = end;
    }
    return bars;
}

std::string Bands(const TapeReport& tape) {
    const size_t frames = tape.frames.size();
    std::string bands;
    for (size_t i = 0; i < tape.recordings.size(); ++i) {
        const ReportRecording& recording = tape.recordings[i];
        // Skips an inverted range or one that starts past the tape's end; a range that only runs
        // over the end is cut to the last frame below.
        if (recording.shot.first > recording.shot.last || recording.shot.first >= frames) continue;
        const uint32_t last = static_cast<uint32_t>(std::min<size_t>(recording.shot.last, frames - 1));
        const std::string number = std::to_string(i + 1);
        std::string title = "Recording " + number + ": " + FramesText(tape, recording.shot.first, last);
        if (recording.shot.dated) title += ", " + SpanText(recording.shot.firstTime, recording.shot.lastTime);
        // Colours alternate by position in the whole list, so that neighbours differ. Undated
        // recordings have their own colour but still take a turn in the count.
        const char* kind = !recording.shot.dated ? "band undated" : i % 2 == 0 ? "band" : "band other";
        bands += "<a href=\"#recording-" + number + "\"><g class=\"" + kind + "\">" +
                 Rect(recording.shot.first, last, kRowHeight, title) + "</g></a>";
    }
    return bands;
}

// Labels under the strip: frame number and time code at even spaces.
std::string Axis(const TapeReport& tape) {
    const size_t frames = tape.frames.size();
    std::string axis = "<div class=\"strip-axis\">";
    for (uint32_t tick = 0; tick <= kAxisTicks && frames > 0; ++tick) {
        const uint32_t frame = static_cast<uint32_t>((frames - 1) * tick / kAxisTicks);
        // On a short tape several ticks fall on one frame, and only the first is kept. Three
        // frames give 0, 0, 1, 1, 2, so ticks 0, 2 and 4 remain; a single frame keeps tick 0.
        if (tick > 0 && frame == (frames - 1) * (tick - 1) / kAxisTicks) continue;
        // Position in hundredths of a percent: frame 1 of 4 gives 10000 / 3 = 3333, printed as
        // 33.33%. Whole numbers keep a locale's decimal comma out of the CSS.
        const uint64_t hundredths = frames > 1 ? uint64_t{frame} * 10000 / (frames - 1) : 0;
        char left[32];
        std::snprintf(left, sizeof left, "%llu.%02llu%%", static_cast<unsigned long long>(hundredths / 100),
                      static_cast<unsigned long long>(hundredths % 100));
        // A phone's width has room for the labels at the ends and the middle.
        const char* edge = tick == 0 ? " first" : tick == kAxisTicks ? " last" : tick * 2 == kAxisTicks ? "" : " minor";
        const std::string timecode = TapeTimecodeText(tape.frames[frame].timecode, tape.pal);
        axis += std::string("<span class=\"tick") + edge + "\" style=\"left:" + left + "\">frame " +
                std::to_string(frame) + (timecode.empty() ? "" : "<br>" + timecode) + "</span>";
    }
    return axis + "</div>";
}

}  // namespace

std::vector<StripBin> BinFrames(const std::vector<ReportFrame>& frames, uint32_t bins) {
    const uint64_t count = frames.size();
    // Never more bins than frames, so that no bin is empty; without frames the loop does not run
    // and nothing is divided by zero.
    const uint64_t used = std::min<uint64_t>(bins, count);
    std::vector<StripBin> out(static_cast<size_t>(used));
    for (uint64_t b = 0; b < used; ++b) {
        StripBin& bin = out[static_cast<size_t>(b)];
        // Each bin ends just before the next begins, so no frame is missed or counted twice. Ten
        // frames in four bins give 0-1, 2-4, 5-6 and 7-9.
        bin.first = static_cast<uint32_t>(b * count / used);
        bin.last = static_cast<uint32_t>((b + 1) * count / used - 1);
        for (uint32_t frame = bin.first; frame <= bin.last; ++frame) {
            const ReportFrame& f = frames[frame];
            if (!f.read) {
                // Damage values of an unread frame are not used, though the bin still takes those
                // of its other frames.
                bin.unread = true;
                continue;
            }
            // The worst frame counts, not the sum, so a bar's height does not depend on how many
            // frames its bin covers.
            for (int head = 0; head < 2; ++head) bin.concealed[head] = std::max(bin.concealed[head], f.damage.concealed[head]);
            bin.audioErrorSamples = std::max(bin.audioErrorSamples, f.damage.audioErrorSamples);
        }
    }
    return out;
}

std::string RenderTapeStrip(const TapeReport& tape) {
    const size_t frames = tape.frames.size();
    // Returns early because a viewBox of zero width would draw nothing.
    if (frames == 0) return "<p class=\"strip-empty\">The tape holds no frames.</p>\n";
    const std::vector<StripBin> bins = BinFrames(tape.frames, kStripBins);
    std::string strip = "<figure class=\"strip\">\n";
    strip += Row("Recordings", "", Svg("bands", frames, "recordings along the tape", Bands(tape)));
    const char* const kHeads[] = {"head-a", "head-b"};
    const char* const kHeadLabels[] = {"Head A", "Head B"};
    const char* const kHeadNotes[] = {"even DIF sequences", "odd DIF sequences"};
    const auto blocks = [](uint32_t worst, bool several) { return WorstText(worst, several, "concealed blocks a frame"); };
    for (int head = 0; head < 2; ++head) {
        const auto concealed = [head](const StripBin& bin) { return bin.concealed[head]; };
        strip += Row(kHeadLabels[head], kHeadNotes[head],
                     Svg((std::string("damage ") + kHeads[head]).c_str(), frames,
                         std::string("concealed video blocks on ") + kHeadLabels[head],
                         Bars(tape, bins, concealed, blocks)));
    }
    // A tape without audio has no audio row at all, whereas the head rows appear even when they
    // hold no bars.
    if (tape.audio.sampleRate != 0) {
        const auto audio = [](const StripBin& bin) { return bin.audioErrorSamples; };
        const auto samples = [](uint32_t worst, bool several) { return WorstText(worst, several, "error samples a frame"); };
        strip += Row("Audio", "error samples",
                     Svg("damage audio", frames, "audio error samples", Bars(tape, bins, audio, samples)));
    }
    // As a value of 0 or 1 it makes every bar full height, and neighbouring unread bins join into
    // one.
    const auto unread = [](const StripBin& bin) { return bin.unread ? 1u : 0u; };
    // The bin records only that some frame in it was unread, not how many, hence "some" when the
    // bar covers several.
    const auto notRead = [](uint32_t, bool several) { return std::string(several ? "some not read" : "not read"); };
    const std::string unreadBars = Bars(tape, bins, unread, notRead);
    if (!unreadBars.empty()) {
        strip += Row("Not read", "", Svg("damage unread", frames, "frames that could not be read", unreadBars));
    }
    strip += Row("", "", Axis(tape));
    return strip + "</figure>\n";
}
