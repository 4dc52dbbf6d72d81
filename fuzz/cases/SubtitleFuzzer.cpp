// The stamping tool's three subtitle writers (SubtitleText) on caption tracks
// of hostile text, hours of tape and settings blocks from anywhere, each file
// read back by a checker of its format as the players the README names (libass
// through ffmpeg's demuxers and decoders) read it. Invariant: the file read back
// gives exactly the cues written, their times (the first frame's time, rounded
// down to the format's unit) and the text the caption shows; in .ass, one style
// line with every field of its format.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/cases/CaseDriver.h"
#include "tools/stamp/output/SubtitleWriters.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr size_t kCaseBytes = 1024;
constexpr uint32_t kMaxCues = 8;
constexpr uint32_t kMaxGapFrames = 200000;  // cues hours apart
const char kNoBreakSpace[] = "\xC2\xA0";

// What a caption may hold that a subtitle format or its player reads as markup,
// and text from outside the ASCII range.
const char* const kFragments[] = {
    "tape", " ", "  ", "\t", "09.08.02", "<b>", "</b>", "<i>x</i>", "<font color=red>", "<", ">", "&", "&amp;",
    "&lt;", "&nbsp;", "{\\b1}", "{\\an8}", "{", "}", "\\", "\\N", "\\n", "\\h", "\\{", "\\}", "-->", "--",
    "0:0:9,0 --> 0:0:20,0", "00:00:01,000 --> 00:00:02,000", "12", "WEBVTT", "NOTE", "Dialogue: 0,", ",",
    "[Events]", kNoBreakSpace, "\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB5\xD1\x82\xD0\xB0", "\xE7\xA3\x81\xE5\xB8\xA6",
    "\xF0\x9F\x8E\x9E", "\xE2\x81\xA0"};
const char kFaceBytes[] = {'A', 'r', 'i', 'l', ' ', ',', '\r', '\n', ';', '\\', '{', '\x80', '\xC0', '\xFF'};
const int32_t kEdgeInts[] = {0, 1, -1, 90, -90, 359, INT32_MIN, INT32_MAX, static_cast<int32_t>(0xA0000000)};
struct Rate {
    uint32_t numerator, denominator;
};
const Rate kRates[] = {{25, 1}, {30000, 1001}};

// Invisible characters a writer may put into text to keep it from being read as
// markup; the comparison leaves them out on both sides.
bool IsInvisible(const std::string& text, size_t at, size_t* length) {
    static const char* const kInvisible[] = {"\xE2\x81\xA0", "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D",
                                             "\xEF\xBB\xBF"};
    for (const char* mark : kInvisible) {
        if (text.compare(at, 3, mark) == 0) {
            *length = 3;
            return true;
        }
    }
    return false;
}

bool IsBlankLine(const std::string& line) {
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t') ++i;
        else if (line.compare(i, 2, kNoBreakSpace) == 0) i += 2;
        else return false;
    }
    return true;
}

// The text as shown: without invisible characters, blank lines empty.
std::string Shown(const std::string& text) {
    std::string visible;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        if (IsInvisible(text, i, &length)) i += length;
        else visible += text[i++];
    }
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = visible.find('\n', start);
        const std::string line = visible.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += IsBlankLine(line) ? std::string() : line;
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

// libass on one line of event text: override blocks are hidden, \N and \n break
// the line, \h is a no-break space, \{ and \} are braces. braces: whether
// braces are markup (not after ffmpeg's WebVTT decoder, which escapes each).
std::string LibassShows(const std::string& text, bool braces) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' && braces) {
            const size_t close = text.find('}', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            const bool brace = braces && (next == '{' || next == '}');
            if (next == 'N' || next == 'n' || next == 'h' || brace) {
                out += next == 'h' ? kNoBreakSpace : next == 'N' || next == 'n' ? "\n" : std::string(1, next);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Tags: in WebVTT every '<' opens one; ffmpeg's SubRip decoder takes those that
// start with a letter or '/'.
std::string WithoutTags(const std::string& text, bool everyAngle) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool opens = text[i] == '<' && (everyAngle || next == '/' || ((next | 0x20) >= 'a' && (next | 0x20) <= 'z'));
        const size_t close = opens ? text.find('>', i) : std::string::npos;
        if (close != std::string::npos) i = close;
        else out += text[i];
    }
    return out;
}

std::string WebVttEntities(const std::string& text) {
    static const struct {
        const char* entity;
        const char* shown;
    } kEntities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", kNoBreakSpace}, {"&lrm;", ""},
                     {"&rlm;", ""}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto& known : kEntities) {
            const size_t length = std::strlen(known.entity);
            if (text.compare(i, length, known.entity) == 0) {
                out += known.shown;
                i += length - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i];
    }
    return out;
}

