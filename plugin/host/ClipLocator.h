// Finds the clip that carries this filter instance on the host's timeline and
// the media file behind it.
#pragma once

#include <cstdint>

#include "plugin/shared/FilterSettings.h"

// The host time suite's identifiers for 25, 29.97 and 30 frames per second.
constexpr int32_t kRateClass25 = 3;
constexpr int32_t kRateClass2997 = 4;
constexpr int32_t kRateClass30 = 5;
constexpr int32_t kRateClassOther = -1;

// The match name of this filter in the timeline tree.
constexpr const char* kEffectMatchName = "PR.Kronex";

int32_t frameRateClass(const HostTimeBase* timeBase);

// Ticks of one video frame at the record's rate class; cached for the process
// and fetched again from the time suite when the class changes. 0 when the
// suite cannot be had.
int64_t ticksPerFrame(HostRecordHandle record);

// Walks one node tree; matched is 1 below an effect node of this instance.
int32_t walkNode(TimelineSegment* segment, TimelineNode* node, HostRecordHandle record, SourceLocation* location,
                 int32_t matched);

// Updates the caller's copy of the source location (and sourceisdv in the
// record's settings). Returns 1 when a media node under this instance was found.
int32_t locateClip(HostRecordHandle record, SourceLocation* location);

// The location step of the execute and setup calls. Hosts of interface 8 or
// below: the locator runs on a copy of the block's location, which is written
// back when the clip was found. Newer hosts get the version warning and keep the
// saved location. False when the locator did not find the clip or the record
// carries no settings.
bool RefreshSourceLocation(HostRecordHandle record);
