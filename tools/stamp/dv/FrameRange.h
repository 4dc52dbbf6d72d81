// A stretch of an input's frames, the unit of every piece, cue track and scan.
#pragma once

#include <cstdint>

// First and count; count 0 means to the end.
struct FrameRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// The frames the range holds of an input whose frames stop at `available`: its
// count, or all that is left after first when the count is 0. This is the one
// place where "count 0" becomes a number.
inline uint32_t FramesOf(const FrameRange& range, uint32_t available) {
    if (range.count != 0) return range.count;
    return range.first < available ? available - range.first : 0;
}

// The frames of the range that a reader of `available` frames can give: never
// past its end.
inline uint32_t ReadableFramesOf(const FrameRange& range, uint32_t available) {
    const uint32_t left = range.first < available ? available - range.first : 0;
    const uint32_t frames = FramesOf(range, available);
    return frames < left ? frames : left;
}
