// The figures that a tape's report page and the index of tapes show, as text:
// time codes, the tape's format, spans of recording dates and counts of damage;
// durations, dates and counts in words as the rest of the tool writes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/report/TapeDescription.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/FrameTime.h"

// "10:20:30:12" at the tape's rate; empty for kNoTapeTimecode.
std::string TapeTimecodeText(int32_t timecode, bool pal);
// "PAL, 25 frames/s; audio 48 kHz, 16 bit, 2 channels".
std::string TapeFormatText(const TapeReport& tape);

// The first and last recording date and time on the tape.
struct RecordedSpan {
    bool dated = false;  // false: no recording carries a date
    SYSTEMTIME first{};
    SYSTEMTIME last{};
};
RecordedSpan TapeRecordedSpan(const TapeReport& tape);
// "2002-05-07 09:03:07 to 10:11:12", the end's date only when it differs.
std::string SpanText(const SYSTEMTIME& first, const SYSTEMTIME& last);

// What the frames first to last (clamped to the tape) say about their damage.
struct DamageCount {
    uint32_t concealedFrames[2] = {};  // frames with concealed video blocks on each head
    uint32_t concealedBlocks[2] = {};
    uint32_t concealedAnyFrames = 0;   // on either head
    uint32_t uncorrectedFrames = 0;
    uint32_t audioErrorFrames = 0;
    uint32_t audioErrorSamples = 0;
    uint32_t noAudioFrames = 0;        // frames with DIF sequences that carry no audio (tapes with audio only)
    uint32_t unreadFrames = 0;
    bool Any() const {
        return concealedAnyFrames + uncorrectedFrames + audioErrorFrames + noAudioFrames + unreadFrames != 0;
    }
};
DamageCount CountDamage(const TapeReport& tape, uint32_t first, uint32_t last);
// "12 frames with concealed video blocks (head A: 12 frames, 340 blocks; head
// B: none); 3 frames with audio errors (96 samples)", or "none".
std::string DamageText(const DamageCount& damage);

// The time code of the first frame from `first` to `last` that has one, or of
// the last such frame; kNoTapeTimecode when none has.
int32_t FirstTimecode(const TapeReport& tape, uint32_t first, uint32_t last);
int32_t LastTimecode(const TapeReport& tape, uint32_t first, uint32_t last);
