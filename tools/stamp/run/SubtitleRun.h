// --subtitles: the caption of one input as timed text, alone or beside the
// stamped video.
#pragma once

#include <string>

#include "tools/stamp/options/StampOptions.h"

class CDvPackReader;
class CProcessLauncher;
struct DvAviInput;
struct FilterSettings;
struct RunContext;
struct StampJob;

// Writes the subtitle file for the input's whole frames as one clip, with the
// settings the plug-in holds for it.
bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, std::string* error);

// The subtitle file alone (the job's output): nothing decoded, no ffmpeg for raw
// DV and DV AVI inputs. Exit codes as RunStamp.
int RunSubtitles(const RunContext& run, const StampJob& job);
