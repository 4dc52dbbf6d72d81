// Outputs that copy the DV frames and the audio without re-encoding (--copy,
// --soft): raw DV straight from the input's bytes, other containers by ffmpeg's
// stream copy, with the caption as a subtitle track where one is given.
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/InputCheck.h"
#include "tools/stamp/OutputPieces.h"
#include "tools/stamp/ProcessLauncher.h"

// subtitles: a subtitle file (a full path) for the track, empty for none.
// label goes in front of the progress line.
bool CopyPiece(CProcessLauncher& launcher, const DvAviInput& input, const OutputPiece& piece,
               const std::wstring& subtitles, bool showProgress, const std::string& label, uint32_t* frames,
               std::string* error);
