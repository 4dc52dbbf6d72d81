// The tool's command line: what to read and write, how to run, and the settings
// edits in the order given.
#pragma once

#include <string>
#include <vector>

struct SettingsOption;

struct SettingsEdit {
    const SettingsOption* option;
    std::string value;  // UTF-8
};

struct StampOptions {
    std::wstring input;
    std::wstring output;       // dump mode: empty means standard output
    bool dump = false;
    bool quiet = false;
    bool stats = false;        // timing figures after the run
    bool help = false;
    bool editSettings = false;  // open the plug-in's settings dialog before stamping
    std::wstring pluginPath;   // empty: fl-Kronex.prm beside the program
    std::wstring settingsIn;   // a 506-byte settings block to start from
    std::wstring settingsOut;  // where to save the block used
    std::wstring bridgeDir;    // set by the Linux wrapper: children run through its process bridge
    std::string codec;         // ffmpeg video encoder; empty: chosen by the output's type
    std::vector<SettingsEdit> edits;
};

// False with a message for unknown options, missing or bad values and a wrong
// number of file names.
bool ParseCommandLine(int argc, wchar_t** argv, StampOptions* options, std::string* error);
std::string UsageText();