// Text in a message: line breaks and other controls as C escapes.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// "h:mm:ss[,.]fff" as ffmpeg reads it (digits of any count); false when it is not one.
bool ReadClock(const std::string& text, size_t* at, uint64_t* units, uint32_t* digits) {
    uint64_t fields[4] = {};
    for (int field = 0; field < 4; ++field) {
        const size_t start = *at;
        while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - start < 12) {
            fields[field] = fields[field] * 10 + static_cast<uint64_t>(text[(*at)++] - '0');
        }
        if (*at == start) return false;
        if (field == 3) *digits = static_cast<uint32_t>(*at - start);
        const char separator = field < 2 ? ':' : field == 2 ? ',' : '\0';
        if (field == 3) break;
        if (*at >= text.size() || !(text[*at] == separator || (field == 2 && text[*at] == '.'))) return false;
        ++*at;
    }
    *units = ((fields[0] * 60 + fields[1]) * 60 + fields[2]);
    *units = *units * (*digits == 2 ? 100 : 1000) + fields[3];
    return true;
}

// A timing line: "START --> END", spaces around allowed.
bool ReadTiming(const std::string& line, uint64_t* start, uint64_t* end) {
    size_t at = line.find_first_not_of(" \t");
    uint32_t digits = 0;
    if (at == std::string::npos || !ReadClock(line, &at, start, &digits)) return false;
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line.compare(at, 3, "-->") != 0) return false;
    at = line.find_first_not_of(" \t", at + 3);
    return at != std::string::npos && ReadClock(line, &at, end, &digits);
}

uint64_t Units(uint32_t frame, const CaptionTrack& track, uint64_t perSecond) {
    return static_cast<uint64_t>(frame) * track.rateDenominator * perSecond / track.rateNumerator;
}

struct ReadCue {
    uint64_t start = 0, end = 0;
    std::string text;
};

// SubRip and WebVTT: cues of a timing line and text lines up to a blank line;
// a text line that reads as timing starts a cue of its own, as ffmpeg reads it.
bool ReadBlocks(const std::vector<std::string>& lines, size_t from, bool webVtt, std::vector<ReadCue>* cues,
                std::string* fault) {
    for (size_t i = from; i < lines.size(); ++i) {
        ReadCue cue;
        if (lines[i].empty()) continue;
        if (!webVtt && i + 1 < lines.size() && lines[i].find_first_not_of("0123456789") == std::string::npos &&
            ReadTiming(lines[i + 1], &cue.start, &cue.end)) {
            ++i;
        }
        if (!ReadTiming(lines[i], &cue.start, &cue.end)) {
            *fault = "line " + std::to_string(i + 1) + " is neither a cue's number nor its timing: " + Quoted(lines[i]);
            return false;
        }
        std::vector<std::string> text;
        for (++i; i < lines.size() && !lines[i].empty(); ++i) {
            uint64_t start = 0, end = 0;
            if (ReadTiming(lines[i], &start, &end) || (webVtt && lines[i].find("-->") != std::string::npos)) {
                *fault = "text line " + std::to_string(i + 1) + " reads as a cue's timing: " + Quoted(lines[i]);
                return false;
            }
            const std::string shown = webVtt ? LibassShows(WebVttEntities(WithoutTags(lines[i], true)), false)
                                             : LibassShows(WithoutTags(lines[i], false), true);
            text.push_back(shown);
        }
        for (size_t k = 0; k < text.size(); ++k) cue.text += (k ? "\n" : "") + text[k];
        cues->push_back(cue);
    }
    return true;
}

// Advanced SubStation Alpha: the style line and the events, fields split at
// commas, lines at CR or LF.
bool ReadAss(const std::string& file, std::vector<ReadCue>* cues, std::string* fault) {
    std::string unified = file;
    for (char& c : unified) {
        if (c == '\r') c = '\n';
    }
    size_t styleFields = 0;
    int styles = 0;
    for (const std::string& line : Lines(unified)) {
        const size_t commas = static_cast<size_t>(std::count(line.begin(), line.end(), ','));
        if (line.compare(0, 8, "Format: ") == 0 && line.find("Fontname") != std::string::npos) styleFields = commas + 1;
        if (line.compare(0, 7, "Style: ") == 0) {
            ++styles;
            if (commas + 1 != styleFields) {
                *fault = "the style line has " + std::to_string(commas + 1) + " of " + std::to_string(styleFields) +
                         " fields: " + Quoted(line);
                return false;
            }
        }
        if (line.compare(0, 10, "Dialogue: ") != 0) continue;
        size_t at = 10;
        std::vector<std::string> fields;
        for (int field = 0; field < 9; ++field) {
            const size_t comma = line.find(',', at);
            if (comma == std::string::npos) {
                *fault = "a dialogue line has too few fields: " + line;
                return false;
            }
            fields.push_back(line.substr(at, comma - at));
            at = comma + 1;
        }
        ReadCue cue;
        uint32_t digits = 0;
        size_t from = 0, to = 0;
        if (!ReadClock(fields[1], &from, &cue.start, &digits) || !ReadClock(fields[2], &to, &cue.end, &digits)) {
            *fault = "a dialogue line's times: " + line;
            return false;
        }
        cue.text = LibassShows(line.substr(at), true);
        cues->push_back(cue);
    }
    if (styles != 1) {
        *fault = std::to_string(styles) + " style lines";
        return false;
    }
    return true;
}

