// The recordings ("shots") on a tape: stretches of frames whose recording clock
// runs on without a jump, and which no start marker of the camcorder divides. A short disturbance inside a recording (a few frames
// with no readable date, or with a damaged one) does not split it when the clock
// after it continues the clock before it; a longer stretch without a date is a
// shot of its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/RecordingClock.h"

class CDamageTally;
class CDvPackReader;
class CProgressLine;
struct FrameFacts;

// What a shot starts with.
enum class ShotStart { kFileStart, kClockJump, kNoDate, kStartMarker };

// What the shots are found from, for each frame.
struct ShotFrame {
    FrameClock clock;
    bool startMarker = false;  // the camcorder marks a recording's start here
    bool damaged = false;
};

struct Shot {
    uint32_t first = 0;  // frame numbers, both inside the shot
    uint32_t last = 0;
    bool dated = false;
    SYSTEMTIME firstTime{};  // dated shots only
    SYSTEMTIME lastTime{};
    ULONGLONG firstStamp = 0;
    ULONGLONG lastStamp = 0;
    ShotStart start = ShotStart::kFileStart;
    uint32_t damagedFrames = 0;
};

// The longest disturbance that a recording bridges.
constexpr uint32_t kMaxDisturbanceFrames = 12;

// What the shots are found from in a frame's facts.
ShotFrame ShotFrameOf(const FrameFacts& facts);

// frames: every frame in order; framesPerSecond: 25 or 30. A start marker
// splits where the frame before has none: camcorders mark a few frames.
std::vector<Shot> FindShots(const std::vector<ShotFrame>& frames, uint32_t framesPerSecond);
// Reads the first `frames` frames of an open reader; stops early when the run
// is interrupted. progress, when given, follows the frames; damage, when given,
// gathers the frames' damage.
std::vector<Shot> ReadShots(CDvPackReader& reader, uint32_t frames, CProgressLine* progress = nullptr,
                            CDamageTally* damage = nullptr);

// "file start", "clock jump", "no date", "start marker".
const char* ShotStartText(ShotStart start);

constexpr const char* kShotListHeader =
    "shot,first_frame,last_frame,first_date,first_time,last_date,last_time,duration,reason,damaged_frames\n";
// One CSV row; the duration as H:MM:SS.ss at the rate numerator / denominator.
std::string ShotRow(size_t number, const Shot& shot, uint32_t rateNumerator, uint32_t rateDenominator);
