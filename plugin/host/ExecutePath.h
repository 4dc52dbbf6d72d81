// Rendering one frame (selector 0).
#pragma once

#include <cstdint>

#include "plugin/host/HostInterface.h"

// Returns 0, or -100 when the record carries no settings or the frame buffer
// cannot be allocated.
int32_t RenderFrame(HostRecordHandle record);
