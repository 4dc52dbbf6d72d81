/*
 * Writes a tape's page from top to bottom: facts about the whole tape, the strip, then a card for
 * each recording. RenderTapeReport appends the parts to one string between PageStart and PageEnd,
 * and the helpers return finished markup that is inserted without further escaping. Text is
 * therefore escaped where it is turned into markup. The strip and the cards are tied together by
 * the recording's number, which serves as link target and heading.
 */
#include "tools/stamp/report/TapeReport.h"

#include <algorithm>

#include "tools/stamp/report/HtmlText.h"
#include "tools/stamp/report/ReportFigures.h"
#include "tools/stamp/report/ReportStyle.h"
#include "tools/stamp/report/TapeStrip.h"

namespace {

// html goes in as it is, so the caller escapes any text from the tape first; name is a literal
// from this code.
std::string Fact(const char* name, const std::string& html) {
    return std::string("<dt>") + name + "</dt><dd>" + html + "</dd>\n";
}

const char* StartText(RecordingStart start) {
    switch (start) {
    case RecordingStart::kTapeStart: return "starts the tape";
    case RecordingStart::kClockJump: return "the recording clock jumps";
    case RecordingStart::kNoDate: return "no recording date";
    case RecordingStart::kStartMark: return "the camera's start mark";
    }
    // Reached only by a value outside the enumeration; the fact then has an empty description.
    return "";
}

std::string Picture(const ReportPicture& picture, const std::string& what, const TapeReport& tape) {
    const std::string uri = PictureDataUri(picture.bytes);
    // No bytes means no figure at all. That covers an unreadable frame as well as a middle picture
    // that was not drawn because it is the same frame as the first.
    if (uri.empty()) return std::string();
    const std::string timecode =
        picture.frame < tape.frames.size() ? TapeTimecodeText(tape.frames[picture.frame].timecode, tape.pal) : "";
    const std::string caption = what + ", frame " + std::to_string(picture.frame) + (timecode.empty() ? "" : ", " + timecode);
    return "<figure><img src=\"" + uri + "\" alt=\"" + HtmlEscaped(caption) + "\"><figcaption>" + HtmlEscaped(caption) +
           "</figcaption></figure>";
}

// The settings at the recording's start and each change after it, with the
// frame, its place in the recording and its time code.
std::string CameraHtml(const TapeReport& tape, const ReportRecording& recording) {
    if (recording.camera.empty()) return "not recorded";
    std::string html = HtmlEscaped(CameraSettingsText(recording.camera.front().camera));
    // The first settings may come from a later frame when the opening frames carry no camera
    // packs. With a recording from frame 500 and first settings at 512, the note says "from frame
    // 512".
    if (recording.camera.front().frame != recording.shot.first) {
        html += " <span class=\"note\">(from frame " + std::to_string(recording.camera.front().frame) + ")</span>";
    }
    if (recording.camera.size() == 1) return html;
    html += "<ul class=\"changes\">";
    // Starts at 1, because entry 0 is already shown as the settings at the start.
    for (size_t i = 1; i < recording.camera.size(); ++i) {
        const CameraChange& change = recording.camera[i];
        // The offset is unsigned, so a change before the recording's start counts as 0 instead of
        // wrapping. A change at frame 750 in a recording from 500 is 250 frames in, which is 10
        // seconds at 25 frames a second.
        const uint32_t into = change.frame >= recording.shot.first ? change.frame - recording.shot.first : 0;
        std::string where = "frame " + std::to_string(change.frame) + ", +" +
                            FramesDuration(into, tape.rateNumerator, tape.rateDenominator);
        if (change.frame < tape.frames.size()) {
            const std::string timecode = TapeTimecodeText(tape.frames[change.frame].timecode, tape.pal);
            if (!timecode.empty()) where += ", " + timecode;
        }
        html += "<li>" + HtmlEscaped(where) + ": " + HtmlEscaped(CameraSettingsText(change.camera)) + "</li>";
    }
    return html + "</ul>";
}

// index must be below the number of recordings. The id counts from 1, as do the links that the
// strip's bands carry; both have to change together.
std::string RecordingCard(const TapeReport& tape, size_t index) {
    const ReportRecording& recording = tape.recordings[index];
    const std::string number = std::to_string(index + 1);
    std::string card = "<article class=\"recording\" id=\"recording-" + number + "\">\n";
    const std::string pictures = Picture(recording.firstPicture, "First frame", tape) +
                                 Picture(recording.middlePicture, "Middle frame", tape);
    card += "<div class=\"pictures\">" + (pictures.empty() ? "<p class=\"note\">No picture.</p>" : pictures) + "</div>\n";
    card += "<div>\n<h3>Recording " + number + "</h3>\n<dl class=\"facts\">\n";
    card += Fact("Recorded", recording.shot.dated ? HtmlEscaped(SpanText(recording.shot.firstTime, recording.shot.lastTime))
                                             : std::string("no recording date"));
    // Both ends are included: 500 to 749 is 250 frames. A last frame before the first counts as
    // none instead of wrapping.
    const uint32_t frames = recording.shot.last >= recording.shot.first ? recording.shot.last - recording.shot.first + 1 : 0;
    card += Fact("Duration", HtmlEscaped(FramesDuration(frames, tape.rateNumerator, tape.rateDenominator)) + " (" +
                                 CountText(frames, "frame", "frames") + ")");
    card += Fact("Frames", std::to_string(recording.shot.first) + " to " + std::to_string(recording.shot.last));
    // These are looked up within the recording's range and not read straight from its end frames,
    // which may lack a time code.
    const std::string from = TapeTimecodeText(FirstTimecode(tape, recording.shot.first, recording.shot.last), tape.pal);
    const std::string to = TapeTimecodeText(LastTimecode(tape, recording.shot.first, recording.shot.last), tape.pal);
    card += Fact("Time code", from.empty() ? std::string("none on the tape") : from + " to " + to);
    card += Fact("Starts", StartText(recording.start));
    card += Fact("Camera", CameraHtml(tape, recording));
    const DamageCount damage = CountDamage(tape, recording.shot.first, recording.shot.last);
    card += Fact("Damage", DamageHtml(damage));
    return card + "</dl>\n</div>\n</article>\n";
}

}  // namespace


