// The caption track written as timed text: SubRip (.srt), WebVTT (.vtt) or
// Advanced SubStation Alpha (.ass, which also carries the caption's look and
// place).
#pragma once

#include <string>

#include "tools/stamp/host/CaptionTrack.h"

class CProcessLauncher;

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
