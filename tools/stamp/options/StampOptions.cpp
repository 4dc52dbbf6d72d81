/*
 * Reads the command line into a StampOptions and builds the help text. ParseCommandLine walks the
 * arguments once: tool options go straight into the fields through SetToolOption, caption options
 * are checked and queued as edits, and the rest are collected as file names. AssignFiles then
 * judges the combination, because whether a file is an input or an output, and what action is
 * meant, depends on the options as a whole. The first error ends the parse with a message and
 * leaves the options partly filled.
 */
#include "tools/stamp/options/StampOptions.h"

#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/output/OutputNames.h"
#include "tools/stamp/options/SettingsOptions.h"
#include "tools/stamp/output/SubtitleWriters.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// A new option needs a value here, a row in kToolOptions and a case in SetToolOption. Without the
// case the option would be accepted and do nothing, since the switch falls through to success.
enum class ToolOption {
    kEditSettings,
    kOutputFolder,
    kFormat,
    kSplitShots,
    kCopy,
    kSoft,
    kName,
    kOverwrite,
    kDump,
    kShots,
    kSubtitles,
    kReport,
    kQuiet,
    kStats,
    kHelp,
    kPlugin,
    kSettings,
    kSaveSettings,
    kBridge,
    kCodec,
    kTemp,
    kJobs,
};

// The value hint is more than help text: the parser decides by it whether the option consumes a
// value.
struct ToolOptionInfo {
    const char* name;
    const char* valueHint;  // null: a switch without value
    const char* help;       // null: internal, not listed
    ToolOption which;
    wchar_t shortName = 0;  // the one-letter form, "-o"; 0 for none
};

// Rows are printed in the help in this order, except those without help text. Names must differ
// from those of the caption options, because this table is searched first.
const ToolOptionInfo kToolOptions[] = {
    {"output", "FOLDER", "stamp every input into FOLDER under its own name", ToolOption::kOutputFolder, L'o'},
    {"format", "mp4|mkv|avi|mov|dv", "the output type with -o (mp4; mkv with --copy or --soft)", ToolOption::kFormat},
    {"split-shots", nullptr, "one output per recording: NAME-001.mp4, NAME-002.mp4, ...", ToolOption::kSplitShots},
    {"copy", nullptr, "copy the DV frames and audio as they are (lossless), drawing nothing", ToolOption::kCopy},
    {"soft", nullptr, "as --copy, with the caption as a subtitle track shown by default", ToolOption::kSoft},
    {"name", "PATTERN", "with -o: outputs named by their recording start (%Y %y %m %d %H %M %S, %%)",
     ToolOption::kName},
    {"overwrite", nullptr, "replace outputs that exist already (never an input); without it they are left alone",
     ToolOption::kOverwrite, L'y'},
    {"jobs", "N", "with -o: work on up to N inputs at a time (1 one after another; default: two for every "
     "three processor cores when stamping, 4 for copies)", ToolOption::kJobs, L'j'},
    {"dump", nullptr, "list each frame's recording date, time and tape timecode as CSV", ToolOption::kDump},
    {"shots", nullptr, "list the recordings inside the input as CSV", ToolOption::kShots},
    {"subtitles", "FILE", "the caption as timed text (.srt, .vtt, or .ass with its look), alone or beside OUTPUT",
     ToolOption::kSubtitles},
    {"report", "FILE.html",
     "a page of the tape: its recordings with pictures, dates, camera settings and damage; with -o one page "
     "per input beside its outputs and FILE.html in FOLDER the index of them",
     ToolOption::kReport},
    {"settings", "FILE", "start from a saved 506-byte settings block instead of the defaults",
     ToolOption::kSettings},
    {"edit-settings", nullptr,
     "open the plug-in's settings dialog with a live preview of the clip's first frame on this display; "
     "OK stamps with what it shows",
     ToolOption::kEditSettings},
    {"save-settings", "FILE", "save the settings block used", ToolOption::kSaveSettings},
    {"codec", "NAME", "ffmpeg video encoder instead of the output type's default", ToolOption::kCodec},
    {"temp", "DIR", "make temporary AVI copies (of raw DV and other containers) in DIR, not beside the output",
     ToolOption::kTemp},
    {"plugin", "FILE", "the plug-in to run (fl-Kronex.prm beside this program)", ToolOption::kPlugin},
    {"quiet", nullptr, "no progress line", ToolOption::kQuiet},
    {"stats", nullptr, "print where the time went", ToolOption::kStats},
    {"help", nullptr, "this text", ToolOption::kHelp},
    {"process-bridge", "DIR", nullptr, ToolOption::kBridge},
};

