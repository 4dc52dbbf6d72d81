// Outputs that copy the DV frames and the audio without re-encoding (--copy,
// --soft): raw DV straight from the input's bytes, other containers by ffmpeg's
// stream copy; --soft adds the plug-in's caption as a subtitle track that
// players show by default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/output/OutputPieces.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/options/StampOptions.h"

class CDvPackReader;
struct FilterSettings;

// The settings of the plug-in as set up for the input, for the captions of every
// piece of it (--soft).
bool SetUpCaptions(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                   FilterSettings* settings, std::string* error);

// Writes the pieces of the input: raw DV ones cut straight from its bytes, the
// others by ffmpeg, many in one run. reader is open on the input's frames;
// captions, when given, are the settings that SetUpCaptions made, for subtitle
// tracks. label goes in front of the progress line. Each piece done goes into
// shown (its name) and frames.
bool CopyPieces(CProcessLauncher& launcher, const StampOptions& options, const DvAviInput& input,
                CDvPackReader& reader, const FilterSettings* captions, const std::vector<OutputPiece>& pieces,
                const std::string& label, std::vector<std::string>* shown, uint32_t* frames, std::string* error);
