// The caption as timed text instead of pixels: the plug-in's own caption of every
// frame, one cue for each run of frames whose caption is the same, written as
// SubRip (.srt), WebVTT (.vtt) or Advanced SubStation Alpha (.ass, which also
// carries the caption's look and place).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/shared/FilterSettings.h"

class CDvPackReader;
class CProcessLauncher;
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

// kAssForMovText: ASS as ffmpeg reads it into a QuickTime text track (mov_text),
// which takes no escapes; never a file of the user's.
enum class SubtitleFormat { kSrt, kWebVtt, kAss, kAssForMovText };

// By the path's extension (.srt, .vtt, .ass, in any case); false for any other.
bool SubtitleFormatOf(const std::wstring& path, SubtitleFormat* format);
// The whole file, UTF-8, showing each cue's text as it is in the format's
// readers (ffmpeg, libass, VLC) rather than as markup. Times are the cues' frame numbers at the track's exact
// rate, rounded down to the format's unit, so that each frame falls in its cue.
std::string SubtitleText(const CaptionTrack& track, SubtitleFormat format);
// Writes the file under a temporary name beside path and renames it when complete;
// shownName names it in messages. launcher, when given, removes the temporary
// file should the run be interrupted.
bool WriteSubtitleFile(const CaptionTrack& track, SubtitleFormat format, const std::wstring& path,
                       const std::string& shownName, CProcessLauncher* launcher, std::string* error);
