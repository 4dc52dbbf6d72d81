// --subtitles: the caption of one input as timed text, alone or beside the
// stamped video.
#pragma once

#include <string>

#include "tools/stamp/StampOptions.h"

class CDvPackReader;
class CProcessLauncher;
struct DvAviInput;
struct FilterSettings;

// The subtitle file names neither the input nor the stamped output (empty when
// there is none).
bool CheckSubtitlesTarget(const StampOptions& options, const DvAviInput& input, const std::wstring& outputPath,
                          std::string* error);
// Writes the subtitle file for all of the input's frames as one clip, with the
// settings the plug-in holds for it.
bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, std::string* error);

// The subtitle file alone: nothing decoded, no ffmpeg for raw DV and DV AVI
// inputs. Exit codes as RunStamp.
int RunSubtitles(const StampOptions& options);
