#include "tools/stamp/output/SubtitleWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/host/ClipCaptions.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// A raw DV tape written one letter a frame:
//   'a' 2002-12-31 23:59:59   'b' 2003-01-01 00:00:00   'c' 2003-01-01 00:00:01
//   '-' no recording date (a dropout, or tape recorded without a clock)
// Its file name has nameLength characters when that is given (at least 24).
class Tape {
public:
    Tape(bool pal, const std::string& frames, size_t nameLength = 0) : file_(".dv") {
        path_ = file_.path();
        if (nameLength != 0) {
            const size_t folder = path_.find_last_of('\\') + 1;
            const std::string name = path_.substr(folder, path_.size() - folder - 3);
            path_ = path_.substr(0, folder) + name + std::string(nameLength - name.size() - 3, 'n') + ".dv";
        }
        std::vector<uint8_t> bytes;
        for (char c : frames) {
            DvFrameBuilder frame(pal);
            if (c == 'a') frame.SetRecording(2002, 12, 31, 23, 59, 59);
            if (c == 'b') frame.SetRecording(2003, 1, 1, 0, 0, 0);
            if (c == 'c') frame.SetRecording(2003, 1, 1, 0, 0, 1);
            const std::vector<uint8_t> data = frame.Bytes();
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        WriteFileBytes(path_.c_str(), bytes);
        input.fullPath = WideFromUtf8(path_);
        input.media.width = 720;
        input.media.height = pal ? 576 : 480;
        input.media.rateNumerator = pal ? 25 : 30000;
        input.media.rateDenominator = pal ? 1 : 1001;
        opened = reader.Open(input.fullPath);
    }
    // The reader shares deletion, so the file goes while it is open.
    ~Tape() {
        if (path_ != file_.path()) DeleteFileA(path_.c_str());
    }

    DvAviInput input;
    CDvPackReader reader;
    bool opened = false;

private:
    TempFile file_;
    std::string path_;
};

// The plug-in's code readied as the tool readies it, and settings that show the
// built-in pictures (HH':'mm':'ss above dd.MM.yy).
class SubtitleTrackTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so settings start from zero here and a test may
    // change them freely.
    void SetUp() override {
        UseLinkedPlugin(8);
        settings.timeformat = 1;
        settings.dateformat = 1;
        settings.timeup = 1;
        settings.lines = 2;
        settings.ratescale = 25;
        settings.ratesamplesize = 1;
    }

    FilterSettings settings = {};
};

// Writes a cue as "first-end text|", with end exclusive: "0-3" stands for frames 0, 1 and 2.
std::string Describe(const std::vector<CaptionCue>& cues) {
    std::string text;
    for (const CaptionCue& cue : cues) {
        text += std::to_string(cue.first) + "-" + std::to_string(cue.end) + " " + cue.text + "|";
    }
    return text;
}

