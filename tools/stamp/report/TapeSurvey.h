// Gathers the description of a tape that its report page shows, in one pass over
// its whole frames through the direct reader: each frame's facts (damage from
// its block statuses, tape time code, recording clock, camera settings and
// marks), then the recordings as the shot list finds them. Nothing is decoded; the pictures come
// apart (ReportPictures.h).
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/report/TapeDescription.h"

class CDvPackReader;
class CProgressLine;

// The first `frames` frames of an open reader into tape, name the input as the
// user gave it (UTF-8). False when the run was interrupted meanwhile. progress,
// when given, follows the frames.
bool SurveyTape(CDvPackReader& reader, uint32_t frames, const std::string& name, CProgressLine* progress,
                TapeReport* tape);

// The recordings of a tape from the shots found on it and each frame's camera
// settings: why each one starts (the shot's own reason), its camera settings and where they change, and
// the frames its pictures show (its first frame, and its middle frame when that
// is another one); pictures' bytes are left empty.
std::vector<ReportRecording> DescribeRecordings(const std::vector<Shot>& shots,
                                                const std::vector<DvCameraSettings>& cameras);

// The audio of a frame (10 or 12 DIF sequences of size bytes) as its AAUX source
// packs (IEC 61834) describe it; a zero sample rate when the frame has none.
ReportAudio AudioOfFrame(const uint8_t* frame, size_t size);
