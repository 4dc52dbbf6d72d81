#include "tools/stamp/output/SubtitleWriters.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "plugin/dv/DvMetadata.h"
#include "plugin/host/FrameCaption.h"
#include "plugin/host/PluginModule.h"
#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/CaptionText.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/render/MemBm.h"
#include "plugin/shared/ModuleState.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/output/WholeFile.h"
#include "tools/stamp/util/FrameTime.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// A blank line ends a SubRip or WebVTT cue, and .ass players give it half a line;
// an empty line of the caption keeps its place as a line holding a no-break space.
constexpr wchar_t kNoBreakSpace = kCaptionNoBreakSpace;
// U+2060, in UTF-8: no width, no glyph; it parts a character from the one after it.
constexpr char kWordJoiner[] = "\xE2\x81\xA0";

// The start of a frame in units of 1/unitsPerSecond, rounded down: a cue's
// time never falls after its frame's.
uint64_t TimeUnits(uint32_t frame, const CaptionTrack& track, uint32_t unitsPerSecond) {
    return FrameTime(frame, track.rateNumerator, track.rateDenominator, unitsPerSecond, TimeRounding::kDown);
}

// "01:02:03" and the fraction after separator, in digits.
std::string ClockTime(uint64_t units, uint32_t unitsPerSecond, int digits, char separator, bool wideHours) {
    const uint64_t seconds = units / unitsPerSecond;
    char text[48];
    std::snprintf(text, sizeof text, wideHours ? "%02llu:%02llu:%02llu%c%0*llu" : "%llu:%02llu:%02llu%c%0*llu",
                  static_cast<unsigned long long>(seconds / 3600), static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60), separator, digits,
                  static_cast<unsigned long long>(units % unitsPerSecond));
    return text;
}

// "00:00:01,000 --> 00:00:02,000" (SubRip) or with '.' (WebVTT).
std::string CueTiming(const CaptionTrack& track, const CaptionCue& cue, char separator) {
    return ClockTime(TimeUnits(cue.first, track, 1000), 1000, 3, separator, true) + " --> " +
           ClockTime(TimeUnits(cue.end, track, 1000), 1000, 3, separator, true);
}

// Lines with nothing visible on them would end the cue.
std::string KeepEmptyLines(const std::string& text) {
    const std::string placeholder = Utf8FromWide(std::wstring(1, kNoBreakSpace));
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += IsBlank(WideFromUtf8(line)) ? placeholder : line;
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

// SubRip has no escapes of its own, and its readers disagree on markup: ffmpeg
// turns it into ASS for libass (mpv, the subtitles filter), dropping tags and
// "{\...}" blocks and passing every other brace and backslash on, where libass
// takes "{...}" as an override block and "\N", "\h" as a line break and a hard
// space; VLC reads tags and "{\...}" itself. A word joiner (invisible, of no
// width) after '<', '{' and '\' leaves nothing that either reads as markup,
// and a brace that a closing one follows goes out as ASS's escaped brace,
// which ffmpeg passes on as it is (VLC shows its backslash: no form of an
// opening brace before a closing one is text for both). Inside "-->" it keeps
// a line of the caption from being read as the next cue's times.
std::string SrtEscaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' && text.find('}', i + 1) != std::string::npos) out += '\\';
        out += c;
        if (c == '<' || c == '{' || c == '\\' || text.compare(i, 3, "-->") == 0) out += kWordJoiner;
    }
    return out;
}

std::string SrtText(const CaptionTrack& track) {
    std::string text;
    for (size_t i = 0; i < track.cues.size(); ++i) {
        const CaptionCue& cue = track.cues[i];
        text += std::to_string(i + 1) + "\n" + CueTiming(track, cue, ',') + "\n" +
                SrtEscaped(KeepEmptyLines(cue.text)) + "\n\n";
    }
    return text;
}

// Cue text is markup in WebVTT: '&' and '<' start entities and tags. ffmpeg
// escapes braces on its way to ASS but not backslashes, which a word joiner
// keeps from the letter after them.
std::string VttEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\\') out += std::string("\\") + kWordJoiner;
        else out += c;
    }
    return out;
}

