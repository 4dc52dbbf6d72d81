// Outputs that copy the DV frames and the audio without re-encoding (--copy,
// --soft): raw DV straight from the input's bytes, other containers by ffmpeg's
// stream copy; --soft adds the plug-in's caption as a subtitle track that
// players show by default.
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/InputCheck.h"
#include "tools/stamp/OutputPieces.h"
#include "tools/stamp/ProcessLauncher.h"
#include "tools/stamp/StampOptions.h"

class CDvPackReader;
struct FilterSettings;

// The settings of the plug-in as set up for the input, for the captions of every
// piece of it (--soft).
bool SetUpCaptions(const StampOptions& options, const DvAviInput& input, FilterSettings* settings,
                   std::string* error);

// reader is open on the input's frames; captions, when given, are the settings
// that SetUpCaptions made, for a subtitle track. label goes in front of the
// progress line.
bool CopyPiece(CProcessLauncher& launcher, const StampOptions& options, const DvAviInput& input,
               CDvPackReader& reader, const FilterSettings* captions, const OutputPiece& piece,
               const std::string& label, uint32_t* frames, std::string* error);