// An empty name gives a general document title, while the heading below is left empty.
std::string RenderTapeReport(const TapeReport& tape) {
    std::string page = PageStart(tape.name.empty() ? "Tape report" : tape.name + " - tape report");
    page += "<header>\n<h1>" + HtmlEscaped(tape.name) + "</h1>\n<dl class=\"facts\">\n";
    const uint64_t frames = tape.frames.size();
    page += Fact("Length", HtmlEscaped(FramesDuration(frames, tape.rateNumerator, tape.rateDenominator)) + " (" +
                               CountText(frames, "frame", "frames") + ")");
    page += Fact("Format", HtmlEscaped(TapeFormatText(tape)));
    const RecordedSpan span = TapeRecordedSpan(tape);
    page += Fact("Recorded", span.dated ? HtmlEscaped(SpanText(span.first, span.last)) : std::string("no recording date"));
    page += Fact("Recordings", std::to_string(tape.recordings.size()));
    // The last frame is inclusive, hence frames - 1, with 0 standing in on an empty tape to avoid
    // wrapping below zero.
    const DamageCount damage = CountDamage(tape, 0, frames == 0 ? 0 : static_cast<uint32_t>(frames - 1));
    page += Fact("Damage", DamageHtml(damage));
    page += "</dl>\n</header>\n";
    page += "<section>\n<h2>Along the tape</h2>\n" + RenderTapeStrip(tape) +
            "<p class=\"note\">Each band is a recording (it leads to its card below). Bars under it mark frames "
            "whose video blocks the deck concealed, per head, and audio error samples; the higher the bar, the "
            "worse the worst frame there. Point at a band or bar for its frames and time codes.</p>\n</section>\n";
    page += "<section>\n<h2>Recordings</h2>\n<div class=\"recordings\">\n";
    for (size_t i = 0; i < tape.recordings.size(); ++i) page += RecordingCard(tape, i);
    if (tape.recordings.empty()) page += "<p>No recordings were found on the tape.</p>\n";
    page += "</div>\n</section>\n";
    return page + PageEnd();
}