std::string ConsumeText(CaseBytes& in) {
    std::string text;
    const uint32_t lines = 1 + in.Below(3);
    for (uint32_t line = 0; line < lines; ++line) {
        if (line) text += '\n';
        for (uint32_t k = in.Below(5); k > 0; --k) text += in.Pick(kFragments);
    }
    // A caption that draws something, without empty lines at its end.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return Shown(text).find_first_not_of('\n') == std::string::npos ? text + "x" : text;
}

void ConsumeSettings(CaseBytes& in, FilterSettings* settings) {
    settings->angle = in.Chance(50) ? in.Pick(kEdgeInts) : in.Take<int32_t>();
    settings->align = static_cast<int32_t>(in.Below(4));
    settings->font.lfHeight = in.Chance(50) ? in.Pick(kEdgeInts) : -static_cast<int32_t>(in.Below(80));
    settings->font.lfWeight = in.Chance(50) ? 400 : 700;
    settings->font.lfCharSet = in.Chance(80) ? 1 : in.Take<uint8_t>();
    settings->fontrefheight = in.Chance(50) ? 0 : in.Take<uint32_t>();
    // Mostly a face that exists, so that the events' text is read too.
    std::strcpy(settings->font.lfFaceName, "Arial");
    if (in.Chance(80)) return;
    const uint32_t length = in.Below(LF_FACESIZE);
    for (uint32_t i = 0; i < length; ++i) settings->font.lfFaceName[i] = in.Pick(kFaceBytes);
    settings->font.lfFaceName[length] = '\0';
}

class SubtitleCase {
public:
    std::string Run(const std::vector<uint8_t>& bytes) {
        CaseBytes in(bytes);
        CaptionTrack track;
        const Rate rate = in.Pick(kRates);
        track.rateNumerator = rate.numerator;
        track.rateDenominator = rate.denominator;
        track.height = rate.numerator == 25 ? 576 : 480;
        ConsumeSettings(in, &track.settings);
        uint32_t frame = in.Below(kMaxGapFrames);
        for (uint32_t i = in.Below(kMaxCues + 1); i > 0; --i) {
            CaptionCue cue;
            cue.first = frame;
            cue.end = frame + 1 + in.Below(in.Chance(80) ? 50 : kMaxGapFrames);
            cue.text = ConsumeText(in);
            frame = cue.end + (in.Chance(50) ? 0 : in.Below(kMaxGapFrames));
            track.cues.push_back(cue);
        }
        const struct {
            SubtitleFormat format;
            const char* name;
            uint64_t perSecond;
        } kFormats[] = {{SubtitleFormat::kSrt, ".srt", 1000}, {SubtitleFormat::kWebVtt, ".vtt", 1000},
                        {SubtitleFormat::kAss, ".ass", 100}};
        // Every format is read, so that a fault of one hides none of another.
        std::string faults;
        for (const auto& format : kFormats) {
            const std::string fault = Check(track, format.format, format.name, format.perSecond);
            if (!fault.empty()) faults += (faults.empty() ? "" : "; ") + fault;
        }
        return faults;
    }
    std::string Summary() const { return std::to_string(cues_) + " cues read back"; }

private:
    // The file of one format, read back.
    std::string Check(const CaptionTrack& track, SubtitleFormat format, const char* name, uint64_t perSecond) {
        const std::string file = SubtitleText(track, format);
        std::vector<ReadCue> cues;
        std::string fault;
        bool read;
        if (format == SubtitleFormat::kAss) {
            read = ReadAss(file, &cues, &fault);
        } else {
            const std::vector<std::string> lines = Lines(file);
            const bool webVtt = format == SubtitleFormat::kWebVtt;
            if (webVtt && (lines.size() < 2 || lines[0] != "WEBVTT" || !lines[1].empty())) {
                return std::string(name) + ": no WEBVTT header";
            }
            read = ReadBlocks(lines, webVtt ? 2 : 0, webVtt, &cues, &fault);
        }
        if (!read) return std::string(name) + ": " + fault;
        if (cues.size() != track.cues.size()) {
            return std::string(name) + ": " + std::to_string(cues.size()) + " cues read of " +
                   std::to_string(track.cues.size()) + " written";
        }
        for (size_t i = 0; i < cues.size(); ++i) {
            const CaptionCue& cue = track.cues[i];
            const std::string cueName = std::string(name) + ": cue " + std::to_string(i + 1);
            if (cues[i].start != Units(cue.first, track, perSecond) ||
                cues[i].end != Units(cue.end, track, perSecond)) {
                return cueName + " is timed " + std::to_string(cues[i].start) + " to " + std::to_string(cues[i].end) +
                       " for frames " + std::to_string(cue.first) + " to " + std::to_string(cue.end);
            }
            if (Shown(cues[i].text) != Shown(cue.text)) {
                return cueName + " shows " + Quoted(Shown(cues[i].text)) + " for " + Quoted(Shown(cue.text));
            }
        }
        cues_ += cues.size();
        return std::string();
    }

    uint64_t cues_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    UseLinkedPlugin(8);
    SubtitleCase run;
    return RunCaseObject(argc, argv, "stamp_subtitle_fuzzer", kCaseBytes, run);
}
