// The tool's command line: what to read and write, how to run, and the settings
// edits in the order given.
#pragma once

#include <string>
#include <vector>

struct OutputFormat;
struct SettingsOption;

struct SettingsEdit {
    const SettingsOption* option;
    std::string value;  // UTF-8
};

enum class ToolAction {
    kStamp,  // stamp the inputs
    kDump,   // list every frame's recording date and time
    kShots,  // list the recordings inside the input
    kSubtitles,  // the caption of the input as timed text alone
    kReport,     // the input's report page alone
};

struct StampOptions {
    ToolAction action = ToolAction::kStamp;
    std::vector<std::wstring> inputs;  // files or folders, as given
    std::wstring output;        // one output file; dump and shot lists: empty means standard output
    std::wstring subtitles;     // the caption as timed text (.srt, .vtt, .ass), alone or beside the output
    std::wstring report;        // the tape's report page (.html); with -o the index page's name inside FOLDER
    std::wstring outputFolder;  // -o: every input stamped into this folder under its own name
    // The stamped or copied video's type: --format with -o (mp4 by default, mkv
    // for copies), otherwise the output's extension; always one that takes the
    // video as --copy and --soft say.
    const OutputFormat* format = nullptr;
    bool splitShots = false;    // one output per recording inside an input
    bool copy = false;          // the DV frames and audio copied as they are, nothing drawn on them
    bool soft = false;          // a copy with the caption as a subtitle track (sets copy)
    std::wstring namePattern;   // with -o: outputs named from their recording date and time
    bool overwrite = false;     // -y: outputs may replace files that exist (never an input)
    unsigned jobs = 0;          // -j: inputs of -o worked on at a time; 0 until given (see DefaultJobs)
    bool quiet = false;
    bool stats = false;        // timing figures after the run
    bool help = false;
    bool editSettings = false;  // open the plug-in's settings dialog before stamping
    std::wstring pluginPath;   // empty: fl-Kronex.prm beside the program
    std::wstring settingsIn;   // a 506-byte settings block to start from
    std::wstring settingsOut;  // where to save the block used
    std::wstring bridgeDir;    // set by the Linux wrapper: children run through its process bridge
    std::string codec;         // ffmpeg video encoder; empty: chosen by the output's type
    std::wstring tempFolder;   // --temp: where temporary AVI copies go; empty: beside the output
    std::vector<SettingsEdit> edits;
};

// False with a message for unknown options, missing or bad values, a wrong
// number of file names and an output type that cannot take the video.
bool ParseCommandLine(int argc, wchar_t** argv, StampOptions* options, std::string* error);
std::string UsageText();
// The inputs worked on at a time when -j is not given: stamping is bound by the
// processor, at about one and a half cores an input, so two inputs for every
// three cores; copies are bound by the disk, where more than a few streams at a
// time only make it seek. Never more than kMaxJobs.
unsigned DefaultJobs(bool copy, unsigned cores);
constexpr unsigned kMaxJobs = 64;
