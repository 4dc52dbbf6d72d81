// The timecode caption: the title template, then up to four running timecodes of
// the frame being drawn (timeline, clip, source file, source tape).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/shared/FilterSettings.h"

class CDvAviReader;

// Writes the caption into text (at most capacity - 1 characters and a zero). frame
// is the source-file frame being drawn; reader (may be null) is the open source
// file whose frame carries the tape timecode.
void ComposeTimecodeCaption(FilterSettings* settings, CDvAviReader* reader, uint32_t frame, char* text,
                            size_t capacity);
