/*
 * Builds the index page in two stages. IndexEntryOf reduces a full tape report to the few values
 * its row shows, after which the report itself is no longer needed; RenderTapeIndex then writes
 * one table row for each entry, in the order given.
 */
#include "tools/stamp/report/TapeIndex.h"

#include "tools/stamp/report/HtmlText.h"
#include "tools/stamp/report/ReportStyle.h"

TapeIndexEntry IndexEntryOf(const TapeReport& tape, const std::string& page) {
    TapeIndexEntry entry;
    entry.name = tape.name;
    entry.page = page;
    entry.frames = tape.frames.size();
    entry.length = FramesDuration(entry.frames, tape.rateNumerator, tape.rateDenominator);
    entry.format = TapeFormatText(tape);
    entry.span = TapeRecordedSpan(tape);
    entry.recordings = tape.recordings.size();
    // CountDamage takes an inclusive last frame, so 1000 frames ask for 0 to 999; an empty tape
    // passes 0, because 0 - 1 would wrap.
    entry.damage = CountDamage(tape, 0, entry.frames == 0 ? 0 : static_cast<uint32_t>(entry.frames - 1));
    if (!tape.recordings.empty()) entry.picture = tape.recordings.front().firstPicture.bytes;
    return entry;
}

std::string RenderTapeIndex(const std::string& title, const std::vector<TapeIndexEntry>& tapes) {
    std::string page = PageStart(title.empty() ? "Tapes" : title + " - tapes");
    page += "<h1>" + HtmlEscaped(title.empty() ? std::string("Tapes") : title) + "</h1>\n";
    page += "<p>" + CountText(tapes.size(), "tape", "tapes") + "</p>\n";
    page += "<table class=\"tapes\">\n<thead><tr><th>Picture</th><th>Tape</th><th>Length</th><th>Recorded</th>"
            "<th>Recordings</th><th>Damage</th></tr></thead>\n<tbody>\n";
    for (const TapeIndexEntry& tape : tapes) {
        // Escaped first as a URL path and then as HTML, because the value is a URL that sits
        // inside an attribute.
        const std::string link = "<a href=\"" + HtmlEscaped(UrlPathEscaped(tape.page)) + "\">";
        const std::string uri = PictureDataUri(tape.picture);
        // Without a picture the cell stays empty, and the link on the name still leads to the
        // page.
        page += "<tr><td>" + (uri.empty() ? std::string() : link + "<img src=\"" + uri + "\" alt=\"" +
                                                                  HtmlEscaped(tape.name) + "\"></a>") + "</td>";
        page += "<td>" + link + HtmlEscaped(tape.name) + "</a><br><span class=\"note\">" + HtmlEscaped(tape.format) +
                "</span></td>";
        // The narrow layout hides the table head and prints data-label before the value, so these
        // labels should match the column titles.
        page += "<td data-label=\"Length\">" + HtmlEscaped(tape.length) + "<br><span class=\"note\">" + CountText(tape.frames, "frame", "frames") +
                "</span></td>";
        page += "<td data-label=\"Recorded\">" + (tape.span.dated ? HtmlEscaped(SpanText(tape.span.first, tape.span.last))
                                          : std::string("no recording date")) + "</td>";
        page += "<td data-label=\"Recordings\">" + std::to_string(tape.recordings) + "</td>";
        page += "<td data-label=\"Damage\">" + DamageHtml(tape.damage) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    return page + PageEnd();
}
