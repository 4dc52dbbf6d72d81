// --subtitles: the caption of one input as timed text, alone or beside the
// stamped video.
#pragma once

#include <string>

#include "tools/stamp/options/StampOptions.h"

class CCaptionCutWarning;
class CDvPackReader;
class CProcessLauncher;
struct DvAviInput;
struct FilterSettings;
struct RunContext;
struct StampJob;

// Writes the subtitle file for the input's whole frames as one clip, with the
// settings the plug-in holds for it; a caption that the plug-in's buffer cut goes
// to cutWarning.
bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, CCaptionCutWarning& cutWarning,
                         std::string* error);

// The subtitle file alone (the job's output): nothing decoded, no ffmpeg for raw
// DV and DV AVI inputs. Exit codes as RunStamp.
int RunSubtitles(const RunContext& run, const StampJob& job);
