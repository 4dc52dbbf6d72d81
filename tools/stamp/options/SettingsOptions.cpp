/*
 * Turns the text of each caption option into fields of the filter's settings block. A row of
 * kOptions ties a name to an Apply function, which runs a value parser and writes only when the
 * parse succeeded and a block was passed; with a null block the same call is a pure check. The two
 * picture options also need a prepare step, because the block holds just an index into a stored
 * list: check first, then prepare, then apply to a block.
 */
#include "tools/stamp/options/SettingsOptions.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/shared/FilterSettings.h"
#include "tools/stamp/options/FormatChoice.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// ---- value parsers: each accepts the whole text or fails with a message ----

bool ParseInteger(const std::string& text, long low, long high, long* out, std::string* error) {
    // strtol signals overflow only by setting errno and never clears it, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol then leaves end at the terminator, which looks
    // like a complete parse of 0.
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        *error = "\"" + text + "\" is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    *out = value;
    return true;
}

bool ParseFraction(const std::string& text, double* out, std::string* error) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range is tested as a negated "inside" so that NaN, which strtod reads from "nan" and
    // which fails both comparisons, is refused too.
    if (text.empty() || *end != '\0' || !(value >= 0.0 && value <= 1.0)) {
        *error = "\"" + text + "\" is not a fraction of the frame from 0 to 1";
        return false;
    }
    *out = value;
    return true;
}

// One word of a fixed set; the index of the word.
bool ParseChoice(const std::string& text, const std::vector<const char*>& words, int* out, std::string* error) {
    // The match is exact, including case. Callers turn the position into bits, flags or array
    // indexes, so the order of their word lists is part of their meaning.
    for (size_t i = 0; i < words.size(); ++i) {
        if (text == words[i]) {
            *out = static_cast<int>(i);
            return true;
        }
    }
    *error = "\"" + text + "\" is not one of:";
    for (const char* word : words) *error += std::string(" ") + word;
    return false;
}

