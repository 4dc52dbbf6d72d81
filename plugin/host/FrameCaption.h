// The caption of one rendered frame: whether it is still due, and its text from
// the source frame's recording date and time or from the frame's timecodes. The
// execute path and the stamping tool's subtitle writer both compose with it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "plugin/dv/DvCameraSettings.h"
#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/Timecode.h"

// The caption buffer: at most 254 characters and the terminator.
constexpr size_t kFrameCaptionSize = 255;

// Where the frame stands, as the host tells it.
struct CaptionFramePosition {
    uint32_t scale = 0;      // the timeline's rate: scale / sampleSize frames a second
    int32_t sampleSize = 0;
    int32_t clipFrame = 0;   // the frame's number within the clip; the source frame is this + sourcestart
};

// What the caption takes from one frame of the DV source.
struct SourceFrame {
    bool dated = false;       // recorded holds the frame's recording date and time
    SYSTEMTIME recorded = {};
    CTimecode tape;           // as ReadRecordingTime leaves it
    DvCameraSettings camera;  // as DecodeCameraSettings leaves it
};

// The DV source file behind the clip, as the caption reads it.
class CSourceFrames {
public:
    CSourceFrames() = default;
    virtual ~CSourceFrames() = default;
    CSourceFrames(const CSourceFrames&) = delete;
    CSourceFrames& operator=(const CSourceFrames&) = delete;

    // Fills what the frame carries (a frame that cannot be read leaves out as it
    // is); false when the file itself cannot be read.
    virtual bool Read(uint32_t frame, SourceFrame* out) = 0;
};

// False when showduration is over at this frame: the frame passes unchanged.
// Otherwise the caption of source frame clipFrame + sourcestart in caption
// (capacity bytes, at least kFrameCaptionSize; the plug-in's own buffer is that
// size, and a larger one holds what it would cut): empty when there is nothing
// to show, an error text when the DV source cannot be read. source is read only
// when sourceisdv is set.
bool ComposeFrameCaption(FilterSettings* settings, const CaptionFramePosition& at, CSourceFrames& source,
                         char* caption, size_t capacity = kFrameCaptionSize);
