// Frame positions as time. At a rate of numerator / denominator frames a second,
// `frames` frames last frames x denominator / numerator seconds; this is worked
// out in whole numbers, so that every build gives the same (the x87 of 32-bit
// builds included) and an hour at 30000/1001 does not drift. Each use rounds to
// its unit as it says: down, or to the nearest unit with halves up.
#pragma once

#include <cstdint>
#include <string>

enum class TimeRounding { kDown, kNearest };

// The time of `frames` frames in units of 1/unitsPerSecond. A rate whose
// numerator is 0 counts as one of 1. Exact while denominator x unitsPerSecond x
// numerator stays within 64 bits, as DV's rates do by far.
uint64_t FrameTime(uint64_t frames, uint32_t numerator, uint32_t denominator, uint32_t unitsPerSecond,
                   TimeRounding rounding);
// "1:02:03.04": hours, minutes, seconds and hundredths (nearest).
std::string FramesDuration(uint64_t frames, uint32_t numerator, uint32_t denominator);
