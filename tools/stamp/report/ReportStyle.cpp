/*
 * Supplies the shell that the report pages are written into, and the markup for a damage figure. A
 * page is the result of PageStart, then the caller's body markup, then PageEnd, which closes the
 * body and html elements that PageStart left open. The functions share no state but the constant
 * style sheet. Its class names are an agreement with the code that writes the body, such as the
 * strip's bands and ticks, the recording cards and the index table: a name changed on one side
 * alone loses its styling without any error.
 */
#include "tools/stamp/report/ReportStyle.h"

#include "tools/stamp/report/HtmlText.h"

namespace {

// System fonts only; sizes in em and percent so that the page follows the
// reader's settings and the width of a phone; print keeps the colours of the
// strip and does not split a recording across pages.
const char kStyle[] = R"css(
:root { color-scheme: light; --ink: #1b1f24; --muted: #5b636e; --line: #d5dae0; --paper: #fff; --soft: #f3f5f7;
  --band: #2f6db5; --band-other: #5a9be0; --undated: #9aa3ad; --head-a: #c62828; --head-b: #e07b00;
  --audio: #7b3fb5; --unread: #222; }
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0 auto; max-width: 72em; padding: 1em; font: 100%/1.45 system-ui, -apple-system, "Segoe UI", Roboto,
  "Liberation Sans", Arial, sans-serif; color: var(--ink); background: var(--paper); overflow-wrap: break-word; }
h1 { font-size: 1.6em; margin: 0 0 .4em; line-height: 1.2; }
h2 { font-size: 1.25em; margin: 1.4em 0 .5em; border-bottom: 1px solid var(--line); padding-bottom: .2em; }
h3 { font-size: 1.1em; margin: 0 0 .4em; }
.facts { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: .2em 1em; margin: 0; }
.facts dt { color: var(--muted); }
.facts dd { margin: 0; }
.strip { margin: 0; }
.strip-row { display: grid; grid-template-columns: 7.5em minmax(0, 1fr); align-items: center; gap: .6em; margin: .25em 0; }
.strip-label { font-size: .85em; line-height: 1.15; }
.strip-label small { display: block; color: var(--muted); }
.strip svg { display: block; width: 100%; height: 1.6em; }
.strip svg.bands { height: 2.2em; }
.strip .track { fill: var(--soft); }
.strip .band rect { fill: var(--band); }
.strip .band.other rect { fill: var(--band-other); }
.strip .band.undated rect { fill: var(--undated); }
.strip a:hover rect, .strip a:focus rect { fill: var(--ink); }
.strip .damage rect:not(.track) { stroke-width: 1.5px; vector-effect: non-scaling-stroke; }
.strip .head-a rect:not(.track) { fill: var(--head-a); stroke: var(--head-a); }
.strip .head-b rect:not(.track) { fill: var(--head-b); stroke: var(--head-b); }
.strip .audio rect:not(.track) { fill: var(--audio); stroke: var(--audio); }
.strip .unread rect:not(.track) { fill: var(--unread); stroke: var(--unread); }
.strip-axis { position: relative; height: 2.6em; font-size: .75em; color: var(--muted); border-top: 1px solid var(--line); }
.strip-axis .tick { position: absolute; top: .2em; transform: translateX(-50%); white-space: nowrap; text-align: center; }
.strip-axis .tick.first { transform: none; text-align: left; }
.strip-axis .tick.last { transform: translateX(-100%); text-align: right; }
.strip figcaption { font-size: .85em; color: var(--muted); margin-top: .3em; }
.recordings { display: grid; gap: 1em; }
.recording { display: grid; grid-template-columns: minmax(0, 2fr) minmax(0, 3fr); gap: 1em; padding: 1em;
  border: 1px solid var(--line); border-radius: .4em; break-inside: avoid; page-break-inside: avoid; }
.recording:target { outline: 3px solid var(--band); }
.pictures { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: .5em; margin: 0; }
.pictures figure { margin: 0; }
.pictures img { display: block; width: 100%; height: auto; background: var(--soft); }
.pictures figcaption, .note { font-size: .8em; color: var(--muted); }
.damaged { color: var(--head-a); }
.changes { margin: .3em 0 0; padding-left: 1.2em; }
.tapes { width: 100%; border-collapse: collapse; }
.tapes th, .tapes td { text-align: left; vertical-align: top; padding: .4em .5em; border-bottom: 1px solid var(--line); }
.tapes td:first-child { width: 8.5em; }
.tapes img { display: block; width: 7.5em; max-width: 100%; height: auto; }
footer { margin-top: 2em; font-size: .8em; color: var(--muted); }
@media (max-width: 40em) {
  body { padding: .6em; }
  .recording { grid-template-columns: minmax(0, 1fr); }
  .strip-row { grid-template-columns: 5.8em minmax(0, 1fr); gap: .4em; }
  .strip-axis .tick.minor { display: none; }
  .strip-label small { display: none; }
  .tapes thead { display: none; }
  .tapes, .tapes tbody, .tapes tr, .tapes td { display: block; width: 100%; }
  .tapes tr { border-bottom: 1px solid var(--line); padding: .4em 0; }
  .tapes td { border: 0; padding: .1em 0; }
  .tapes td[data-label]::before { content: attr(data-label) ": "; color: var(--muted); }
}
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  a { color: inherit; text-decoration: none; }
  .recording { border-color: #999; }
  h2 { break-after: avoid; page-break-after: avoid; }
}
)css";

}  // namespace

// The title is escaped here and must arrive as plain text; a caller that escaped it first would
// have it escaped twice. The style sheet goes in unescaped, as a style element needs, so it must
// not contain that element's closing tag.
std::string PageStart(const std::string& title) {
    // The policy starts from nothing allowed and opens two exceptions. Images may come from data
    // URIs, which is how the pages embed their pictures, and inline styles are needed both for the
    // style element and for the left positions that the strip's axis writes into style attributes.
    // A script, a web font or a linked image added to a page would be refused by the browser until
    // this line allows it.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
           "style-src 'unsafe-inline'\">\n<title>" +
           HtmlEscaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

// Must come last, after the caller has closed its own sections and tables, since the footer is
// placed directly in the body. The text is fixed, so nothing needs escaping.
std::string PageEnd() {
    return "<footer>Made by kronex-stamp from the tape's own recording, time code and damage data.</footer>\n"
           "</body>\n</html>\n";
}

// Returns markup, so callers insert it as it is; escaping it again would show the span tag as
// text.
std::string DamageHtml(const DamageCount& damage) {
    // An undamaged count returns the bare word without the span, which leaves it in the normal
    // text colour; the damaged class takes the same red as the bars of head A.
    if (!damage.Any()) return "none";
    return "<span class=\"damaged\">" + HtmlEscaped(DamageText(damage)) + "</span>";
}
