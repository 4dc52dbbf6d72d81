/*
 * Converts between a frame count, its hours:minutes:seconds:frames label and its real time, and
 * prints the result. SetStandard and SetRate only store the rate, so they come before the call
 * that sets a value. SetPacked, SetHMSF and SetSeconds turn their input into a count for
 * SetFrames, the one method here that writes the label and time fields. Format reads those fields
 * with the separator and the show flags, and FormatFrames does both steps, so it changes the
 * stored value too.
 */
#include "plugin/shared/Timecode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kDropFrameThreshold = 27.0;

// A whole number of frames per second, or 0 when the rate has none that fits an int
// (rates come from project files, and an out-of-range conversion is undefined).
int32_t WholeFps(double value) {
    return (value >= 1.0 && value < 2147483647.0) ? static_cast<int32_t>(value) : 0;
}

// Appends one printed piece; snprintf truncates at the capacity and keeps the zero.
template <typename... Args>
void AppendPiece(char* out, size_t capacity, const char* format, Args... args) {
    const size_t used = strnlen(out, capacity);
    // With room for the terminator alone there is nothing to add; a buffer without a terminator,
    // for which strnlen returns the capacity, stops here too.
    if (used + 1 >= capacity) return;
    snprintf(out + used, capacity - used, format, args...);
}

}  // namespace

void CTimecode::SetStandard(double rate) {
    if (rate > kDropFrameThreshold) {
        fps = 29.97;
        numerator = 2997;
        denominator = 100;
        // The choice uses showframes as it stands at this call; changing the flag later does not
        // change the separator.
        separator = showframes ? ';' : ':';
    } else {
        fps = 25.0;
        numerator = 25;
        denominator = 1;
        separator = ':';
    }
}

void CTimecode::SetRate(int32_t rateNumerator, int32_t rateDenominator) {
    if (rateDenominator == 0) return;
    numerator = rateNumerator;
    denominator = rateDenominator;
    fps = static_cast<double>(rateNumerator) / rateDenominator;
    separator = rateDenominator != 1 ? ';' : ':';
}

void CTimecode::SetFrames(uint32_t count) {
    framecount = static_cast<int32_t>(count);
    // Adding 0.5 rounds to the nearest whole rate: 29.97 becomes 30.47 and gives 30 labels a
    // second.
    const int32_t fpsint = WholeFps(fps + 0.5);

    // Drop-frame numbering: labels 0 and 1 of every minute not divisible by ten are
    // skipped. 64-bit arithmetic keeps rates taken from a project file from overflowing.
    uint32_t labelCount = count;
    const int64_t num = numerator;
    const int64_t den = denominator;
    if (den != 0 && num % den != 0) {
        // At 2997/100 ten minutes hold 17982 frames and one minute 1798.
        const int64_t perTenMinutes = num * 600 / den;
        const int64_t perMinute = num * 60 / den;
        if (perTenMinutes > 0 && perMinute > 0) {
            const uint64_t q = count / static_cast<uint64_t>(perTenMinutes);
            const uint64_t r = count % static_cast<uint64_t>(perTenMinutes);
            // A full ten-minute block skips 18 labels, two in nine of its minutes. Subtracting 2
            // places the step inside a block: frame 1799 gives 1797 / 1798 = 0 and label
            // 00:00:59:29, frame 1800 gives 1 and label number 1802, which is 00:01:00:02.
            const int64_t skippedInBlock = (static_cast<int64_t>(r) - 2) / perMinute;
            labelCount = static_cast<uint32_t>(count + 18 * q + 2 * skippedInBlock);
        }
    }

    if (fpsint != 0) {
        const int32_t n = static_cast<int32_t>(labelCount);
        frames = n % fpsint;
        seconds = (n / fpsint) % 60;
        minutes = (n / fpsint / 60) % 60;
        hours = (n / fpsint / 3600) % 24;
    } else {
        frames = seconds = minutes = hours = 0;
    }

    // Real time comes from the count, not the label number, so skipped labels do not shift it:
    // frame 37 at 25/1 is 1.48 s, or 480 milliseconds.
    realseconds = numerator != 0 ? static_cast<double>(denominator) * count / numerator : 0.0;
    milliseconds = static_cast<int32_t>((realseconds - std::trunc(realseconds)) * 1000.0 + 0.5);
}

