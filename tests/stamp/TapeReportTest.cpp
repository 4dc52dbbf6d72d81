/*
 * Builds sample tape descriptions, renders them to HTML and checks the resulting strings by plain
 * text search, without an HTML parser. The helpers cut one recording's card or one SVG row out of
 * the page and turn its bars back into sets of frame numbers, so a test can compare them with the
 * frames the sample marks. Attribute order and exact spacing in the markup therefore matter to
 * these tests. Other tests call the binning, picture, camera and figure functions directly with
 * tables of cases. The tests share only constants and helpers, so they can run in any order.
 */
#include "tools/stamp/report/TapeReport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/SampleTapeReport.h"
#include "tools/stamp/report/HtmlText.h"
#include "tools/stamp/report/ReportFigures.h"
#include "tools/stamp/report/TapeIndex.h"
#include "tools/stamp/report/TapeStrip.h"

namespace {

// Short enough that the strip draws one bin per frame.
constexpr uint32_t kTapeFrames = 900;
// The literal holds the eight-byte PNG signature and three more bytes. It is enough for a picture
// to be accepted, since the tests never decode an image.
const char kPng[] = "\x89PNG\r\n\x1A\nfoo";
const char kJpeg[] = "\xFF\xD8\xFF\xE0jpeg";

// sizeof counts the terminating zero of each array, so one is subtracted to keep it out of the
// picture bytes.
std::vector<std::string> Pictures() { return {std::string(kPng, sizeof kPng - 1), std::string(kJpeg, sizeof kJpeg - 1)}; }

// The text from `open` to the next `close` after it; empty when either is missing.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    // Both markers are part of the result. The search for `close` starts behind `open`, so a match
    // inside the opening marker itself does not end the text early.
    const size_t start = text.find(open);
    if (start == std::string::npos) return std::string();
    const size_t end = text.find(close, start + open.size());
    return end == std::string::npos ? std::string() : text.substr(start, end + close.size() - start);
}

std::string Card(const std::string& page, int number) {
    // The closing quote belongs to the pattern, so number 1 cannot match recording-10. The id=
    // part keeps links to "#recording-1" from matching. A page without that card gives an empty
    // string.
    return Between(page, "id=\"recording-" + std::to_string(number) + "\"", "</article>");
}

std::string StripRow(const std::string& page, const char* cssClass) {
    // The whole class attribute has to match and has to come first in the tag. A missing row gives
    // an empty string, which CoveredFrames turns into an empty set.
    return Between(page, std::string("<svg class=\"") + cssClass + "\"", "</svg>");
}

// The frames that the bars of one SVG row cover (its background track left out).
std::set<uint32_t> CoveredFrames(const std::string& svg) {
    std::set<uint32_t> frames;
    // Only rects whose first attribute is x count as bars; that is how the background track drops
    // out. The 9 below is the length of the searched text, and stoul stops at the closing quote.
    for (size_t at = svg.find("<rect x=\""); at != std::string::npos; at = svg.find("<rect x=\"", at + 1)) {
        const uint32_t x = static_cast<uint32_t>(std::stoul(svg.substr(at + 9)));
        // A bar must have a width after its x. With x 270 and width 360 it covers frames 270 to
        // 629. One unit equals one frame only while the tape is short enough for a bin per frame.
        const size_t width = svg.find("width=\"", at);
        const uint32_t w = static_cast<uint32_t>(std::stoul(svg.substr(width + 7)));
        for (uint32_t frame = x; frame < x + w; ++frame) frames.insert(frame);
    }
    return frames;
}

// Both ends are included: Frames(0, 899) holds 900 frames. A first above last gives an empty set.
std::set<uint32_t> Frames(uint32_t first, uint32_t last) {
    std::set<uint32_t> frames;
    for (uint32_t frame = first; frame <= last; ++frame) frames.insert(frame);
    return frames;
}

