// The timecode caption: the title template, then up to four running timecodes of
// the frame being drawn (timeline, clip, source file, source tape).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/shared/FilterSettings.h"

class CDvAviReader;
class CTimecode;
struct DvCameraSettings;

// Writes the caption into text (at most capacity - 1 characters and a zero). frame
// is the source-file frame being drawn; reader (may be null) is the open source
// file whose frame carries the tape timecode.
void ComposeTimecodeCaption(FilterSettings* settings, CDvAviReader* reader, uint32_t frame, char* text,
                            size_t capacity);

// The same with the frame's tape timecode already read: tape holds it as
// ReadRecordingTime leaves it (as constructed when the source is no DV file), or
// is null when the DV source cannot be read, which leaves the template alone.
// camera (may be null) holds the frame's camera settings for the title's codes.
void ComposeTapeTimecodeCaption(FilterSettings* settings, const CTimecode* tape, const DvCameraSettings* camera,
                                uint32_t frame, char* text, size_t capacity);
