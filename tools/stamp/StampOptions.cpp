/*
 * Parses the command line into StampOptions and prints the help text from the same tables. Each
 * option is looked up first among the tool's own, which set a field at once, and then among the
 * settings options, whose values are only checked here and queued in edits. The block they change
 * does not exist yet; RunStamp applies the queue later, in the order given. What is not an option
 * is collected as a file name and counted at the end.
 */
#include "tools/stamp/StampOptions.h"

#include "tools/stamp/SettingsOptions.h"
#include "tools/stamp/TextConvert.h"

namespace {

enum class ToolOption { kEditSettings, kDump, kQuiet, kStats, kHelp, kPlugin, kSettings, kSaveSettings, kBridge, kCodec };

// One row of the table that serves both the parser and the help text, so a new option needs its
// row here, a ToolOption value and a case in SetToolOption.
struct ToolOptionInfo {
    const char* name;
    const char* valueHint;  // null: a switch without value
    const char* help;       // null: internal, not listed
    ToolOption which;
};

// The help text lists the options in this order.
const ToolOptionInfo kToolOptions[] = {
    {"dump", nullptr, "list each frame's recording date, time and tape timecode as CSV", ToolOption::kDump},
    {"settings", "FILE", "start from a saved 506-byte settings block instead of the defaults",
     ToolOption::kSettings},
    {"edit-settings", nullptr,
     "open the plug-in's settings dialog with a live preview of the clip's first frame on this display; "
     "OK stamps with what it shows",
     ToolOption::kEditSettings},
    {"save-settings", "FILE", "save the settings block used", ToolOption::kSaveSettings},
    {"codec", "NAME", "ffmpeg video encoder instead of the output type's default", ToolOption::kCodec},
    {"plugin", "FILE", "the plug-in to run (fl-Kronex.prm beside this program)", ToolOption::kPlugin},
    {"quiet", nullptr, "no progress line", ToolOption::kQuiet},
    {"stats", nullptr, "print where the time went", ToolOption::kStats},
    {"help", nullptr, "this text", ToolOption::kHelp},
    {"process-bridge", "DIR", nullptr, ToolOption::kBridge},
};

// The match is exact and case-sensitive. Null sends the caller on to the settings options, so a
// name in this table hides a settings option of the same name.
const ToolOptionInfo* FindToolOption(const std::string& name) {
    for (const ToolOptionInfo& option : kToolOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Switches ignore value; the parser has already made sure that the others got one.
void SetToolOption(ToolOption which, const std::wstring& value, StampOptions* options) {
    switch (which) {
        case ToolOption::kEditSettings: options->editSettings = true; break;
        case ToolOption::kDump: options->dump = true; break;
        case ToolOption::kQuiet: options->quiet = true; break;
        case ToolOption::kStats: options->stats = true; break;
        case ToolOption::kHelp: options->help = true; break;
        case ToolOption::kPlugin: options->pluginPath = value; break;
        case ToolOption::kSettings: options->settingsIn = value; break;
        case ToolOption::kSaveSettings: options->settingsOut = value; break;
        case ToolOption::kBridge: options->bridgeDir = value; break;
        case ToolOption::kCodec: options->codec = Utf8FromWide(value); break;
    }
}

std::string OptionLine(const char* name, const char* valueHint, const char* help) {
    std::string head = std::string("  --") + name + (valueHint ? std::string(" ") + valueHint : "");
    // Help starts in column 36. "  --codec NAME" has 14 characters and is padded with 22 spaces; a
    // head of 36 or more puts its help on the next line, so the two never touch.
    if (head.size() < 36) head.resize(36, ' ');
    else head += "\n" + std::string(36, ' ');
    return head + help + "\n";
}

}  // namespace

// On failure options may be partly filled, because each tool option takes effect as soon as it is
// read.
bool ParseCommandLine(int argc, wchar_t** argv, StampOptions* options, std::string* error) {
    std::vector<std::wstring> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Sorts out what cannot be a long option: file names, "--" itself, which is shorter than
        // three characters, and everything after it.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, L"--") != 0) {
            if (arg == L"--") {
                optionsEnded = true;
                continue;
            }
            // A lone "-" passes as a file name, and after "--" so does a name such as "-tape.avi".
            if (!optionsEnded && arg.size() > 1 && arg[0] == L'-') {
                *error = "unknown option " + Utf8FromWide(arg) + " (see --help)";
                return false;
            }
            files.push_back(arg);
            continue;
        }
        std::string name = Utf8FromWide(arg.substr(2));
        std::wstring value;
        bool hasValue = false;
        // Splits at the first equals sign, so "--codec=a=b" gives the name "codec" and the value
        // "a=b".
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = WideFromUtf8(name.substr(equals + 1));
            name.resize(equals);
            // Kept apart from value because "--codec=" does give a value, an empty one.
            hasValue = true;
        }
        const ToolOptionInfo* tool = FindToolOption(name);
        const SettingsOption* setting = tool ? nullptr : FindSettingsOption(name);
        if (!tool && !setting) {
            *error = "unknown option --" + name + " (see --help)";
            return false;
        }
        // Settings options take a value in every case. When setting is null, tool is set, as the
        // test above returned otherwise.
        const bool wantsValue = setting || tool->valueHint;
        if (wantsValue && !hasValue) {
            if (i + 1 >= argc) {
                *error = "--" + name + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like and steps over it, so a value may
            // begin with dashes.
            value = argv[++i];
        } else if (!wantsValue && hasValue) {
            *error = "--" + name + " takes no value";
            return false;
        }
        if (tool) {
            SetToolOption(tool->which, value, options);
            continue;
        }
        const std::string utf8 = Utf8FromWide(value);
        std::string problem;
        // Null in place of the settings block asks for a check of the value only, so a bad value
        // is reported before any work starts. An option's apply must therefore accept null.
        if (!setting->apply(utf8, nullptr, &problem)) {
            *error = "--" + name + ": " + problem;
            return false;
        }
        // Keeps the UTF-8 text, not a parsed result, because RunStamp passes it to prepare and
        // again to apply.
        options->edits.push_back({setting, utf8});
    }
    // Help needs no file names, but a bad option elsewhere on the line has already failed by now.
    if (options->help) return true;
    // A dump takes one or two names, since its list can go to standard output; stamping takes
    // exactly two.
    const size_t wanted = options->dump ? 1 : 2;
    if (files.size() < wanted || files.size() > 2) {
        *error = options->dump ? "--dump takes an input file and optionally a CSV file (see --help)"
                               : "give an input DV AVI file and an output file (see --help)";
        return false;
    }
    options->input = files[0];
    if (files.size() > 1) options->output = files[1];
    return true;
}

