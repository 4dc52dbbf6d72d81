// The caption as timed text instead of pixels: the plug-in's own caption of every
// frame, one cue for each run of frames whose caption is the same.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/shared/FilterSettings.h"

class CDvPackReader;
class CProgressLine;
struct DvAviInput;
struct FrameRange;

// A run of frames that show one caption.
struct CaptionCue {
    uint32_t first = 0;  // frames, counted from the first frame of the range the cues were built for
    uint32_t end = 0;    // one past the run's last frame
    std::string text;    // UTF-8, "\n" between lines
};

// A clip's cues with what their times and their look are made from.
struct CaptionTrack {
    std::vector<CaptionCue> cues;
    uint32_t rateNumerator = 25;  // frames a second: rateNumerator / rateDenominator
    uint32_t rateDenominator = 1;
    int32_t width = 720;  // the frame, on which .ass places the caption
    int32_t height = 576;
    FilterSettings settings = {};  // the caption's look
};

// The plug-in's caption of frames [range.first, range.first + range.count) of the
// input (to its end when count is 0), composed as for a clip of exactly those
// frames on the editor's timeline, with the settings the plug-in holds for it
// (their clip location is set here). Frames on which the plug-in draws nothing
// (no caption, blanks only, past showduration) get no cue. The plug-in's caption
// composer must be ready in this process: see UseLinkedPlugin. progress, when
// given, follows the frames. An interrupted run ends the track early.
CaptionTrack BuildCaptionTrack(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                               const FrameRange& range, CProgressLine* progress);

// Readies the plug-in code linked into this process as the loaded plug-in is after
// a host's setup call: its code page, format lists (read from the registry now)
// and the host's interface version.
void UseLinkedPlugin(int32_t hostInterfaceVersion);
// The linked plug-in keeps its module globals (format lists, caches, the GDI+
// session) without locks: threads that run side by side use it one at a time,
// each while it holds this lock.
SRWLOCK* LinkedPluginLock();
