// An input opened for the plug-in: where its frames are read, what they are, and
// the stretches of a raw stream that hold no whole frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/MediaInfo.h"

struct DvAviInput {
    std::wstring fullPath;  // the input as given, as a full path
    std::string shownName;  // the input as given, for messages
    bool wrapped = false;   // the frames come from a temporary AVI copy
    std::wstring readerPath;  // the AVI file the plug-in reads: the input or its copy
    std::string ansiPath;   // the same as the plug-in opens it
    std::string childPath;  // the AVI file as ffmpeg opens it
    MediaInfo media;
    uint32_t frameCount = 0;  // the whole frames: the run stamps and lists these
    bool pal = true;
    // A last frame cut short (a capture that stopped, a copy that broke off) is
    // left out: its picture and packs would be another frame's or nobody's.
    bool incompleteLastFrame = false;
    uint32_t incompleteBytes = 0;  // what the cut frame holds
    uint32_t frameBytes = 0;       // what a whole frame holds
    // Raw DV streams: every stretch without a whole frame of the tape's system,
    // in file order (a cut last frame among them).
    std::vector<DvStretch> stretches;
    // Where ffmpeg's stream copies read the frames (its Windows path): empty for
    // the input itself.
    std::wstring copySource;
    // Set by the caller: a step of the opening that takes long (finding a raw
    // stream's frames, its AVI copy) shows a progress line with this label.
    bool progress = false;
    std::string progressLabel;
};
