// Lists of what the plug-in's reader finds in the input, as CSV: the recording
// date, time and tape timecode of every frame (where a tape's clock jumps shows
// at a glance), or the recordings ("shots") on the tape.
#pragma once

#include <windows.h>

#include <string>

#include "tools/stamp/options/StampOptions.h"

class CDvPackReader;
struct RunContext;
struct StampJob;

class CDamageTally;

// One CSV row for a frame; previous carries the last recording time between
// calls, damage (when given) gathers the frames' damage.
std::string DumpRow(CDvPackReader& reader, uint32_t frame, ULONGLONG* previous, CDamageTally* damage = nullptr);
constexpr const char* kDumpHeader =
    "frame,date,time,timecode,note,iris,shutter,gain,exposure,white_balance,focus,zoom,stabiliser,"
    "concealed_even,concealed_odd,uncorrected,audio_error_samples,sequences_without_audio,marks\n";

// --dump and --shots of the job's input into its output (standard output when
// it has none). Exit codes as RunStamp, and kExitReaderGone when the reader of
// standard output has gone.
int RunListing(const RunContext& run, const StampJob& job);
