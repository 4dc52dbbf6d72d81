// The strip along a whole tape on its report page, drawn as inline SVG: the
// recordings as bands and, under them, every frame's concealed video blocks on
// each head and its audio errors, so that a clogged head or a bad stretch of
// tape shows at once. Frame numbers and tape time codes run along it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/report/TapeDescription.h"

// Hours of tape are drawn in this many bins at most, so that the page stays small.
constexpr uint32_t kStripBins = 1000;

// Frames first to last (both inside) and the worst of them.
struct StripBin {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t concealed[2] = {};  // the most concealed video blocks of one frame on each head
    uint32_t audioErrorSamples = 0;  // the most of one frame
    bool unread = false;         // a frame of the bin could not be read
};

// The frames in order, in min(bins, frames) bins of nearly equal length.
std::vector<StripBin> BinFrames(const std::vector<ReportFrame>& frames, uint32_t bins);

// The strip as an HTML figure: one SVG row each for the recordings, both heads,
// the audio (tapes with audio) and unread frames (when there are any), and the
// frame numbers and time codes under them.
std::string RenderTapeStrip(const TapeReport& tape);
