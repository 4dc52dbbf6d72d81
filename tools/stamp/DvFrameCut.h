// Raw DV pieces cut straight from an input's bytes: a raw DV stream is a run of
// fixed-size frames, and an AVI file's index points at the chunk of each frame.
// The frames go out as they are, so that the pieces of a tape, joined, are its
// frames byte for byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/InputCheck.h"
#include "tools/stamp/ProgressLine.h"

// Writes the stretch's frames of the input to out (a file open for writing,
// named shownOutput in messages). raw: input.readerPath is a raw DV stream;
// otherwise it is an AVI file.
bool CutDvFrames(const DvAviInput& input, bool raw, const FrameRange& range, HANDLE out,
                 const std::string& shownOutput, CProgressLine& progress, uint32_t* frames, std::string* error);
