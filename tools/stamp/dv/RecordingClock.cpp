/*
 * Turns a frame's pack blocks into a state, a date and a 64-bit stamp, and spells dates as text.
 * ClockContinues works on the stamps, while the text functions take the SYSTEMTIME.
 */
#include "tools/stamp/dv/RecordingClock.h"

#include <cstdio>

#include "plugin/dv/DvMetadata.h"
#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/DvPackReader.h"

namespace {

constexpr ULONGLONG kStampSecond = 10000000;

}  // namespace

FrameClock ReadFrameClock(CDvPackReader& reader, uint32_t frame, CTimecode* tape) {
    FrameClock clock;
    const uint8_t* blocks = reader.PackBlocks(frame);
    if (blocks == nullptr) return clock;
    CTimecode scratch;
    clock.timecode = DecodeTapeTimecode(blocks, reader.Pal(), tape ? tape : &scratch);
    FILETIME file;
    // SystemTimeToFileTime also rejects a date that does not exist, such as 30 February, so that
    // frame counts as undated but keeps its timecode flag.
    if (!DecodeRecordingTime(blocks, reader.Pal(), &clock.time, nullptr) || !SystemTimeToFileTime(&clock.time, &file)) {
        clock.state = FrameState::kUndated;
        return clock;
    }
    clock.state = FrameState::kDated;
    clock.stamp = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return clock;
}

bool FirstRecordingTime(CDvPackReader& reader, uint32_t frames, SYSTEMTIME* time) {
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const FrameClock clock = ReadFrameClock(reader, frame, nullptr);
        if (clock.state == FrameState::kDated) {
            *time = clock.time;
            return true;
        }
    }
    return false;
}

bool ClockContinues(ULONGLONG previous, ULONGLONG now, uint32_t seconds) {
    // The order test comes first because the unsigned difference would wrap if the clock ran
    // backwards. With seconds at 1, 09:03:07 to 09:03:08 continues and 09:03:07 to 09:03:09 is a
    // jump.
    return now >= previous && now - previous <= seconds * kStampSecond;
}

std::string RecordingDate(const SYSTEMTIME& time) {
    // Even three five-digit WORD values with their dashes and terminator take 18 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", time.wYear, time.wMonth, time.wDay);
    return text;
}

std::string RecordingClockTime(const SYSTEMTIME& time) {
    char text[24];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::string DateTimeCsv(const SYSTEMTIME& time) { return RecordingDate(time) + "," + RecordingClockTime(time); }

std::string CreationTimeText(const SYSTEMTIME& time) {
    return RecordingDate(time) + "T" + RecordingClockTime(time) + "Z";
}
