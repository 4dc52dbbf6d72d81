// Raw DV pieces cut straight from an input's bytes: a raw DV stream's frames are
// where its reader found their header blocks, and an AVI file's index points at
// the chunk of each frame. The frames go out as they are, so that the pieces of a
// tape, joined, are its frames byte for byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/input/DvAviInput.h"
#include "tools/stamp/util/ProgressLine.h"

class CDvPackReader;

// Writes the range's frames of the input to out (a file or pipe open for
// writing, named shownOutput in messages); reader is open on input.readerPath, a
// raw DV stream or an AVI file. keepStretches (raw streams): the bytes without a
// whole frame after each of the range's frames go out too, and a range from frame
// 0 starts at the file's first byte, so that the pieces of the whole stream join
// into its bytes; otherwise only whole frames go out.
bool CutDvFrames(const DvAviInput& input, CDvPackReader& reader, const FrameRange& range, bool keepStretches,
                 HANDLE out, const std::string& shownOutput, CProgressLine& progress, uint32_t* frames,
                 std::string* error);
