// The outputs of one input: the whole input, or each recording on it, with its
// frames, what its tags say about the recording, and its name.
#pragma once

#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/output/OutputNames.h"

class CDvPackReader;
class CProgressLine;

struct OutputPiece {
    FrameRange range;  // count 0: the whole input
    OutputTags tags;
    std::wstring path;  // full path
    std::string shown;  // as the user typed it
    std::string name;   // "shot 2 of 3"; empty for a whole input
};

// What the pieces of one input are listed from.
struct PieceListing {
    CDvPackReader& reader;    // the input, open
    FrameRange whole;         // the range of all its pieces
    uint32_t frames = 0;      // its first frames, those the pieces come from
    PieceNaming naming;       // how they are named (OutputNames)
    CProgressLine* progress;  // follows the search for the shots; may be null
};

// The pieces of the input: the whole range, or with naming.splitShots each
// recording in it, with its tags and its name. False with the message when no
// name is left for one.
bool ListPieces(const PieceListing& listing, std::vector<OutputPiece>* pieces, std::string* error);
