/*
 * Reads when a frame of a DV clip was recorded and tells whether two such times follow each other.
 * ReadFrameClock sorts a frame into dated, undated or unreadable and gives a dated one a 64-bit
 * stamp, the form ClockContinues compares. FirstRecordingTime walks a range until a dated frame
 * turns up.
 */
#include "tools/stamp/RecordingClock.h"

#include <cstdio>

#include "plugin/dv/DvMetadata.h"

namespace {

// FILETIME counts steps of 100 ns.
constexpr ULONGLONG kStampSecond = 10000000;
constexpr int kUntouched = -12345;

}  // namespace

FrameClock ReadFrameClock(CDvAviReader& reader, uint32_t frame, CTimecode* tape) {
    FrameClock clock;
    // A frame without a date comes back zeroed; one that cannot be read, untouched.
    tm recorded{};
    recorded.tm_year = kUntouched;
    if (!ReadRecordingTm(reader, frame, &recorded, tape)) {
        clock.state = recorded.tm_year == kUntouched ? FrameState::kUnreadable : FrameState::kUndated;
        return clock;
    }
    // The second read of the frame is served from the reader's cache.
    FILETIME file;
    // A date that does not convert counts as undated, so kDated implies a valid stamp.
    if (!ReadRecordingTime(reader, frame, &clock.time, nullptr) || !SystemTimeToFileTime(&clock.time, &file)) {
        clock.state = FrameState::kUndated;
        return clock;
    }
    clock.state = FrameState::kDated;
    clock.stamp = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return clock;
}

bool FirstRecordingTime(CDvAviReader& reader, uint32_t first, uint32_t end, SYSTEMTIME* time) {
    for (uint32_t frame = first; frame < end; ++frame) {
        const FrameClock clock = ReadFrameClock(reader, frame, nullptr);
        if (clock.state == FrameState::kDated) {
            *time = clock.time;
            return true;
        }
    }
    return false;
}

bool ClockContinues(ULONGLONG previous, ULONGLONG now, uint32_t seconds) {
    // With seconds at 1, a step of 0 or 10000000 continues and 10000001 does not. The first test
    // keeps the unsigned difference from wrapping when the clock goes back.
    return now >= previous && now - previous <= seconds * kStampSecond;
}

std::string DateTimeCsv(const SYSTEMTIME& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u,%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}
