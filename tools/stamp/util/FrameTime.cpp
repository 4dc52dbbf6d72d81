/*
 * Converts frame counts to time in integers, splitting off whole multiples of the numerator to
 * keep the products small.
 */
#include "tools/stamp/util/FrameTime.h"

#include <cstdio>

uint64_t FrameTime(uint64_t frames, uint32_t numerator, uint32_t denominator, uint32_t unitsPerSecond,
                   TimeRounding rounding) {
    const uint64_t divisor = numerator ? numerator : 1;
    const uint64_t perFrame = static_cast<uint64_t>(denominator) * unitsPerSecond;
    // Whole multiples of the numerator give whole units; only the rest rounds.
    const uint64_t rest = frames % divisor * perFrame;
    // At 30000/1001 in hundredths, 100 frames give rest 10010000: down is 333, nearest is 20050000
    // / 60000 = 334.
    const uint64_t restUnits = rounding == TimeRounding::kDown ? rest / divisor : (2 * rest + divisor) / (2 * divisor);
    return frames / divisor * perFrame + restUnits;
}

std::string FramesDuration(uint64_t frames, uint32_t numerator, uint32_t denominator) {
    // Rounded once, before the split, so a carry reaches the minutes: 59.996 s reads 0:01:00.00,
    // not 60 seconds.
    const uint64_t hundredths = FrameTime(frames, numerator, denominator, 100, TimeRounding::kNearest);
    const uint64_t whole = hundredths / 100;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%02llu", static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}