uint32_t CTimecode::SetPacked(int8_t labelFrames, int8_t labelSeconds, int8_t labelMinutes, int8_t labelHours) {
    if (fps == 0.0) return 0;
    // A rate without a whole frames field has nothing to carry from.
    const int32_t fpsceil = WholeFps(std::ceil(fps));
    if (fpsceil == 0) return 0;

    int32_t f = labelFrames;
    int32_t s = labelSeconds;
    int32_t m = labelMinutes;
    int32_t h = labelHours;
    // The carry runs from the smallest field up, because a carried unit can overflow the next
    // field: at 25, 59 seconds and 30 frames become one minute and 5 frames.
    if (f >= fpsceil) {
        s += f / fpsceil;
        f %= fpsceil;
    }
    if (s >= 60) {
        m += s / 60;
        s %= 60;
    }
    if (m >= 60) {
        h += m / 60;
        m %= 60;
    }

    const int32_t totalMinutes = h * 60 + m;
    const int32_t totalSeconds = totalMinutes * 60 + s;
    int32_t count;
    if (fps == 25.0) {
        count = totalSeconds * 25 + f;
    } else {
        // Every other rate is counted with the 29.97 drop-frame numbering.
        count = totalSeconds * 30 + f - 2 * totalMinutes + 2 * (totalMinutes / 10);
    }
    // The label is derived anew from the count, so it can differ from the input: at 29.97 the
    // skipped label 00:01:00:00 counts as 1798 and comes back as 00:00:59:28.
    SetFrames(static_cast<uint32_t>(count));

    return (static_cast<uint32_t>(frames) & 0xFF) | ((static_cast<uint32_t>(seconds) & 0xFF) << 8) |
           ((static_cast<uint32_t>(minutes) & 0xFF) << 16) | ((static_cast<uint32_t>(hours) & 0xFF) << 24);
}

bool CTimecode::SetHMSF(int32_t labelHours, int32_t labelMinutes, int32_t labelSeconds, int32_t labelFrames) {
    if (labelHours > 99 || labelMinutes > 59 || labelSeconds > 59 || labelFrames > fps) return false;
    SetPacked(static_cast<int8_t>(labelFrames), static_cast<int8_t>(labelSeconds), static_cast<int8_t>(labelMinutes),
              static_cast<int8_t>(labelHours));
    return true;
}

double CTimecode::SetSeconds(double t) {
    // Converting a double outside the 64-bit range is undefined; such a time has no frame.
    const double count = std::trunc(fps * t);
    const int64_t whole = (count > -9.0e18 && count < 9.0e18) ? static_cast<int64_t>(count) : 0;
    SetFrames(static_cast<uint32_t>(whole));
    // This is the time of the frame, not t: at 25, t = 1.5 falls in frame 37 and returns 1.48.
    return realseconds;
}

void CTimecode::Format(char* out, size_t capacity, int form) const {
    if (out == nullptr || capacity == 0) return;
    // AppendPiece finds its place by the terminator, so the buffer has to start as an empty
    // string.
    out[0] = 0;
    switch (form) {
    case kTimecodeSmpte:
        if (showhours) AppendPiece(out, capacity, "%02d%c", hours, separator);
        AppendPiece(out, capacity, "%02d%c%02d", minutes, separator, seconds);
        if (showframes) AppendPiece(out, capacity, "%c%02d", separator, frames);
        break;
    case kTimecodeTime:
        if (showhours) AppendPiece(out, capacity, "%02d%c", hours, separator);
        AppendPiece(out, capacity, "%02d%c%02d", minutes, separator, seconds);
        if (showframes) AppendPiece(out, capacity, ".%03d", milliseconds);
        break;
    case kTimecodeFrames:
        AppendPiece(out, capacity, "%d", framecount);
        break;
    default:
        break;
    }
}

void CTimecode::FormatFrames(uint32_t count, char* out, size_t capacity, int form) {
    SetFrames(count);
    Format(out, capacity, form);
}