std::string WebVttText(const CaptionTrack& track) {
    std::string text = "WEBVTT\n\n";
    for (const CaptionCue& cue : track.cues) {
        text += CueTiming(track, cue, '.') + "\n" + VttEscaped(KeepEmptyLines(cue.text)) + "\n\n";
    }
    return text;
}

// The look of the burned-in caption in the terms of an .ass style.
struct AssLook {
    std::string face;
    double size = 0.0;  // the font's cell height in frame pixels, as .ass sizes fonts
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    uint32_t primary = 0;  // &HAABBGGRR, alpha 0 opaque
    uint32_t outline = 0;  // the box's colour when boxed
    uint32_t back = 0;     // the shadow's
    bool boxed = false;
    double outlineWidth = 0.0;  // the box's margin when boxed
    double shadow = 0.0;
    int alignment = 7;
    PointF anchor;
    int angle = 0;
    int charset = 1;
};

// COLORREF keeps red in its lowest byte, as .ass colours do; their alpha counts
// transparency.
uint32_t AssColor(COLORREF color, uint8_t alpha) {
    return (static_cast<uint32_t>(255 - alpha) << 24) | (color & 0xFFFFFF);
}

// Font, size and anchor as the frame path makes them for a frame of the track's size.
AssLook LookOf(const CaptionTrack& track) {
    const FilterSettings& settings = track.settings;
    AssLook look;
    char face[LF_FACESIZE];
    lstrcpynA(face, settings.font.lfFaceName, LF_FACESIZE);
    look.face = Utf8FromAnsi(face);
    for (char& c : look.face) {
        // A comma parts the style line's fields, a line break ends the line.
        if (c == ',' || static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    const uint8_t alpha = CaptionAlpha(settings.transp);
    look.primary = AssColor(settings.color, alpha);
    look.boxed = settings.bkground != 0;
    look.outline = AssColor(look.boxed ? settings.colorbkground : settings.outlinecolor, alpha);
    look.back = AssColor(settings.colorshadow, ShadowAlpha(alpha));
    look.outlineWidth = settings.drawoutline ? 1.0 : 0.0;
    look.alignment = settings.align == 1 ? 8 : settings.align == 2 ? 9 : 7;
    // The plug-in turns clockwise for positive angles, .ass counterclockwise.
    // Whole turns aside, so that any stored angle negates.
    look.angle = -(settings.angle % 360);
    look.charset = settings.font.lfCharSet;
    look.italic = settings.font.lfItalic != 0;
    look.bold = settings.font.lfWeight >= FW_BOLD;
    look.underline = settings.font.lfUnderline != 0;
    look.strikeout = settings.font.lfStrikeOut != 0;

    CMemBm surface;
    StartGdiplus();
    surface.Create(nullptr, 1, 1, 1, 32, nullptr);
    CCaptionText text(settings, surface.dc(), track.width, track.height, settings.fontrefheight, "");
    look.anchor = text.args.anchor;
    REAL em = 0.0f;
    INT style = FontStyleRegular;
    ScopedGpFontFamily family;
    UINT16 emHeight = 0;
    UINT16 ascent = 0;
    UINT16 descent = 0;
    if (GdipGetFontSize(text.args.font, &em) == Ok && GdipGetFontStyle(text.args.font, &style) == Ok &&
        GdipGetFamily(text.args.font, family.Receive()) == Ok &&
        GdipGetEmHeight(family.get(), style, &emHeight) == Ok && emHeight != 0 &&
        GdipGetCellAscent(family.get(), style, &ascent) == Ok &&
        GdipGetCellDescent(family.get(), style, &descent) == Ok) {
        look.size = static_cast<double>(em) * (ascent + descent) / emHeight;
        look.bold = (style & FontStyleBold) != 0;
        look.italic = (style & FontStyleItalic) != 0;
    } else {
        // Without the font's metrics, the cell height that GDI was asked for.
        const LOGFONTA font = CaptionFont(settings, surface.dc(), track.height, settings.fontrefheight);
        look.size = std::fabs(static_cast<double>(font.lfHeight));
        em = static_cast<REAL>(look.size);
    }
    look.shadow = settings.drawshadow ? ShadowOffset(em) : 0.0;
    return look;
}

// A number with at most two decimals and no trailing zeros.
std::string Decimal(double value) {
    if (!std::isfinite(value)) value = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

std::string Hex(uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%08X", color);
    return text;
}

// Braces start override blocks and a backslash a tag: both are taken as text
// (a word joiner keeps a backslash from the letter after it).
std::string AssEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\N";
        else if (c == '{' || c == '}') out += std::string("\\") + c;
        else if (c == '\\') out += std::string("\\") + kWordJoiner;
        else out += c;
    }
    return out;
}

// ffmpeg's reading of ASS for the QuickTime text codec knows no escaped
// braces (it would keep their backslashes as text): there only "{\\" opens a
// block and "\\n" or "\\N" breaks a line, so a word joiner after every '{'
// and '\\' leaves the rest as text, with its braces as they are.
std::string MovTextEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\N";
            continue;
        }
        out += c;
        if (c == '{' || c == '\\') out += kWordJoiner;
    }
    return out;
}