TEST_F(SubtitleTrackTest, OneCuePerRunOfTheSameCaption) {
    // A date change at midnight, a one-frame dropout inside a second, then tape without a clock.
    const char* frames = "aaabbb-b---cc";
    // The dropout at frame 6 splits the run of 'b' into 3-6 and 7-8, though the caption is the
    // same on both sides. Frames 8 to 10 have no date and get no cue.
    const std::string cues = "0-3 23:59:59\n31.12.02|3-6 00:00:00\n01.01.03|7-8 00:00:00\n01.01.03|"
                             "11-13 00:00:01\n01.01.03|";
    // A PAL frame lasts 40 ms, so frame 3 starts at 120 ms. For NTSC frame 7 starts at 7 * 1001 /
    // 30 = 233.57 ms, written as 233. The settings keep a rate of 25 in both cases, so the times
    // have to come from the input's own rate.
    const struct {
        bool pal;
        const char* srtTimes[4];
    } cases[] = {
        {true, {"00:00:00,000 --> 00:00:00,120", "00:00:00,120 --> 00:00:00,240", "00:00:00,280 --> 00:00:00,320",
                "00:00:00,440 --> 00:00:00,520"}},
        // 1001/30 ms a frame, rounded down: no frame falls before its cue.
        {false, {"00:00:00,000 --> 00:00:00,100", "00:00:00,100 --> 00:00:00,200", "00:00:00,233 --> 00:00:00,266",
                 "00:00:00,367 --> 00:00:00,433"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pal ? "PAL" : "NTSC");
        Tape tape(c.pal, frames);
        ASSERT_TRUE(tape.opened);
        // A default FrameRange takes in the whole tape: the cues expected here reach its last
        // frame, 12.
        const CaptionTrack track = BuildCaptionTrack(tape.input, tape.reader, settings, FrameRange(), nullptr);
        EXPECT_EQ(Describe(track.cues), cues);
        EXPECT_EQ(track.height, c.pal ? 576 : 480);
        const std::string expected = std::string("1\n") + c.srtTimes[0] + "\n23:59:59\n31.12.02\n\n" + "2\n" +
                                     c.srtTimes[1] + "\n00:00:00\n01.01.03\n\n" + "3\n" + c.srtTimes[2] +
                                     "\n00:00:00\n01.01.03\n\n" + "4\n" + c.srtTimes[3] + "\n00:00:01\n01.01.03\n\n";
        EXPECT_EQ(SubtitleText(track, SubtitleFormat::kSrt), expected);
    }
}

TEST_F(SubtitleTrackTest, ARangeIsItsOwnClip) {
    // Timecode mode: the title with the file's name above the clip and file
    // frame numbers; the caption shows for the clip's first second only.
    Tape tape(true, std::string(30, 'a'));
    ASSERT_TRUE(tape.opened);
    settings.mode = kModeTimecode;
    settings.timecodemode = kTimecodeClip | kTimecodeFile | kTimecodeFormFrames;
    settings.flags = kFlagShowPrefix;
    settings.lines = 1;
    // The title holds a backslash and an 'n' as two characters. The caption turns them into a line
    // break, and %f into the file's name.
    strcpy(settings.title, "%f\\n");
    settings.showduration = 1;
    const std::string name = Utf8FromWide(FileNameOf(tape.input.fullPath));

    FrameRange range;
    // Without a count the range runs to the end of the tape. Clip frame 0 is then file frame 2,
    // and the clip has 28 frames, of which the first 26 show the caption.
    range.first = 2;
    CaptionTrack track = BuildCaptionTrack(tape.input, tape.reader, settings, range, nullptr);
    ASSERT_EQ(track.cues.size(), 26u);  // clip frames 0 to 25: one second at 25 frames a second, inclusive
    // The frame numbers change with each frame, so no two frames share a cue. Looking at the first
    // and last is enough to see both counters and the offset of 2 between them.
    EXPECT_EQ(Describe({track.cues.front(), track.cues.back()}),
              "0-1 " + name + "\nCL#0  FL#2|25-26 " + name + "\nCL#25  FL#27|");

    // Three frames from file frame 2 on are file frames 2, 3 and 4. The clip now ends well before
    // the caption's second is over, so the clip's end sets the number of cues.
    range.count = 3;
    track = BuildCaptionTrack(tape.input, tape.reader, settings, range, nullptr);
    EXPECT_EQ(Describe(track.cues),
              "0-1 " + name + "\nCL#0  FL#2|1-2 " + name + "\nCL#1  FL#3|2-3 " + name + "\nCL#2  FL#4|");
}

TEST_F(SubtitleTrackTest, ACaptionCutByTheBufferIsNamedWithWhatTheTitleLeaves) {
    // The title is the file's name above the caption: the plug-in draws 127
    // characters, so a long name crowds out the date and time.
    strcpy(settings.title, "%f\\n");
    const struct {
        const char* about;
        const char* frames;
        size_t nameLength;
        uint32_t timecodes;   // in timecode mode, the timecodes shown; 0 for the date and time
        uint32_t first;       // of the range
        const char* drawn;    // the end of the last cue after the name and its line break; null: the name alone
        const char* note;     // after "tape.dv: the caption of frame "
    } cases[] = {
        {"fits", "aa", 100, 0, 0, "23:59:59\n31.12.02", ""},
        {"fits exactly", "aa", 109, 0, 0, "23:59:59\n31.12.02", ""},
        {"date cut", "aa", 115, 0, 0, "23:59:59\n31",
         "0 has 133 characters, of which the plug-in draws the first 127: the title takes 116 of them and cuts "
         "the date and time \"23:59:59 31.12.02\" to \"23:59:59 31\"; use a shorter title (--title) or a shorter "
         "name for the file that its %f shows"},
        {"date and time left out", "aa", 126, 0, 0, nullptr,
         "0 has 144 characters, of which the plug-in draws the first 127: the title takes 127 of them and leaves "
         "no room for the date and time (\"23:59:59 31.12.02\"); use a shorter title (--title) or a shorter name "
         "for the file that its %f shows"},
        {"the title alone is cut", "aa", 140, 0, 0, nullptr,
         "0 has 158 characters, of which the plug-in draws the first 127: the title takes 141 of them and leaves "
         "no room for the date and time (\"23:59:59 31.12.02\"); use a shorter title (--title) or a shorter name "
         "for the file that its %f shows"},
        // Frames without a date show nothing: the first dated frame is the one
        // named, as the input's frame.
        {"first dated frame", "--aa", 115, 0, 1, "23:59:59\n31",
         "2 has 133 characters, of which the plug-in draws the first 127: the title takes 116 of them and cuts "
         "the date and time \"23:59:59 31.12.02\" to \"23:59:59 31\"; use a shorter title (--title) or a shorter "
         "name for the file that its %f shows"},
        {"a title alone", "aa", 130, kTimecodeFormFrames, 0, nullptr,
         "0 has 131 characters, of which the plug-in draws the first 127: the title takes 131 of them; use a "
         "shorter title (--title) or a shorter name for the file that its %f shows"},
        {"timecodes cut", "aa", 124, kTimecodeFile | kTimecodeFormFrames, 0, "FL",
         "0 has 129 characters, of which the plug-in draws the first 127: the title takes 125 of them and cuts "
         "the timecodes \"FL#0\" to \"FL\"; use a shorter title (--title) or a shorter name for the file that "
         "its %f shows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.about);
        Tape tape(true, c.frames, c.nameLength);
        ASSERT_TRUE(tape.opened);
        const std::string name = Utf8FromWide(FileNameOf(tape.input.fullPath));
        ASSERT_EQ(name.size(), c.nameLength);
        FilterSettings clip = settings;
        if (c.timecodes != 0) {
            clip.mode = kModeTimecode;
            clip.timecodemode = c.timecodes;
            clip.flags = kFlagShowPrefix;
        }
        FrameRange range;
        range.first = c.first;
        const CaptionTrack track = BuildCaptionTrack(tape.input, tape.reader, clip, range, nullptr);
        ASSERT_FALSE(track.cues.empty());
        const CaptionCue& cue = track.cues.back();
        if (c.drawn != nullptr) {
            EXPECT_EQ(cue.text, (name + "\n" + c.drawn).substr(0, 127));
        } else {
            EXPECT_EQ(cue.text, name.substr(0, 127));
        }
        const std::string note = CaptionCutNote(track.cut, "tape.dv");
        EXPECT_EQ(note, *c.note ? "tape.dv: the caption of frame " + std::string(c.note) : "");
        // The search that stamping runs before the plug-in draws finds the same.
        EXPECT_EQ(CaptionCutNote(FindCaptionCut(tape.input, tape.reader, clip, range, nullptr), "tape.dv"), note);
    }
}

TEST_F(SubtitleTrackTest, TimesComeFromFrameNumbersWithoutDrift) {
    // An hour and ten hours of 30000/1001 into a tape: 107892 frames are 3599.9964 s,
    // 107893 are 3600.0298 s.
    CaptionTrack track;
    track.rateNumerator = 30000;
    track.rateDenominator = 1001;
    track.cues = {{107892, 107893, "x"}, {1078920, 1078921, "y"}};
    EXPECT_EQ(SubtitleText(track, SubtitleFormat::kSrt),
              "1\n00:59:59,996 --> 01:00:00,029\nx\n\n2\n09:59:59,964 --> 09:59:59,997\ny\n\n");
}

// U+2060 in UTF-8, as its own literal so that no hex escape runs on into the text after it.
#define WJ "\xE2\x81\xA0"

TEST_F(SubtitleTrackTest, EachFormatKeepsTheTextAsItIs) {
    CaptionTrack track;
    // Markup of every reader: tags, entities, override blocks, escapes, and a
    // line that looks like a cue's times.
    track.cues = {{0, 25, "09:03:07\n07.05.02"},
                  {25, 30, "Tom & <Jerry> {x}\n\nC:\\new"},
                  {30, 31, "0:0:9,0 --> 0:0:20,0\n\\N{\\b1}\\h <b>b</b> {an8"}};
    track.settings.x = 0.08;
    track.settings.y = 0.75;
    const struct {
        SubtitleFormat format;
        const char* expected;  // the whole file; for .ass its events
    } cases[] = {
        {SubtitleFormat::kSrt,
         "1\n00:00:00,000 --> 00:00:01,000\n09:03:07\n07.05.02\n\n"
         "2\n00:00:01,000 --> 00:00:01,200\nTom & <" WJ "Jerry> \\{" WJ "x}\n\xC2\xA0\nC:\\" WJ "new\n\n"
         "3\n00:00:01,200 --> 00:00:01,240\n0:0:9,0 -" WJ "-> 0:0:20,0\n\\" WJ "N\\{" WJ "\\" WJ "b1}\\" WJ
         "h <" WJ "b>b<" WJ "/b> {" WJ "an8\n\n"},
        {SubtitleFormat::kWebVtt,
         "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n09:03:07\n07.05.02\n\n"
         "00:00:01.000 --> 00:00:01.200\nTom &amp; &lt;Jerry&gt; {x}\n\xC2\xA0\nC:\\" WJ "new\n\n"
         "00:00:01.200 --> 00:00:01.240\n0:0:9,0 --&gt; 0:0:20,0\n\\" WJ "N{\\" WJ "b1}\\" WJ
         "h &lt;b&gt;b&lt;/b&gt; {an8\n\n"},
        {SubtitleFormat::kAss,
         "Dialogue: 0,0:00:00.00,0:00:01.00,Kronex,,0,0,0,,{\\pos(57.6,432)}09:03:07\\N07.05.02\n"
         "Dialogue: 0,0:00:01.00,0:00:01.20,Kronex,,0,0,0,,{\\pos(57.6,432)}Tom & <Jerry> \\{x\\}\\N\xC2\xA0\\NC:\\" WJ
         "new\n"
         "Dialogue: 0,0:00:01.20,0:00:01.24,Kronex,,0,0,0,,{\\pos(57.6,432)}0:0:9,0 --> 0:0:20,0\\N\\" WJ
         "N\\{\\" WJ "b1\\}\\" WJ "h <b>b</b> \\{an8\n"},
        {SubtitleFormat::kAssForMovText,
         "Dialogue: 0,0:00:00.00,0:00:01.00,Kronex,,0,0,0,,{\\pos(57.6,432)}09:03:07\\N07.05.02\n"
         "Dialogue: 0,0:00:01.00,0:00:01.20,Kronex,,0,0,0,,{\\pos(57.6,432)}Tom & <Jerry> {" WJ "x}\\N\xC2\xA0\\NC:\\" WJ
         "new\n"
         "Dialogue: 0,0:00:01.20,0:00:01.24,Kronex,,0,0,0,,{\\pos(57.6,432)}0:0:9,0 --> 0:0:20,0\\N\\" WJ "N{" WJ
         "\\" WJ "b1}\\" WJ "h <b>b</b> {" WJ "an8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::string text = SubtitleText(track, c.format);
        if (text.find("[Events]") != std::string::npos) text = text.substr(text.find("Dialogue:"));
        EXPECT_EQ(text, c.expected);
    }
}

// The fields of the .ass style line by their names in its Format line.
std::map<std::string, std::string> AssStyle(const std::string& script) {
    std::map<std::string, std::string> style;
    // The "Name," belongs to the search, as the events of a script have a Format line too. The 9
    // skipped below is the length of the line break and "Format: ", the 8 that of the line break
    // and "Style: ".
    const size_t formatAt = script.find("\nFormat: Name,");
    const size_t styleAt = script.find("\nStyle: ");
    if (formatAt == std::string::npos || styleAt == std::string::npos) return style;
    std::stringstream names(script.substr(formatAt + 9, script.find('\n', formatAt + 1) - formatAt - 9));
    std::stringstream values(script.substr(styleAt + 8, script.find('\n', styleAt + 1) - styleAt - 8));
    std::string name;
    std::string value;
    while (std::getline(names, name, ',') && std::getline(values, value, ',')) {
        // The names are separated by a comma and a space, so the leading blank has to go before
        // the name can serve as a key.
        style[name.substr(name.find_first_not_of(' '))] = value;
    }
    return style;
}

TEST_F(SubtitleTrackTest, AssCarriesTheLook) {
    struct Look {
        const char* name;
        void (*set)(FilterSettings*);
        std::map<std::string, std::string> fields;
        double size;    // cell height on a 480-row frame from 24 pt at 576 rows (GDI+ may round the em size)
        double shadow;  // a tenth of the em size
        const char* place;
    };
    // Colours in .ass are written alpha, blue, green, red, with 0 as opaque. Alpha 153 becomes 255
    // - 153 = 102, or 66 in hex, and RGB(0x33, 0x22, 0x11) becomes 112233. The shadow has half the
    // alpha: 76 gives B3. Alignment follows the number pad, so 9 is top right and 8 top centre,
    // and -1 means yes for Bold and Italic.
    const Look looks[] = {
        {"outline and shadow, right-aligned, turned",
         [](FilterSettings* s) {
             s->color = RGB(0xFF, 0xFF, 0x00);
             s->transp = 40;  // alpha 153; shadows 76
             s->drawoutline = 1;
             s->outlinecolor = RGB(0x33, 0x22, 0x11);
             s->drawshadow = 1;
             s->colorshadow = RGB(0x66, 0x55, 0x44);
             s->align = 2;
             s->angle = 30;
             s->x = 0.5;
             s->y = 0.1;
             s->font.lfWeight = FW_BOLD;
             s->font.lfItalic = 1;
         },
         {{"Fontname", "Arial"}, {"PrimaryColour", "&H6600FFFF"}, {"OutlineColour", "&H66112233"},
          {"BackColour", "&HB3445566"}, {"Bold", "-1"}, {"Italic", "-1"}, {"Angle", "-30"}, {"BorderStyle", "1"},
          {"Outline", "1"}, {"Alignment", "9"}},
         35.0, 3.13, "{\\pos(360,48)}"},
        {"box without outline or shadow",
         [](FilterSettings* s) {
             // The box of BorderStyle 3 is drawn in the outline colour, so OutlineColour has to
             // carry colorbkground. The text is opaque here; half of alpha 255 is 127, which makes
             // the 80 in BackColour.
             s->color = RGB(0xE0, 0xE0, 0xE0);
             s->bkground = 1;
             s->colorbkground = RGB(0x80, 0x80, 0x80);
             s->align = 1;
         },
         {{"PrimaryColour", "&H00E0E0E0"}, {"OutlineColour", "&H00808080"}, {"BackColour", "&H80000000"},
          {"Bold", "0"}, {"Italic", "0"}, {"Angle", "0"}, {"BorderStyle", "3"}, {"Outline", "0"},
          {"Alignment", "8"}},
         35.0, 0.0, "{\\pos(57.6,360)}"},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        CaptionTrack track;
        track.width = 720;
        track.height = 480;
        track.cues = {{0, 1, "x"}};
        // A reference into the track: the common values are set first, and the look then overrides
        // what it needs. The first look moves the caption to 0.5, 0.1, which is 360, 48 on this
        // picture; the second keeps 0.08, 0.75, which is 57.6, 360.
        FilterSettings& s = track.settings;
        s.font.lfHeight = -32;  // 24 points at 96 dots per inch
        s.font.lfWeight = FW_NORMAL;
        strcpy(s.font.lfFaceName, "Arial");
        s.fontrefheight = 576;
        s.x = 0.08;
        s.y = 0.75;
        look.set(&s);
        const std::string script = SubtitleText(track, SubtitleFormat::kAss);
        EXPECT_NE(script.find("\nPlayResX: 720\nPlayResY: 480\n"), std::string::npos);
        std::map<std::string, std::string> style = AssStyle(script);
        for (const auto& field : look.fields) {
            // A field missing from the style reads as an empty string here and so fails the
            // comparison.
            EXPECT_EQ(style[field.first], field.second) << field.first;
        }
        EXPECT_NEAR(std::atof(style["Fontsize"].c_str()), look.size, 0.6);
        EXPECT_NEAR(std::atof(style["Shadow"].c_str()), look.shadow, 0.06);
        EXPECT_NE(script.find(",Kronex,,0,0,0,," + std::string(look.place) + "x\n"), std::string::npos);
    }
}

TEST_F(SubtitleTrackTest, AStoredBlockCannotBreakTheStyleLine) {
    // A settings block from a project holds any bytes: line breaks and commas in
    // the face, angles whose negation overflows or that hold whole turns.
    const struct {
        const char* face;
        int32_t angle;
        const char* fontname;
        const char* assAngle;
    } cases[] = {
        {"Ari\r\nal", INT32_MIN, "Ari  al", "128"},  // INT32_MIN is -5965232 turns and -128 degrees
        {"A,b\tc\x01", INT32_MAX, "A b c ", "-127"},
        {"Arial", 390, "Arial", "-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontname);
        CaptionTrack track;
        track.cues = {{0, 1, "x"}};
        track.settings.font.lfHeight = -32;
        strcpy(track.settings.font.lfFaceName, c.face);
        track.settings.font.lfCharSet = 1;
        track.settings.angle = c.angle;
        const std::string script = SubtitleText(track, SubtitleFormat::kAss);
        std::map<std::string, std::string> style = AssStyle(script);
        EXPECT_EQ(style["Fontname"], c.fontname);
        EXPECT_EQ(style["Angle"], c.assAngle);
        EXPECT_EQ(style["Encoding"], "1");
        EXPECT_NE(script.find(",0,0,0,1\n\n[Events]\n"), std::string::npos);
    }
}

TEST_F(SubtitleTrackTest, FormatFromTheExtension) {
    // The extension counts in upper or lower case, and a dot in a folder's name does not make one.
    // The rows for unknown extensions expect kSrt because that is the value format starts with.
    const struct {
        const wchar_t* path;
        bool known;
        SubtitleFormat format;
    } cases[] = {
        {L"tape.srt", true, SubtitleFormat::kSrt},   {L"C:\\a.b\\tape.VTT", true, SubtitleFormat::kWebVtt},
        {L"tape.Ass", true, SubtitleFormat::kAss},   {L"tape.ssa", false, SubtitleFormat::kSrt},
        {L"C:\\a.srt\\tape", false, SubtitleFormat::kSrt}, {L"srt", false, SubtitleFormat::kSrt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.path));
        SubtitleFormat format = SubtitleFormat::kSrt;
        EXPECT_EQ(SubtitleFormatOf(c.path, &format), c.known);
        EXPECT_EQ(format, c.format);
    }
}

}  // namespace
