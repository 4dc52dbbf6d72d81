// A frame's recording date and time as a point on one clock, and the rule that
// tells whether two frames belong to the same recording.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CDvPackReader;
class CTimecode;

enum class FrameState { kUnreadable, kUndated, kDated };

struct FrameClock {
    FrameState state = FrameState::kUnreadable;
    SYSTEMTIME time{};   // kDated only
    ULONGLONG stamp = 0; // kDated only: the time in 100-nanosecond units
    bool timecode = false;  // the frame holds a tape timecode (readable frames only)
};

// tape, when given, receives the frame's tape timecode (zero when it has none).
FrameClock ReadFrameClock(CDvPackReader& reader, uint32_t frame, CTimecode* tape);

// The recording date and time of the first of the frames that has one; false
// when none has.
bool FirstRecordingTime(CDvPackReader& reader, uint32_t frames, SYSTEMTIME* time);

// Within a recording the clock stands or moves on, by at most the seconds that
// can pass between the two frames; anything else is a jump.
bool ClockContinues(ULONGLONG previous, ULONGLONG now, uint32_t seconds);

// The one spelling of a recording's date, "2002-05-07", and of its time of day,
// "09:03:07", every field zero-padded; the forms below join the two.
std::string RecordingDate(const SYSTEMTIME& time);
std::string RecordingClockTime(const SYSTEMTIME& time);
// "2002-05-07,09:03:07": a date and a time as two CSV fields.
std::string DateTimeCsv(const SYSTEMTIME& time);
// "2002-05-07T09:03:07Z", as ffmpeg's creation_time takes it. A DV camcorder's
// clock has no time zone, so the tag holds its reading as it is, marked UTC (the
// only zone the containers know).
std::string CreationTimeText(const SYSTEMTIME& time);