std::string UsageText() {
    std::string text =
        "Usage: kronex-stamp [options] INPUT.avi OUTPUT.mp4|.mkv|.avi\n"
        "       kronex-stamp --dump INPUT.avi [LIST.csv]\n"
        "\n"
        "Runs the Kronex plug-in over every frame of a DV AVI file, as a video editor does,\n"
        "and writes the stamped video with the source's audio. Without options the caption\n"
        "looks as in a new filter instance in the editor (the defaults saved with\n"
        "\"Save as default\").\n"
        "\n"
        "Caption options:\n";
    size_t count = 0;
    const SettingsOption* settings = SettingsOptions(&count);
    for (size_t i = 0; i < count; ++i) text += OptionLine(settings[i].name, settings[i].valueHint, settings[i].help);
    text += "\nOther options:\n";
    for (const ToolOptionInfo& option : kToolOptions) {
        // Leaves out the internal option, which also keeps a null help away from OptionLine.
        if (option.help) text += OptionLine(option.name, option.valueHint, option.help);
    }
    text +=
        "\nOutput types: .mp4 (H.264 and AAC), .mkv (lossless FFV1 and FLAC), .avi (DV and PCM, as the source).\n"
        "Date and time pictures use the Windows picture syntax (d, dd, ddd, M, MM, MMM, yy, yyyy;\n"
        "h, hh, H, HH, m, mm, s, ss, tt; text in single quotes) plus %9 and %#9 for the minutes\n"
        "since midnight. A picture that is not in the editor's format list yet is added to it.\n";
    return text;
}