// A comma-separated set of words as bits (word i is bit i); "off" is the empty set.
bool ParseWordSet(const std::string& text, const std::vector<const char*>& words, uint32_t* bits,
                  std::string* error) {
    *bits = 0;
    if (text == "off") return true;
    size_t start = 0;
    // The bound is <= so that a trailing comma still yields one more, empty word, which
    // ParseChoice refuses: "clip," has size 5 and start becomes 5. With the words of --timecodes,
    // "timeline,file" gives 1 | 4 = 5, and a repeated word just sets its bit again.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int index = 0;
        if (!ParseChoice(word, words, &index, error)) {
            *error += " (or off)";
            return false;
        }
        *bits |= 1u << index;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// "RRGGBB" or "#RRGGBB" as a COLORREF (red in the lowest byte).
bool ParseColor(const std::string& text, COLORREF* out, std::string* error) {
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    char* end = nullptr;
    // The parsed number has red on top and blue at the bottom, the reverse of a COLORREF, so the
    // bytes are taken apart and reassembled: FF8000 has red 0xFF, green 0x80 and blue 0, and
    // becomes 0x000080FF.
    const unsigned long rgb = std::strtoul(digits.c_str(), &end, 16);
    if (digits.size() != 6 || *end != '\0') {
        *error = "\"" + text + "\" is not a colour written as RRGGBB in hexadecimal";
        return false;
    }
    *out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

// Colon-separated whole numbers, each within its own limit, with an optional
// sign in front that applies to every part ("-1:30:00" is minus 1 h 30 min).
bool ParseFields(const std::string& text, const std::vector<long>& limits, bool signedValue, std::vector<long>* out,
                 std::string* error) {
    std::string body = text;
    long sign = 1;
    if (signedValue && !body.empty() && (body[0] == '-' || body[0] == '+')) {
        sign = body[0] == '-' ? -1 : 1;
        body = body.substr(1);
    }
    out->clear();
    size_t start = 0;
    for (size_t part = 0; part < limits.size(); ++part) {
        const size_t colon = body.find(':', start);
        // Each part but the last must be followed by a colon, and the last must not be. With three
        // limits, "1:30" stops at its second part and "1:2:3:4" at its third; either way out stays
        // short and the size test after the loop reports it.
        if ((colon == std::string::npos) != (part + 1 == limits.size())) break;
        const std::string digits = body.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        long value = 0;
        // Digits are checked here because ParseInteger would also take a sign or leading blanks,
        // and "1:-30:00" must not mix signs. Whatever message it leaves is replaced by the one
        // below that shows the whole form.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            !ParseInteger(digits, 0, limits[part], &value, error)) {
            break;
        }
        // The sign is applied to each part rather than to the first alone, so "-0:30:00" keeps its
        // meaning and gives 0, -30, 0.
        out->push_back(sign * value);
        // For the last part colon is npos and this wraps to 0, which does no harm because the loop
        // ends there.
        start = colon + 1;
    }
    if (out->size() != limits.size()) {
        *error = "\"" + text + "\" does not have the form";
        for (size_t part = 0; part < limits.size(); ++part) {
            *error += (part ? ":" : " ") + std::string("0..") + std::to_string(limits[part]);
        }
        if (signedValue) *error += " (with an optional sign in front)";
        return false;
    }
    return true;
}

// Converts the text for a fixed char field of the block and makes sure it fits. The size is
// measured after the conversion, since the field holds ANSI bytes and not UTF-8 ones.
bool ParseAnsiField(const std::string& text, size_t fieldSize, std::string* ansi, std::string* error) {
    if (!AnsiFromUtf8(text, ansi)) {
        *error = "\"" + text + "\" has characters outside the system code page";
        return false;
    }
    // Equality is refused as well, because one byte of the field has to remain for the terminating
    // zero.
    if (ansi->size() >= fieldSize) {
        // In a UTF-8 process a character may take more than one of the field's bytes.
        *error = "\"" + text + "\" is longer than " + std::to_string(fieldSize - 1) +
                 (GetACP() == CP_UTF8 && ansi->size() != WideFromUtf8(text).size() ? " bytes in UTF-8" : " characters");
        return false;
    }
    return true;
}

// ---- the options ----

bool ApplyMode(const std::string& value, FilterSettings* settings, std::string* error) {
    int mode = 0;
    if (!ParseChoice(value, {"date", "timecode"}, &mode, error)) return false;
    if (settings) settings->mode = mode == 0 ? kModeDateTime : kModeTimecode;
    return true;
}

bool ApplyTitle(const std::string& value, FilterSettings* settings, std::string* error) {
    std::string ansi;
    if (!ParseAnsiField(value, kTitleSize, &ansi, error)) return false;
    if (settings) {
        // Clearing the whole field first removes the tail of a longer earlier title and supplies
        // the terminator, which the memcpy does not write.
        std::memset(settings->title, 0, sizeof settings->title);
        std::memcpy(settings->title, ansi.data(), ansi.size());
    }
    return true;
}

// Shared by both picture options. The picture is checked on every call, but the list is searched
// only when there is a block to fill, because during the first check the picture may not have been
// stored yet.
bool ApplyPicture(PictureList list, const std::string& value, FilterSettings* settings, std::string* error) {
    if (value != "off" && !CheckPicture(list, value, error)) return false;
    if (!settings) return true;
    // Index 0 stands for "off"; stored pictures have indexes from 1 up, so the two cannot be
    // confused.
    int32_t index = 0;
    if (value != "off") {
        index = PictureIndex(list, value);
        // Reached when the picture is valid but was never stored, for example if prepare was not
        // run before the block was filled.
        if (index < 0) {
            *error = "the picture \"" + value + "\" is not in the stored format list";
            return false;
        }
    }
    (list == PictureList::Date ? settings->dateformat : settings->timeformat) = static_cast<uint32_t>(index);
    return true;
}

bool ApplyDateFormat(const std::string& value, FilterSettings* settings, std::string* error) {
    return ApplyPicture(PictureList::Date, value, settings, error);
}
bool ApplyTimeFormat(const std::string& value, FilterSettings* settings, std::string* error) {
    return ApplyPicture(PictureList::Time, value, settings, error);
}
// "off" needs no list entry. For any other value this may append to the list and save it, which is
// why it is separate from the check in ApplyDateFormat.
bool PrepareDateFormat(const std::string& value, std::string* error) {
    return value == "off" || StorePicture(PictureList::Date, value, error);
}
bool PrepareTimeFormat(const std::string& value, std::string* error) {
    return value == "off" || StorePicture(PictureList::Time, value, error);
}

bool ApplyLines(const std::string& value, FilterSettings* settings, std::string* error) {
    long lines = 0;
    if (!ParseInteger(value, 1, 2, &lines, error)) return false;
    if (settings) settings->lines = static_cast<int32_t>(lines);
    return true;
}

bool ApplyOrder(const std::string& value, FilterSettings* settings, std::string* error) {
    int order = 0;
    if (!ParseChoice(value, {"time-first", "date-first"}, &order, error)) return false;
    // The field says whether the time comes first, so the word index is inverted: "time-first" is
    // word 0 and stores 1.
    if (settings) settings->timeup = order == 0 ? 1 : 0;
    return true;
}

bool ApplyPosition(const std::string& value, FilterSettings* settings, std::string* error) {
    const size_t comma = value.find(',');
    double x = 0.0;
    double y = 0.0;
    if (comma == std::string::npos) {
        *error = "\"" + value + "\" is not X,Y (fractions of the frame's width and height)";
        return false;
    }
    // The second part runs to the end of the text, so "0.1,0.2,0.3" fails on "0.2,0.3" instead of
    // losing its tail. Both numbers go to locals first, and a bad y leaves the block's x as it
    // was.
    if (!ParseFraction(value.substr(0, comma), &x, error) || !ParseFraction(value.substr(comma + 1), &y, error)) {
        return false;
    }
    if (settings) {
        settings->x = x;
        settings->y = y;
    }
    return true;
}

bool ApplyAlign(const std::string& value, FilterSettings* settings, std::string* error) {
    int align = 0;
    if (!ParseChoice(value, {"left", "center", "right"}, &align, error)) return false;
    if (settings) settings->align = align;
    return true;
}

bool ApplyAngle(const std::string& value, FilterSettings* settings, std::string* error) {
    long angle = 0;
    if (!ParseInteger(value, -180, 180, &angle, error)) return false;
    if (settings) settings->angle = static_cast<int32_t>(angle);
    return true;
}

bool ApplyFont(const std::string& value, FilterSettings* settings, std::string* error) {
    std::string ansi;
    // ParseAnsiField sets only an upper limit on the length, so the empty face is turned away
    // here; an empty title, by contrast, is not refused by this file's own tests.
    if (value.empty()) {
        *error = "the font face is empty";
        return false;
    }
    if (!ParseAnsiField(value, sizeof settings->font.lfFaceName, &ansi, error)) return false;
    if (settings) {
        // As with the title, the field is zeroed first so that no part of a longer face name
        // survives behind the new one.
        std::memset(settings->font.lfFaceName, 0, sizeof settings->font.lfFaceName);
        std::memcpy(settings->font.lfFaceName, ansi.data(), ansi.size());
    }
    return true;
}

// Points as the editor's font dialog stores them: a character height at the
// screen's resolution, for a frame as high as this clip's.
bool ApplyFontSize(const std::string& value, FilterSettings* settings, std::string* error) {
    long points = 0;
    if (!ParseInteger(value, 1, 500, &points, error)) return false;
    if (settings) {
        HDC screen = GetDC(nullptr);
        // A negative lfHeight asks GDI for a character height, a positive one for a cell height
        // that includes internal leading. A point is 1/72 inch, so 24 points at 96 dpi give 24 *
        // 96 / 72 = 32, stored as -32.
        settings->font.lfHeight = -MulDiv(static_cast<int>(points), GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        // Taken from the block's own frame rectangle, which must therefore be filled in before
        // this option is applied.
        settings->fontrefheight = static_cast<uint32_t>(settings->framerect.bottom - settings->framerect.top);
    }
    return true;
}

bool ApplyFontStyle(const std::string& value, FilterSettings* settings, std::string* error) {
    int style = 0;
    if (!ParseChoice(value, {"regular", "bold", "italic", "bold-italic"}, &style, error)) return false;
    if (settings) {
        // The word index doubles as two flags: bit 0 is bold and bit 1 is italic, so
        // "bold-italic", word 3, sets both. Both fields are written each time, and "regular" also
        // undoes a bold or italic face already in the block.
        settings->font.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
        settings->font.lfItalic = (style & 2) ? TRUE : FALSE;
    }
    return true;
}

bool ApplyColor(const std::string& value, FilterSettings* settings, std::string* error) {
    COLORREF color = 0;
    if (!ParseColor(value, &color, error)) return false;
    if (settings) settings->color = color;
    return true;
}

// on, off, or a colour (which also turns the element on).
bool ParseSwitchedColor(const std::string& value, int32_t* enabled, COLORREF* color, std::string* error) {
    // The colour is left untouched here, so "on" shows the element in whatever colour the block
    // already has, and "off" keeps that colour for later.
    if (value == "on" || value == "off") {
        *enabled = value == "on" ? 1 : 0;
        return true;
    }
    if (!ParseColor(value, color, error)) {
        *error += ", on or off";
        return false;
    }
    *enabled = 1;
    return true;
}

bool ApplyOutline(const std::string& value, FilterSettings* settings, std::string* error) {
    // Gives the parser somewhere to write when there is no block, so that a check runs the same
    // code; the scratch block is then dropped.
    FilterSettings scratch{};
    FilterSettings& target = settings ? *settings : scratch;
    return ParseSwitchedColor(value, &target.drawoutline, &target.outlinecolor, error);
}
bool ApplyShadow(const std::string& value, FilterSettings* settings, std::string* error) {
    FilterSettings scratch{};
    FilterSettings& target = settings ? *settings : scratch;
    return ParseSwitchedColor(value, &target.drawshadow, &target.colorshadow, error);
}
bool ApplyBackground(const std::string& value, FilterSettings* settings, std::string* error) {
    FilterSettings scratch{};
    FilterSettings& target = settings ? *settings : scratch;
    return ParseSwitchedColor(value, &target.bkground, &target.colorbkground, error);
}

bool ApplyTransparency(const std::string& value, FilterSettings* settings, std::string* error) {
    long percent = 0;
    if (!ParseInteger(value, 0, 100, &percent, error)) return false;
    if (settings) settings->transp = static_cast<uint32_t>(percent);
    return true;
}

bool ApplyShowDuration(const std::string& value, FilterSettings* settings, std::string* error) {
    long seconds = 0;
    // The upper limit is 24 hours in seconds.
    if (!ParseInteger(value, 0, 86400, &seconds, error)) return false;
    if (settings) settings->showduration = static_cast<int32_t>(seconds);
    return true;
}

bool ApplyTimecodes(const std::string& value, FilterSettings* settings, std::string* error) {
    uint32_t kinds = 0;
    if (!ParseWordSet(value, {"timeline", "clip", "file", "tape"}, &kinds, error)) return false;
    // Replaces the kinds but keeps the form bits, while ApplyTimecodeForm does the reverse, so the
    // two options can come in either order. This works only while kTimecodeFormMask stays clear of
    // bits 0 to 3, which the four words use: "clip,tape" gives 2 | 8 = 10.
    if (settings) settings->timecodemode = (settings->timecodemode & kTimecodeFormMask) | kinds;
    return true;
}

bool ApplyTimecodeForm(const std::string& value, FilterSettings* settings, std::string* error) {
    int form = 0;
    if (!ParseChoice(value, {"smpte", "time", "frames"}, &form, error)) return false;
    if (settings) {
        // Indexed by the position of the word above, so this array and the word list must keep the
        // same order.
        const uint32_t forms[] = {kTimecodeFormSmpte, kTimecodeFormTime, kTimecodeFormFrames};
        settings->timecodemode = (settings->timecodemode & ~kTimecodeFormMask) | forms[form];
    }
    return true;
}

bool ApplyTimecodeShow(const std::string& value, FilterSettings* settings, std::string* error) {
    uint32_t shown = 0;
    if (!ParseWordSet(value, {"frames", "hours", "prefix"}, &shown, error)) return false;
    // The field is replaced as a whole, so a part that is not named is switched off:
    // "frames,prefix" stores 5 and "off" stores 0.
    if (settings) settings->flags = shown;  // word order matches the flag bits 0x01, 0x02, 0x04
    return true;
}

bool ApplyTimecodeStart(const std::string& value, FilterSettings* settings, std::string* error) {
    std::vector<long> parts;
    // ParseFields returns exactly four parts on success, and limits of at most 99 keep each within
    // the int8_t casts below.
    if (!ParseFields(value, {99, 59, 59, 99}, false, &parts, error)) return false;
    if (settings) {
        const TimecodeStart start{static_cast<int8_t>(parts[0]), static_cast<int8_t>(parts[1]),
                                  static_cast<int8_t>(parts[2]), static_cast<int8_t>(parts[3])};
        start.StoreIn(*settings);
    }
    return true;
}

bool ApplyAdjustTime(const std::string& value, FilterSettings* settings, std::string* error) {
    std::vector<long> parts;
    // The limit of 127 is the largest int8_t, and since a leading minus negates every part, the
    // lowest value is -127, which fits as well. The fourth member has no part in the text and is
    // set to 0.
    if (!ParseFields(value, {127, 127, 127}, true, &parts, error)) return false;
    if (settings) {
        const TimeAdjustment adjustment{static_cast<int8_t>(parts[0]), static_cast<int8_t>(parts[1]),
                                        static_cast<int8_t>(parts[2]), 0};
        adjustment.StoreIn(*settings);
    }
    return true;
}

bool ApplyAdjustDate(const std::string& value, FilterSettings* settings, std::string* error) {
    std::vector<long> parts;
    // The year part may reach 999 and so needs the int16_t member; month and day have the int8_t
    // limit.
    if (!ParseFields(value, {999, 127, 127}, true, &parts, error)) return false;
    if (settings) {
        const DateAdjustment adjustment{static_cast<int16_t>(parts[0]), static_cast<int8_t>(parts[1]),
                                        static_cast<int8_t>(parts[2])};
        adjustment.StoreIn(*settings);
    }
    return true;
}

// The help text lists the rows in this order. A row with a prepare function must have it run
// before its apply is given a block. The command line looks among the tool's own options first, so
// a name used there would hide a row here.
const SettingsOption kOptions[] = {
    {"mode", "date|timecode", "what the caption shows", ApplyMode, nullptr},
    {"title", "TEXT", "text in front of the caption (31 characters; \\n breaks the line, %f is the file name)",
     ApplyTitle, nullptr},
    {"date-format", "PICTURE|off", "date picture, e.g. dd.MM.yyyy or \"d MMMM yyyy\"", ApplyDateFormat,
     PrepareDateFormat},
    {"time-format", "PICTURE|off", "time picture, e.g. HH:mm or \"h:mm tt\"", ApplyTimeFormat, PrepareTimeFormat},
    {"lines", "1|2", "date and time on one line or on two", ApplyLines, nullptr},
    {"order", "time-first|date-first", "which of the two comes first", ApplyOrder, nullptr},
    {"position", "X,Y", "caption anchor as fractions of the width and height (0.08,0.75)", ApplyPosition, nullptr},
    {"align", "left|center|right", "alignment of the lines at the anchor", ApplyAlign, nullptr},
    {"angle", "DEGREES", "rotation about the anchor, -180 to 180, clockwise", ApplyAngle, nullptr},
    {"font", "FACE", "font face (Arial)", ApplyFont, nullptr},
    {"font-size", "POINTS", "character size in points at this clip's frame height (24)", ApplyFontSize, nullptr},
    {"font-style", "regular|bold|italic|bold-italic", "font style", ApplyFontStyle, nullptr},
    {"color", "RRGGBB", "text colour (E0E0E0)", ApplyColor, nullptr},
    {"outline", "on|off|RRGGBB", "1-pixel outline and its colour", ApplyOutline, nullptr},
    {"shadow", "on|off|RRGGBB", "drop shadow and its colour", ApplyShadow, nullptr},
    {"background", "on|off|RRGGBB", "filled box behind the text and its colour", ApplyBackground, nullptr},
    {"transparency", "PERCENT", "0 (opaque) to 100 (invisible)", ApplyTransparency, nullptr},
    {"show-duration", "SECONDS", "draw the caption only on the first seconds of the clip (0: always)",
     ApplyShowDuration, nullptr},
    {"timecodes", "LIST|off", "timecodes shown in timecode mode: timeline,clip,file,tape", ApplyTimecodes, nullptr},
    {"timecode-form", "smpte|time|frames", "how timeline, clip and file timecodes print", ApplyTimecodeForm,
     nullptr},
    {"timecode-show", "LIST|off", "parts of each timecode: frames,hours,prefix", ApplyTimecodeShow, nullptr},
    {"timecode-start", "HH:MM:SS:FF", "initial timecode added to the timeline and clip timecodes",
     ApplyTimecodeStart, nullptr},
    {"adjust-time", "[-]H:M:S", "added to the recorded time", ApplyAdjustTime, nullptr},
    {"adjust-date", "[-]Y:M:D", "added to the recorded date", ApplyAdjustDate, nullptr},
};

}  // namespace

// Takes the name without its dashes and matches it exactly. The result points into the static
// table, so it may be kept for as long as the program runs; null means there is no such option.
const SettingsOption* FindSettingsOption(const std::string& name) {
    for (const SettingsOption& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Gives the whole table for listing; count is written without a null test, so the caller must
// supply it.
const SettingsOption* SettingsOptions(size_t* count) {
    *count = sizeof kOptions / sizeof kOptions[0];
    return kOptions;
}
