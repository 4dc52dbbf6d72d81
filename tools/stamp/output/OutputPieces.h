// The outputs of one input: the whole input, or each recording on it, with its
// frames, what its tags say about the recording, and its name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/FfmpegCommands.h"

class CDvPackReader;
class CProgressLine;

struct OutputPiece {
    FrameRange range;  // count 0: the whole input
    OutputTags tags;
    std::wstring path;  // full path
    std::string shown;  // as the user typed it
    std::string name;   // "shot 2 of 3"; empty for a whole input
};

// NAME.mp4 -> NAME-003.mp4
std::wstring ShotName(const std::wstring& path, size_t number);

// The pieces of the input that reader has open, of its first frames (whole the
// range of them all). outputPath (a full path) and shownOutput name the whole
// input's output; shots are NAME-001.ext, ... With a pattern, a piece that has
// a recording date is named from it instead, and a name that is taken (taken
// says so, or an earlier piece has it) gets a suffix. progress follows the
// search for the shots.
bool ListPieces(CDvPackReader& reader, const FrameRange& whole, uint32_t frames, const std::wstring& outputPath,
                const std::string& shownOutput, bool splitShots, const std::wstring& pattern,
                const std::function<bool(const std::wstring&)>& taken, CProgressLine* progress,
                std::vector<OutputPiece>* pieces, std::string* error);
