// Everything the tool lists about one frame, from one reading of its blocks: the
// recording clock and tape timecode of its pack blocks, the camera's settings, the
// recording marks of DIF sequence 6 and the damage that its blocks' status and
// audio say.
#pragma once

#include <cstdint>

#include "plugin/dv/DvCameraSettings.h"
#include "plugin/dv/DvFrameDamage.h"
#include "plugin/dv/DvRecordingMarks.h"
#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/RecordingClock.h"

class CDvPackReader;

struct FrameFacts {
    FrameClock clock;
    CTimecode tape;      // zero when the frame has no time code
    bool whole = false;  // the whole frame was read; the fields below are of it
    bool camera = false; // it carries a camera pack
    DvCameraSettings cameraSettings;
    DvRecordingMarks marks;
    DvFrameDamage damage;
};

void ReadFrameFacts(CDvPackReader& reader, uint32_t frame, FrameFacts* facts);
