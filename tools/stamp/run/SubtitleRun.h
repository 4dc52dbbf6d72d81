// --subtitles: the caption of one input as timed text, alone or beside the
// stamped video.
#pragma once

#include <string>

#include "tools/stamp/options/StampOptions.h"

class CCaptionCutWarning;
class CDvPackReader;
class COutputRules;
class CProcessLauncher;
struct DvAviInput;
struct FilterSettings;

// Before any work: the subtitle file (when one is asked for) may be written by
// the rules, and it is not the stamped output.
bool CheckSubtitlesTarget(const StampOptions& options, const COutputRules& rules, std::string* error);
// Writes the subtitle file for the input's whole frames as one clip, with the
// settings the plug-in holds for it; a caption that the plug-in's buffer cut goes
// to cutWarning.
bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, CCaptionCutWarning& cutWarning,
                         std::string* error);

// The subtitle file alone: nothing decoded, no ffmpeg for raw DV and DV AVI
// inputs. Exit codes as RunStamp.
int RunSubtitles(const StampOptions& options);