// Every value of an attribute in the page.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& name) {
    std::vector<std::string> values;
    // The leading space keeps a longer name that ends the same way from matching, and the =" after
    // the name keeps "src" from matching "srcset". Values come back as written in the page, still
    // escaped.
    const std::string open = " " + name + "=\"";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const size_t start = at + open.size();
        values.push_back(page.substr(start, page.find('"', start) - start));
    }
    return values;
}

TEST(TapeReportTest, HoldsEachRecordingWithItsTimesFramesAndTimeCodes) {
    const std::string page = RenderTapeReport(SampleTapeReport(kTapeFrames, "Tape 4", Pictures()));
    // The rows follow on from one another at 25 frames/s. Recording 1 has 270 frames, so 10.80 s;
    // its last time code is 269 frames, or 10 s and 19 frames, after 10:20:30:12, which is
    // 10:20:41:06. Recording 2 starts one frame later.
    struct {
        int number;
        const char* recorded;
        const char* duration;
        const char* frames;
        const char* timecode;
        const char* starts;
    } const cases[] = {
        {1, "2002-05-07 09:03:07 to 09:03:17", "0:00:10.80 (270 frames)", "0 to 269", "10:20:30:12 to 10:20:41:06",
         "starts the tape"},
        {2, "2002-05-07 14:20:00 to 14:20:14", "0:00:14.40 (360 frames)", "270 to 629", "10:20:41:07 to 10:20:55:16",
         "the recording clock jumps"},
        {3, "2002-05-08 10:00:00 to 10:00:10", "0:00:10.80 (270 frames)", "630 to 899", "10:20:55:17 to 10:21:06:11",
         "the recording clock jumps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string card = Card(page, c.number);
        // Stops here when the card is missing, as the searches below would all fail for that one
        // reason.
        ASSERT_FALSE(card.empty());
        EXPECT_NE(card.find(std::string("<dt>Recorded</dt><dd>") + c.recorded + "</dd>"), std::string::npos);
        EXPECT_NE(card.find(std::string("<dt>Duration</dt><dd>") + c.duration + "</dd>"), std::string::npos);
        EXPECT_NE(card.find(std::string("<dt>Frames</dt><dd>") + c.frames + "</dd>"), std::string::npos);
        EXPECT_NE(card.find(std::string("<dt>Time code</dt><dd>") + c.timecode + "</dd>"), std::string::npos);
        EXPECT_NE(card.find(std::string("<dt>Starts</dt><dd>") + c.starts + "</dd>"), std::string::npos);
        EXPECT_EQ(AttributeValues(card, "src").size(), 2u);
    }
    EXPECT_TRUE(Card(page, 4).empty());
    // The end of a range carries its date only when the day differs from the start: the tape as a
    // whole spans two days, while each recording above stays within one.
    EXPECT_NE(page.find("<dt>Recorded</dt><dd>2002-05-07 09:03:07 to 2002-05-08 10:00:10</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Length</dt><dd>0:00:36.00 (900 frames)</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Format</dt><dd>PAL (625/50), 25 frames/s; audio 48 kHz, 16 bit, 2 channels</dd>"),
              std::string::npos);
}

TEST(TapeReportTest, StripMarksTheDamagedFramesOnTheirOwnHead) {
    // The layout must be asked for with the same frame count as the report, or the expected frames
    // would not match the rendered ones.
    const SampleTapeLayout layout = SampleLayout(kTapeFrames);
    const std::string page = RenderTapeReport(SampleTapeReport(kTapeFrames, "Tape 4", Pictures()));
    EXPECT_EQ(CoveredFrames(StripRow(page, "damage head-a")), Frames(layout.damagedFirst, layout.damagedLast));
    EXPECT_TRUE(CoveredFrames(StripRow(page, "damage head-b")).empty());
    EXPECT_EQ(CoveredFrames(StripRow(page, "damage audio")), Frames(layout.audioFirst, layout.audioLast));
    // A row with nothing to show is left out altogether here. Comparing the text checks that; an
    // empty CoveredFrames result, as for head B, would not tell a missing row from one without
    // bars.
    EXPECT_EQ(StripRow(page, "damage unread"), "");
    // The bands cover the tape, one per recording, each leading to its card.
    EXPECT_EQ(CoveredFrames(StripRow(page, "bands")), Frames(0, kTapeFrames - 1));
    EXPECT_NE(StripRow(page, "bands").find("<a href=\"#recording-3\">"), std::string::npos);
    // A bar's title names its frame and the frame's time code: 450 is 10:20:48:12.
    EXPECT_NE(StripRow(page, "damage head-a").find("<title>frame 450 (10:20:48:12): "), std::string::npos);
    // The damage of the recording that holds it, on one head only.
    EXPECT_NE(Card(page, 2).find("18 frames with concealed video blocks (head A: 18 frames, "), std::string::npos);
    EXPECT_NE(Card(page, 2).find("head B: none)"), std::string::npos);
    EXPECT_NE(Card(page, 1).find("<dt>Damage</dt><dd>none</dd>"), std::string::npos);
    EXPECT_NE(Card(page, 3).find("3 frames with audio errors (144 samples)"), std::string::npos);
}

TEST(TapeReportTest, BinsKeepTheWorstFrameOfEach) {
    // The cases cover no frames, fewer frames than bins (one bin per frame), more frames than
    // bins, and 7 frames over 3 bins, which cannot be split evenly.
    struct {
        uint32_t frames;
        uint32_t bins;
        uint32_t usedBins;
    } const cases[] = {{0, kStripBins, 0}, {5, kStripBins, 5}, {2500, kStripBins, kStripBins},
                       {270000, kStripBins, kStripBins}, {7, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<ReportFrame> frames(c.frames);
        // Two damaged frames side by side on head B, the worse one second, and an
        // unread frame at the end.
        const uint32_t damaged = c.frames / 2;
        // Guards the indexes: with no frames, c.frames - 1 would wrap around. With 5 frames the
        // damage lands on 2 and 3 and the unread frame is 4. Where both damaged frames share a
        // bin, 9 is expected, neither the first value 3 nor the sum 12.
        if (c.frames > 2) {
            frames[damaged].damage.concealed[1] = 3;
            frames[damaged + 1].damage.concealed[1] = 9;
            frames[c.frames - 1].read = false;
        }
        const std::vector<StripBin> bins = BinFrames(frames, c.bins);
        ASSERT_EQ(bins.size(), c.usedBins);
        // Each bin must start right after the one before and hold at least one frame. Together
        // with the final check that next equals the frame count, this proves that the bins cover
        // the tape without gaps or overlaps.
        uint32_t next = 0;
        for (const StripBin& bin : bins) {
            ASSERT_EQ(bin.first, next);
            ASSERT_GE(bin.last, bin.first);
            next = bin.last + 1;
            EXPECT_EQ(bin.concealed[0], 0u);
            uint32_t worst = 0;
            for (uint32_t frame = bin.first; frame <= bin.last; ++frame) {
                worst = std::max(worst, frames[frame].damage.concealed[1]);
            }
            EXPECT_EQ(bin.concealed[1], worst);
            // The last frame is the only unread one, so just the bin that ends there may carry the
            // mark, however many read frames it also holds.
            EXPECT_EQ(bin.unread, c.frames > 2 && bin.last == c.frames - 1);
        }
        EXPECT_EQ(next, c.frames);
    }
}

TEST(TapeReportTest, ReferencesNothingOutsideTheFile) {
    const TapeReport tape = SampleTapeReport(kTapeFrames, "Tape 4", Pictures());
    const std::string page = RenderTapeReport(tape);
    const std::string index = RenderTapeIndex("Shelf", {IndexEntryOf(tape, "Tape 4.html")});
    for (const std::string* html : {&page, &index}) {
        // "://" catches absolute addresses of any scheme, so even a namespace declaration on the
        // inline SVG would fail; HTML does not need one. Base64 has no colon, so picture data
        // cannot set it off.
        for (const char* outside : {"://", "<script", "<link", "<iframe", "<object", "<embed", "url(", "@import",
                                    "xlink:href", "srcset"}) {
            SCOPED_TRACE(outside);
            EXPECT_EQ(html->find(outside), std::string::npos);
        }
        for (const std::string& src : AttributeValues(*html, "src")) EXPECT_EQ(src.compare(0, 11, "data:image/"), 0);
    }
    // Three recordings with two pictures each. The index shows one picture for the tape and links
    // twice to its page, with the space in the file name percent-encoded.
    EXPECT_EQ(AttributeValues(page, "src").size(), 6u);
    for (const std::string& href : AttributeValues(page, "href")) EXPECT_EQ(href.compare(0, 11, "#recording-"), 0);
    EXPECT_EQ(AttributeValues(index, "href"), std::vector<std::string>(2, "Tape%204.html"));
    EXPECT_EQ(AttributeValues(index, "src").size(), 1u);
}

TEST(TapeReportTest, HostileNamesStayText) {
    // Markup characters become entities, and in the last case the line break and the control
    // character each become a space.
    struct {
        const char* name;
        const char* shown;
    } const cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"Tom's & Jerry's", "Tom&#39;s &amp; Jerry&#39;s"},
        {"</title></style><svg onload=alert(1)>", "&lt;/title&gt;&lt;/style&gt;&lt;svg onload=alert(1)&gt;"},
        {"line\nbreak\x01", "line break "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TapeReport tape = SampleTapeReport(kTapeFrames, c.name, Pictures());
        const std::string page = RenderTapeReport(tape);
        // The name serves as index title, tape name and file name at once, so both HTML escaping
        // and URL escaping are exercised.
        const std::string index = RenderTapeIndex(c.name, {IndexEntryOf(tape, std::string(c.name) + ".html")});
        EXPECT_NE(page.find(std::string("<h1>") + c.shown + "</h1>"), std::string::npos);
        EXPECT_NE(index.find(std::string("<h1>") + c.shown + "</h1>"), std::string::npos);
        for (const std::string* html : {&page, &index}) {
            EXPECT_EQ(html->find("<script"), std::string::npos);
            EXPECT_EQ(html->find("<img src=x"), std::string::npos);
            EXPECT_EQ(html->find("<svg onload"), std::string::npos);
            EXPECT_EQ(html->find("</title></style>"), std::string::npos);
        }
        // Links may hold only unreserved URL characters and percent signs, so no quote or angle
        // bracket from a name can end the attribute.
        for (const std::string& href : AttributeValues(index, "href")) {
            EXPECT_EQ(href.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(UrlPathEscaped("a#b?c/d e%.html"), "a%23b%3Fc%2Fd%20e%25.html");
    // The explicit length 3 is needed because a string built from the bare literal would stop at
    // the zero byte. Escaping has to carry on past that byte.
    EXPECT_EQ(UrlPathEscaped(std::string("x\0y", 3)), "x%00y");
}

TEST(TapeReportTest, PicturesGoInOnlyAsJpegOrPngDataUris) {
    // The PNG cases of 8, 9, 10 and 11 bytes go through the base64 endings: one padding sign,
    // none, two, then one again. Other formats, a cut-off PNG signature and empty input give an
    // empty string.
    struct {
        std::string bytes;
        const char* uri;
    } const cases[] = {
        {std::string("\x89PNG\r\n\x1A\n"), "data:image/png;base64,iVBORw0KGgo="},
        {std::string("\x89PNG\r\n\x1A\nf"), "data:image/png;base64,iVBORw0KGgpm"},
        {std::string("\x89PNG\r\n\x1A\nfo"), "data:image/png;base64,iVBORw0KGgpmbw=="},
        {std::string("\x89PNG\r\n\x1A\nfoo"), "data:image/png;base64,iVBORw0KGgpmb28="},
        {std::string("\xFF\xD8\xFF"), "data:image/jpeg;base64,/9j/"},
        {std::string("GIF89a"), ""},
        {std::string("<svg onload=alert(1)>"), ""},
        {std::string("\x89PNG"), ""},
        {std::string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(PictureDataUri(c.bytes), c.uri);
    }
    // A recording whose pictures are no JPEG or PNG shows none.
    const std::string page = RenderTapeReport(SampleTapeReport(kTapeFrames, "Tape 4", {"<svg onload=alert(1)>"}));
    EXPECT_TRUE(AttributeValues(page, "src").empty());
    EXPECT_NE(Card(page, 1).find("No picture."), std::string::npos);
}

// The f-number is passed in tenths, so 18 prints as F1.8. The other settings keep their defaults,
// which print nothing.
DvCameraSettings Camera(int32_t fnumberTenths, int32_t shutter) {
    DvCameraSettings camera;
    camera.iris = DvIris::FNumber;
    camera.fnumberTenths = fnumberTenths;
    camera.shutterDenominator = shutter;
    return camera;
}

TEST(TapeReportTest, CameraSettingsChangeWhereTheyShowDifferently) {
    EXPECT_EQ(CameraSettingsText(DvCameraSettings()), "");
    EXPECT_EQ(CameraSettingsText(Camera(18, 100)), "F1.8 1/100");
    // Frames 2 (no camera packs) and 3 (the same settings again) change nothing.
    const DvCameraSettings frames[] = {Camera(18, 100), Camera(18, 100), DvCameraSettings(), Camera(18, 100),
                                       Camera(40, 100), Camera(40, 100), Camera(18, 100)};
    ReportRecording recording;
    // Numbering from 100 shows that the frame passed in is stored, not a running index. Changes
    // are expected at 100 (first settings), 104 (F4.0) and 106 (back to F1.8). Frame 103 must be
    // compared with the settings before the gap, not with the empty ones at 102.
    for (uint32_t frame = 0; frame < 7; ++frame) NoteCameraSettings(frame + 100, frames[frame], &recording);
    ASSERT_EQ(recording.camera.size(), 3u);
    EXPECT_EQ(recording.camera[0].frame, 100u);
    EXPECT_EQ(recording.camera[1].frame, 104u);
    EXPECT_EQ(recording.camera[2].frame, 106u);

    const std::string page = RenderTapeReport(SampleTapeReport(kTapeFrames, "Tape 4", Pictures()));
    // Recording 2 starts at frame 270, so the change at frame 360 comes 90 frames in, which is
    // 3.60 s at 25 frames/s. The time code counts from the start of the tape: 360 frames after
    // 10:20:30:12 is 10:20:44:22.
    EXPECT_NE(Card(page, 2).find("<dt>Camera</dt><dd>F1.8 1/100 AE auto WB auto AF IS on<ul class=\"changes\">"
                                 "<li>frame 360, +0:00:03.60, 10:20:44:22: F4.0 1/250 AE auto WB daylight MF 2.5m "
                                 "IS on</li></ul>"),
              std::string::npos);
    EXPECT_EQ(Card(page, 1).find("class=\"changes\""), std::string::npos);
    EXPECT_NE(Card(page, 3).find("<dt>Camera</dt><dd>F4.0 1/250"), std::string::npos);
}

TEST(TapeReportTest, FiguresAsEveryBuildPrintsThem) {
    // 107892 frames at 30000/1001 last 3599.9964 s, so rounding has to carry through seconds and
    // minutes into a full hour. The last case has a frame count beyond a signed 32-bit integer,
    // and its hours grow past two digits.
    struct {
        uint64_t frames;
        uint32_t numerator;
        uint32_t denominator;
        const char* duration;
    } const durations[] = {
        {0, 25, 1, "0:00:00.00"},          {1, 25, 1, "0:00:00.04"},
        {90000, 25, 1, "1:00:00.00"},      {107892, 30000, 1001, "1:00:00.00"},
        {150, 30000, 1001, "0:00:05.01"},  // 5.005 s: the half rounds up
        {3000000000ull, 25, 1, "33333:20:00.00"},
    };
    for (const auto& c : durations) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(FramesDuration(c.frames, c.numerator, c.denominator), c.duration);
    }
    // The audio values are sample rate, channels and bits. A zero bit depth drops that part of the
    // text, a zero rate means no audio, and a single channel is written in the singular.
    struct {
        bool pal;
        uint32_t numerator;
        uint32_t denominator;
        ReportAudio audio;
        const char* format;
    } const formats[] = {
        {true, 25, 1, {48000, 2, 16}, "PAL (625/50), 25 frames/s; audio 48 kHz, 16 bit, 2 channels"},
        {false, 30000, 1001, {32000, 4, 12}, "NTSC (525/60), 29.97 frames/s; audio 32 kHz, 12 bit, 4 channels"},
        {true, 25, 1, {44100, 1, 0}, "PAL (625/50), 25 frames/s; audio 44.1 kHz, 1 channel"},
        {false, 30000, 1001, {0, 0, 0}, "NTSC (525/60), 29.97 frames/s; no audio"},
    };
    for (const auto& c : formats) {
        SCOPED_TRACE(c.format);
        TapeReport tape;
        tape.pal = c.pal;
        tape.rateNumerator = c.numerator;
        tape.rateDenominator = c.denominator;
        tape.audio = c.audio;
        EXPECT_EQ(TapeFormatText(tape), c.format);
    }
    // A missing time code prints as nothing, not as zeros. In the next check 1800 frames are one
    // minute at 30 per second; the frame before would be 00;00;59;29.
    EXPECT_EQ(TapeTimecodeText(kNoTapeTimecode, true), "");
    EXPECT_EQ(TapeTimecodeText(1800, false), "00;01;00;02");  // drop-frame numbering skips ;00 and ;01
}

TEST(TapeReportTest, DescriptionsThatDoNotAddUpStillRender) {
    // A tape without frames that still lists a recording ending before it starts, so last - first
    // + 1 gives no usable length.
    TapeReport empty;
    empty.name = "empty";
    ReportRecording backwards;
    backwards.shot.first = 10;
    backwards.shot.last = 5;
    empty.recordings.push_back(backwards);
    // Only 30 frames, yet the last recording ends at 5000 and its picture lies at 7000. The first
    // recording's camera changes run backwards, from frame 20 to frame 0. The front() calls need
    // the sample to supply at least one camera entry there.
    TapeReport beyond = SampleTapeReport(30, "beyond", Pictures());
    beyond.recordings.back().shot.last = 5000;
    beyond.recordings.back().firstPicture.frame = 7000;
    beyond.recordings.front().camera.front().frame = 20;
    beyond.recordings.front().camera.push_back(beyond.recordings.front().camera.front());
    beyond.recordings.front().camera.back().frame = 0;
    for (const TapeReport* tape : {&empty, &beyond}) {
        SCOPED_TRACE(tape->name);
        const std::string page = RenderTapeReport(*tape);
        // The closing tag and its line break are 8 characters. Finding them last shows that
        // rendering ran to the end of the page.
        EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
        const std::string index = RenderTapeIndex("x", {IndexEntryOf(*tape, "x.html")});
        EXPECT_EQ(index.substr(index.size() - 8), "</html>\n");
    }
    EXPECT_NE(RenderTapeReport(empty).find("The tape holds no frames."), std::string::npos);
    // The bands must be cut off at the tape's end: a bar drawn up to frame 5000 would add frames
    // beyond 29 to the set.
    EXPECT_EQ(CoveredFrames(StripRow(RenderTapeReport(beyond), "bands")), Frames(0, 29));
}

}  // namespace
