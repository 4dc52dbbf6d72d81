// The round trip of one frame's pixels through a GDI bitmap: from the host's
// source buffer into a work buffer and a memory bitmap, caption drawn there, and
// back into the destination buffer, field by field when the host renders fields.
#pragma once

#include <cstdint>

#include "plugin/shared/HostInterface.h"

// Copies the source frame to the destination unchanged.
void PassThroughCopy(HostRecordHandle record);

// Draws the ANSI caption onto the frame with the record's settings. Returns
// kFilterOk, kFilterNoWorkBuffer when the work buffer cannot be had from the host,
// or kFilterNoSettings. An empty caption leaves the frame as it is.
int32_t DrawCaptionOnFrame(HostRecordHandle record, const char* caption);
