// The recording date, time and tape timecode of every frame, as the plug-in's
// reader finds them, as CSV: where a tape's clock jumps shows at a glance.
#pragma once

#include <windows.h>

#include <string>

#include "tools/stamp/StampOptions.h"

class CDvAviReader;

// One CSV row for a frame; previous carries the last recording time between calls.
std::string DumpRow(CDvAviReader& reader, uint32_t frame, ULONGLONG* previous);
constexpr const char* kDumpHeader = "frame,date,time,timecode,note\n";

// Exit codes as RunStamp.
int RunDump(const StampOptions& options);
