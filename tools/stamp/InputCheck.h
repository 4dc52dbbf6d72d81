// The input must be DV video in an AVI file that the plug-in's own reader opens;
// otherwise the run stops with a message that says what the file is.
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/MediaProbe.h"
#include "tools/stamp/ProcessLauncher.h"

struct DvAviInput {
    std::wstring fullPath;
    std::string ansiPath;   // as the plug-in opens it
    std::string childPath;  // as ffmpeg opens it
    MediaInfo media;
    uint32_t frameCount = 0;
    bool pal = true;
};

bool CheckDvAviInput(CProcessLauncher& launcher, const std::wstring& path, DvAviInput* input, std::string* error);

// The full path of a name given on the command line.
std::wstring FullPathOf(const std::wstring& path);