std::string AssText(const CaptionTrack& track, std::string (*escaped)(const std::string&)) {
    const AssLook look = LookOf(track);
    const auto flag = [](bool on) { return on ? "-1" : "0"; };
    std::string text =
        "[Script Info]\n"
        "; The Kronex caption: font, colours and place as the plug-in draws them on the frame\n"
        "ScriptType: v4.00+\n"
        "PlayResX: " + std::to_string(track.width) + "\n"
        "PlayResY: " + std::to_string(track.height) + "\n"
        "WrapStyle: 2\n"
        "ScaledBorderAndShadow: yes\n"
        "YCbCr Matrix: None\n"
        "\n"
        "[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding\n"
        "Style: Kronex," + look.face + "," + Decimal(look.size) + "," + Hex(look.primary) + "," + Hex(look.primary) +
        "," + Hex(look.outline) + "," + Hex(look.back) + "," + flag(look.bold) + "," + flag(look.italic) + "," +
        flag(look.underline) + "," + flag(look.strikeout) + ",100,100,0," + std::to_string(look.angle) + "," +
        (look.boxed ? "3" : "1") + "," + Decimal(look.outlineWidth) + "," + Decimal(look.shadow) + "," +
        std::to_string(look.alignment) + ",0,0,0," + std::to_string(look.charset) + "\n"
        "\n"
        "[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    const std::string place = "{\\pos(" + Decimal(look.anchor.X) + "," + Decimal(look.anchor.Y) + ")}";
    for (const CaptionCue& cue : track.cues) {
        text += "Dialogue: 0," + ClockTime(TimeUnits(cue.first, track, 100), 100, 2, '.', false) + "," +
                ClockTime(TimeUnits(cue.end, track, 100), 100, 2, '.', false) + ",Kronex,,0,0,0,," + place +
                escaped(KeepEmptyLines(cue.text)) + "\n";
    }
    return text;
}

}  // namespace

bool SubtitleFormatOf(const std::wstring& path, SubtitleFormat* format) {
    const std::wstring dotted = ExtensionOf(path);
    if (dotted.empty()) return false;
    const std::wstring extension = dotted.substr(1);
    const struct {
        const wchar_t* extension;
        SubtitleFormat format;
    } kFormats[] = {{L"srt", SubtitleFormat::kSrt}, {L"vtt", SubtitleFormat::kWebVtt}, {L"ass", SubtitleFormat::kAss}};
    for (const auto& known : kFormats) {
        if (CompareStringOrdinal(extension.c_str(), -1, known.extension, -1, TRUE) == CSTR_EQUAL) {
            *format = known.format;
            return true;
        }
    }
    return false;
}

std::string SubtitleText(const CaptionTrack& track, SubtitleFormat format) {
    switch (format) {
        case SubtitleFormat::kSrt: return SrtText(track);
        case SubtitleFormat::kWebVtt: return WebVttText(track);
        case SubtitleFormat::kAss: return AssText(track, AssEscaped);
        case SubtitleFormat::kAssForMovText: return AssText(track, MovTextEscaped);
    }
    return std::string();
}

bool WriteSubtitleFile(const CaptionTrack& track, SubtitleFormat format, const std::wstring& path,
                       const std::string& shownName, CProcessLauncher* launcher, std::string* error) {
    const std::string text = SubtitleText(track, format);
    return WriteWholeFile(path, shownName, text.data(), text.size(), error, launcher);
}