// Null is not an error yet: the caller goes on to look for a caption option of that name.
const ToolOptionInfo* FindToolOption(const std::string& name) {
    for (const ToolOptionInfo& option : kToolOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Only the exact two-character form counts, so "-o" matches but a value glued to it, as in
// "-oOUT", does not and ends as an unknown option.
const ToolOptionInfo* FindShortOption(const std::wstring& arg) {
    if (arg.size() != 2 || arg[0] != L'-') return nullptr;
    for (const ToolOptionInfo& option : kToolOptions) {
        if (option.shortName && arg[1] == option.shortName) return &option;
    }
    return nullptr;
}

// Stores one option, checking the values that can be judged alone; conflicts between options wait
// for AssignFiles. For a switch the value is empty and ignored. A repeated option overwrites the
// earlier one, so of --dump and --shots the later decides the action.
bool SetToolOption(ToolOption which, const std::wstring& value, StampOptions* options, std::string* error) {
    switch (which) {
        case ToolOption::kEditSettings: options->editSettings = true; break;
        case ToolOption::kOutputFolder: options->outputFolder = value; break;
        case ToolOption::kFormat:
            options->format = OutputFormatNamed(Utf8FromWide(value));
            if (!options->format) {
                *error = "--format takes " + KnownOutputTypes(false) + ", not " + Utf8FromWide(value);
                return false;
            }
            break;
        case ToolOption::kSplitShots: options->splitShots = true; break;
        case ToolOption::kCopy: options->copy = true; break;
        // Soft implies copy. Code that cares about both tests copy, and code that tells them apart
        // must test soft first.
        case ToolOption::kSoft: options->copy = options->soft = true; break;
        case ToolOption::kName:
            // CheckNamePattern puts its reason in *error, and the option's name is then set in
            // front of it.
            if (!CheckNamePattern(value, error)) {
                *error = "--name: " + *error;
                return false;
            }
            options->namePattern = value;
            break;
        case ToolOption::kOverwrite: options->overwrite = true; break;
        case ToolOption::kDump: options->action = ToolAction::kDump; break;
        case ToolOption::kShots: options->action = ToolAction::kShots; break;
        case ToolOption::kSubtitles: {
            // Filled by the call but not kept: it is the name that is being checked here, so that
            // an unusable one fails before any work starts.
            SubtitleFormat format;
            if (!SubtitleFormatOf(value, &format)) {
                *error = "cannot tell the subtitle type of " + Utf8FromWide(value) + "; name it .srt, .vtt or .ass";
                return false;
            }
            options->subtitles = value;
            break;
        }
        case ToolOption::kReport: {
            const std::wstring extension = LowerCase(ExtensionOf(value));
            if (extension != L".html" && extension != L".htm") {
                *error = "--report writes an HTML page: name it .html, not " + Utf8FromWide(value);
                return false;
            }
            options->report = value;
            break;
        }
        case ToolOption::kQuiet: options->quiet = true; break;
        case ToolOption::kStats: options->stats = true; break;
        case ToolOption::kHelp: options->help = true; break;
        case ToolOption::kPlugin: options->pluginPath = value; break;
        case ToolOption::kSettings: options->settingsIn = value; break;
        case ToolOption::kSaveSettings: options->settingsOut = value; break;
        case ToolOption::kBridge: options->bridgeDir = value; break;
        case ToolOption::kCodec: options->codec = Utf8FromWide(value); break;
        case ToolOption::kTemp: options->tempFolder = value; break;
        case ToolOption::kJobs: {
            const std::string text = Utf8FromWide(value);
            unsigned count = 0;
            // At most three digits keeps the count at 999 or below, so the sum cannot overflow
            // before the range test.
            bool digits = !text.empty() && text.size() <= 3;
            for (char c : text) {
                // Once a character fails, digits stays false and the count stops growing: "12"
                // runs through 1 to 12, while "1x2" stops at the x and is refused.
                digits = digits && c >= '0' && c <= '9';
                if (digits) count = count * 10 + static_cast<unsigned>(c - '0');
            }
            if (!digits || count < 1 || count > kMaxJobs) {
                *error = "--jobs takes a count of inputs from 1 to " + std::to_string(kMaxJobs) + ", not " + text;
                return false;
            }
            options->jobs = count;
            break;
        }
    }
    return true;
}

// Soft is asked first because --soft sets copy as well; in the other order a soft run would be
// taken for a plain copy.
VideoRoute RouteOf(const StampOptions& options) {
    return options.soft ? VideoRoute::kSoft : options.copy ? VideoRoute::kCopy : VideoRoute::kStamp;
}

// An output type that the command line cannot have is a wrong command line.
bool CheckOutputType(const StampOptions& options, std::string* error) {
    // Without a format there is nothing to hand to RouteProblem, so this test has to come before
    // the dereference below.
    if (!options.format) {
        *error = "cannot tell the output type of " + Utf8FromWide(options.output) + "; name it " +
                 OutputTypesTaking(RouteOf(options));
        return false;
    }
    *error = RouteProblem(*options.format, RouteOf(options));
    // An empty text from RouteProblem means that the type suits the route. Note that *error is
    // overwritten on success too.
    return error->empty();
}

// The file names after the options: inputs, and the output where there is one.
bool AssignFiles(const std::vector<std::wstring>& files, StampOptions* options, std::string* error) {
    // Only a count above 1 conflicts; an explicit -j 1 is accepted with any kind of run.
    if (options->jobs > 1 && options->editSettings) {
        *error = "--edit-settings opens one settings dialog, for one input at a time; it takes no -j above 1";
        return false;
    }
    if (options->jobs > 1 && options->outputFolder.empty()) {
        *error = "-j works on several inputs at a time: give them with -o FOLDER";
        return false;
    }
    // At this point a different action can only be --dump or --shots, as the subtitle and report
    // actions are set further down in this function. A --report given along with them passes
    // through unchallenged.
    if (options->action != ToolAction::kStamp) {
        const char* option = options->action == ToolAction::kDump ? "--dump" : "--shots";
        if (!options->subtitles.empty()) {
            *error = std::string(option) + " lists; --subtitles goes with stamping or alone";
            return false;
        }
        if (files.empty() || files.size() > 2 || !options->outputFolder.empty() || options->splitShots ||
            options->copy || !options->namePattern.empty()) {
            *error = std::string(option) + " takes an input file and optionally a CSV file (see --help)";
            return false;
        }
        // The second file is the CSV to write; when it is absent, output is left as it was.
        options->inputs.assign(1, files[0]);
        if (files.size() > 1) options->output = files[1];
        return true;
    }
    // Covers --soft as well, since that also sets copy. Returning here only on conflicts lets a
    // valid copy run go on to the file checks that it shares with stamping.
    if (options->copy) {
        const char* option = options->soft ? "--soft" : "--copy";
        if (options->editSettings || !options->codec.empty() || !options->subtitles.empty()) {
            *error = std::string(option) +
                     " copies the video as it is; --edit-settings, --codec and --subtitles go with stamping";
            return false;
        }
        // Caption settings are refused for a plain copy alone: with --soft they still shape the
        // text that goes into the subtitle track.
        if (!options->soft && (!options->edits.empty() || !options->settingsIn.empty() ||
                               !options->settingsOut.empty())) {
            *error = "--copy draws no caption, so caption settings do nothing; --soft adds the caption as subtitles";
            return false;
        }
    }
    if (!options->subtitles.empty()) {
        if (!options->outputFolder.empty() || files.empty() || files.size() > 2) {
            *error = "--subtitles writes the caption of one input: give the input, and an output file to stamp as well";
            return false;
        }
        // A single file means subtitles alone, and the function returns with that action. With two
        // files the run stays a stamping one and goes on to the ordinary input and output checks,
        // with the subtitles written beside it.
        if (files.size() == 1) {
            if (options->editSettings || options->splitShots) {
                *error = std::string(options->editSettings ? "--edit-settings" : "--split-shots") +
                         " goes with an output file to stamp";
                return false;
            }
            options->action = ToolAction::kSubtitles;
            options->inputs.assign(1, files[0]);
            return true;
        }
    }
    // One file and no folder means the report is the only product. This comes after the subtitles
    // branch, so --subtitles with --report and one input keeps the subtitle action and still
    // carries the report name.
    if (!options->report.empty() && options->outputFolder.empty() && files.size() == 1) {
        // Picks the first option given that needs an output, to name it in the message; null means
        // none was given. Soft is told from copy here because both flags are set for it.
        const char* output = options->copy            ? (options->soft ? "--soft" : "--copy")
                             : options->splitShots    ? "--split-shots"
                             : options->editSettings  ? "--edit-settings"
                             : !options->codec.empty() ? "--codec"
                             : !options->namePattern.empty() ? "--name"
                             : options->format        ? "--format"
                                                       : nullptr;
        if (output) {
            *error = std::string(output) + " goes with an output file or -o FOLDER; --report alone reads the tape";
            return false;
        }
        options->action = ToolAction::kReport;
        options->inputs.assign(1, files[0]);
        return true;
    }
    // With a folder the report must be a bare name: if FileNameOf returns something other than the
    // value, the value had a folder part.
    if (!options->report.empty() && !options->outputFolder.empty() && FileNameOf(options->report) != options->report) {
        *error = "with -o, --report names the index page inside " + Utf8FromWide(options->outputFolder) +
                 ": give a file name such as index.html, not " + Utf8FromWide(options->report);
        return false;
    }
    if (options->editSettings && (!options->outputFolder.empty() || options->splitShots)) {
        *error = "--edit-settings designs the caption on one clip: give one input and one output file";
        return false;
    }
    if (!options->namePattern.empty() && options->outputFolder.empty()) {
        *error = "--name names the outputs inside -o FOLDER";
        return false;
    }
    // With -o every file name is an input. Names that are folders are passed on as they are and
    // not expanded here.
    if (!options->outputFolder.empty()) {
        if (files.empty()) {
            *error = "give the input files or folders to stamp into " + Utf8FromWide(options->outputFolder);
            return false;
        }
        // Fills in a default only when --format was not given. Copies default to mkv because mp4
        // is not among the types that take copied DV; an explicit choice is still tested against
        // the route below.
        if (!options->format) options->format = OutputFormatNamed(options->copy ? "mkv" : "mp4");
        options->inputs = files;
        return CheckOutputType(*options, error);
    }
    if (files.size() != 2) {
        *error = "give an input DV file and an output file, or inputs and -o FOLDER (see --help)";
        return false;
    }
    // Has to come before the format is set from the output's name, since until then a format can
    // only have come from --format.
    if (options->format) {
        *error = "--format goes with -o FOLDER; a single output's type follows its name";
        return false;
    }
    options->inputs.assign(1, files[0]);
    options->output = files[1];
    // May come back empty for an unknown extension; CheckOutputType turns that into the message
    // listing the suitable types.
    options->format = OutputFormatFor(options->output);
    return CheckOutputType(*options, error);
}

}  // namespace

unsigned DefaultJobs(bool copy, unsigned cores) {
    // Multiplying before dividing keeps the rounding small: 2 cores give 4 / 3 = 1, where dividing
    // first would give 0. Eight cores give 16 / 3 = 5.
    const unsigned count = copy ? 4 : cores * 2 / 3;
    // A single core, or a core count of 0, computes to 0 and is raised to 1 so that there is
    // always a worker; the top is capped at the limit that --jobs also obeys.
    return count < 1 ? 1 : count > kMaxJobs ? kMaxJobs : count;
}

namespace {

// Formats one help entry with its description starting at column 36, for both option tables.
std::string OptionLine(const char* name, const char* valueHint, const char* help, wchar_t shortName = 0) {
    const std::string shortForm = shortName ? std::string("-") + static_cast<char>(shortName) + ", " : "";
    std::string head = "  " + shortForm + "--" + name + (valueHint ? std::string(" ") + valueHint : "");
    // A head shorter than 36 characters is padded, which leaves at least one blank: "  --help" has
    // 8 and gets 28 more. A longer one keeps its line, and the description goes on the next,
    // indented to the same column.
    if (head.size() < 36) head.resize(36, ' ');
    else head += "\n" + std::string(36, ' ');
    return head + help + "\n";
}

}  // namespace

// Success means the options are consistent, or that help was asked for, in which case the file
// fields are not filled in. Arguments start at 1, after the program's own name.
bool ParseCommandLine(int argc, wchar_t** argv, StampOptions* options, std::string* error) {
    std::vector<std::wstring> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Short forms are tried first, because the branch for file names below would report a
        // two-character "-o" as unknown.
        const ToolOptionInfo* shortOption = optionsEnded ? nullptr : FindShortOption(arg);
        if (shortOption) {
            std::wstring value;
            if (shortOption->valueHint) {
                if (i + 1 >= argc) {
                    *error = Utf8FromWide(arg) + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like, so a value may begin with a
                // dash; advancing i keeps it from being read again as an option or a file.
                value = argv[++i];
            }
            if (!SetToolOption(shortOption->which, value, options, error)) return false;
            continue;
        }
        // Three characters is the shortest long option, so the bare "--" lands in this branch,
        // where it ends option parsing and lets later names start with a dash.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, L"--") != 0) {
            if (arg == L"--") {
                optionsEnded = true;
                continue;
            }
            // A lone "-" has size 1, passes this test and is kept as a file name.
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
        // Only the first equals sign separates, so "--title=a=b" gives the value "a=b". An empty
        // value, as in "--title=", still counts as given and does not consume the next argument.
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = WideFromUtf8(name.substr(equals + 1));
            // The name is cut only after the value has been copied out of the same string.
            name.resize(equals);
            hasValue = true;
        }
        const ToolOptionInfo* tool = FindToolOption(name);
        const SettingsOption* setting = tool ? nullptr : FindSettingsOption(name);
        if (!tool && !setting) {
            *error = "unknown option --" + name + " (see --help)";
            return false;
        }
        // Caption options all take a value. The order of the test matters too: when setting is
        // non-null, tool is null and must not be dereferenced.
        const bool wantsValue = setting || tool->valueHint;
        if (wantsValue && !hasValue) {
            if (i + 1 >= argc) {
                *error = "--" + name + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!wantsValue && hasValue) {
            *error = "--" + name + " takes no value";
            return false;
        }
        if (tool) {
            if (!SetToolOption(tool->which, value, options, error)) return false;
            continue;
        }
        const std::string utf8 = Utf8FromWide(value);
        std::string problem;
        // The null block makes this a check only, so a bad value stops the run at the command
        // line, before any clip is opened and before a new picture is added to the format lists.
        if (!setting->apply(utf8, nullptr, &problem)) {
            *error = "--" + name + ": " + problem;
            return false;
        }
        // The text is queued rather than a parsed result, because no settings block exists yet.
        // Edits keep the order of the command line, and repeated options stay in the list.
        options->edits.push_back({setting, utf8});
    }
    // Help needs no files, so the file rules are skipped; a wrong option elsewhere on the line has
    // already been reported by then.
    if (options->help) return true;
    return AssignFiles(files, options, error);
}

// Builds the help from fixed text around the two option tables, so a new row shows up without a
// change here. The usage lines and the notes at the end are written by hand and must be kept in
// step with the rules in AssignFiles.
std::string UsageText() {
    std::string text =
        "Usage: kronex-stamp [options] INPUT OUTPUT.mp4|.mkv|.avi\n"
        "       kronex-stamp [options] INPUT... -o FOLDER [--format mp4|mkv|avi] [-j N]\n"
        "       kronex-stamp --copy|--soft [--split-shots] INPUT OUTPUT.mkv|.mov|.avi|.dv\n"
        "       kronex-stamp --copy|--soft [--split-shots] [--name PATTERN] INPUT... -o FOLDER\n"
        "       kronex-stamp [-y] --dump INPUT [LIST.csv]\n"
        "       kronex-stamp [-y] --shots INPUT [LIST.csv]\n"
        "       kronex-stamp [options] --subtitles FILE.srt|.vtt|.ass INPUT [OUTPUT]\n"
        "       kronex-stamp [-y] --report FILE.html INPUT\n"
        "\n"
        "Runs the Kronex plug-in over every frame of DV footage, as a video editor does,\n"
        "and writes the stamped video with the source's audio. An input is DV video in an\n"
        "AVI file, a raw DV stream (.dv) or DV in another container that ffmpeg can copy\n"
        "(wrapped into a temporary AVI file beside the output); a folder means the DV files\n"
        "inside it. With -o a file that fails is reported and the run goes on; a summary\n"
        "follows. Without options the caption looks as in a new filter instance in the\n"
        "editor (the defaults saved with \"Save as default\").\n"
        "\n"
        "--subtitles writes the caption as timed text instead of pixels, or beside them: one\n"
        "cue for each run of frames with the same caption, times exact at the source's rate;\n"
        ".ass also carries the caption's font, colours, box, shadow, place and angle.\n"
        "--dump, --shots and --subtitles read raw DV streams and DV AVI files straight from\n"
        "the disk, without ffmpeg. --report writes one HTML page of a tape that opens\n"
        "anywhere without a network, its pictures inside it (ffmpeg decodes those frames\n"
        "alone): by itself, with --dump or --shots, or beside stamping and copies.\n"
        "\n"
        "No output ever replaces an input, and none replaces a file that exists unless -y\n"
        "is given: without it a single run stops before any work, and with -o that input is\n"
        "skipped (\"exists; -y to replace\") and the run goes on.\n"
        "Exit status: 0 when everything was done; 1 when an input failed or was skipped;\n"
        "2 for a wrong command line; 130 when interrupted (Ctrl-C, SIGINT).\n"
        "\n"
        "Caption options:\n";
    size_t count = 0;
    const SettingsOption* settings = SettingsOptions(&count);
    for (size_t i = 0; i < count; ++i) text += OptionLine(settings[i].name, settings[i].valueHint, settings[i].help);
    text += "\nOther options:\n";
    for (const ToolOptionInfo& option : kToolOptions) {
        // Rows without help text are internal; besides hiding them, the test keeps a null pointer
        // from being appended to the string.
        if (option.help) text += OptionLine(option.name, option.valueHint, option.help, option.shortName);
    }
    text +=
        "\nOutput types: .mp4 (H.264 and AAC), .mkv (lossless FFV1 and FLAC), .avi (DV and PCM, as the source).\n"
        "Copies (--copy, --soft) keep the DV frames and the audio bit for bit in .mkv, .mov, .avi or .dv\n"
        "(raw DV, cut from the source's own bytes); a subtitle track needs .mkv or .mov. Every output is\n"
        "tagged with its recording start as the camcorder's clock shows it (creation_time, marked UTC).\n"
        "Date and time pictures use the Windows picture syntax (d, dd, ddd, M, MM, MMM, yy, yyyy;\n"
        "h, hh, H, HH, m, mm, s, ss, tt; text in single quotes) plus %9 and %#9 for the minutes\n"
        "since midnight. A picture that is not in the editor's format list yet is added to it.\n";
    return text;
}
