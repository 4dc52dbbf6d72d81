// DV files made from a case's bytes for the targets of the stamping tool's own
// readers: raw DV streams of whole frames of either system, frames cut short,
// foreign bytes and two-channel (DVCPRO50-like) frames between them; and DV AVI
// files of every layout the fixture writer knows, one of their size, count or
// offset fields set to a value from a table of edges. What the file holds is
// kept beside its bytes, so that a target states its invariants in what was made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/cases/CaseDriver.h"

class CDvPackReader;

struct MadeFrame {
    uint64_t offset = 0;  // of its first byte in the file
    uint32_t size = 0;    // 120000 or 144000: one DIF channel
    bool pal = true;
    // Its bytes written before it was cut short; size when it was not. What
    // follows a frame cut short lies in its place.
    uint32_t written = 0;
    bool timecode = false;  // a time code pack was written (raw streams only)
    int timecodeFields[4] = {};  // hours, minutes, seconds, frames
};

struct DvFileCase {
    std::vector<uint8_t> bytes;
    bool avi = false;
    // Raw streams: every frame of the tape's system (its first frame's) that a
    // reader finds by its header block, in file order: the whole frames, the
    // first channel of each two-channel frame, and each frame cut short that no
    // other header block follows within a frame's length.
    std::vector<MadeFrame> frames;
};

// scratch: a path the AVI writer may use.
DvFileCase MakeDvFileCase(CaseBytes& in, const std::string& scratch);

// Writes the bytes to path; false when they cannot be written.
bool WriteCaseFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Makes a case's file in folder (case.avi or case.dv) and opens the reader on it;
// false when the case holds too little to be a file, or it cannot be written or
// opened. path receives the file's path.
bool OpenDvFileCase(CaseBytes& in, const std::string& folder, DvFileCase* made, std::string* path,
                    CDvPackReader* reader);
