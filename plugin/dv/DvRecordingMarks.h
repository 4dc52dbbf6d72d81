// The marks a camcorder sets where a recording starts and ends: the REC ST, REC
// END and REC MODE bits of the VAUX and AAUX source control packs (IEC 61834-4).
#pragma once

#include <cstdint>

enum class DvRecordingMode : uint8_t { NotRecorded, Original, Insert, Invalid };

struct DvRecordingMarks {
    bool videoControl = false;  // a VAUX source control pack (0x61) was found
    bool videoStart = false;    // it marks the frame as a recording's start point
    DvRecordingMode videoMode = DvRecordingMode::NotRecorded;
    bool audioControl = false;  // an AAUX source control pack (0x51) was found
    bool audioStart = false;
    bool audioEnd = false;      // the frame is a recording's end point
    DvRecordingMode audioMode = DvRecordingMode::NotRecorded;

    bool Start() const { return videoStart || audioStart; }
};

// The marks of one DIF sequence (kDifSequenceSize bytes; every sequence of a frame
// repeats them, and the plug-in reads sequence 6): the VAUX pack from its VAUX
// blocks, the AAUX pack from its audio blocks, the first of each. out is reset
// first; true when either pack was found.
bool DecodeRecordingMarks(const uint8_t* sequence, DvRecordingMarks* out);
