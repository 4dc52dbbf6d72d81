// Rendering one frame (selector 0).
#pragma once

#include <cstdint>

#include "plugin/shared/HostInterface.h"

// Returns kFilterOk, kFilterNoSettings when the record carries no settings, or
// kFilterNoWorkBuffer when the host gives no memory for the frame.
int32_t RenderFrame(HostRecordHandle record);
