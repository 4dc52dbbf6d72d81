// A timecode value: a frame count at a frame rate, its hours:minutes:seconds:frames
// label (drop-frame numbered at non-integer rates such as 29.97) and three print forms.
#pragma once

#include <cstddef>
#include <cstdint>

// Print forms of Format and FormatFrames.
constexpr int kTimecodeSmpte = 0;   // hh:mm:ss:ff
constexpr int kTimecodeTime = 1;    // hh:mm:ss.mmm
constexpr int kTimecodeFrames = 2;  // plain frame count

class CTimecode {
public:
    double fps = 25.0;
    int32_t numerator = 25;
    int32_t denominator = 1;
    double realseconds = 0.0;
    int32_t framecount = 0;
    char separator = ':';
    int32_t showframes = 1;
    int32_t showhours = 1;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t milliseconds = 0;

    // The two DV rates: above 27 frames per second 29.97 (drop-frame), otherwise 25.
    // The label is not recomputed.
    void SetStandard(double rate);
    // Any rate as a fraction; a zero denominator changes nothing. The label is not recomputed.
    void SetRate(int32_t rateNumerator, int32_t rateDenominator);
    // Sets the count and recomputes the label, realseconds and milliseconds.
    void SetFrames(uint32_t count);
    // Sets the value from a label, carrying overflowing fields upward, and returns the
    // resulting label as four bytes: frames in bits 0-7, seconds 8-15, minutes 16-23,
    // hours 24-31. A zero rate returns 0 and changes nothing.
    uint32_t SetPacked(int8_t labelFrames, int8_t labelSeconds, int8_t labelMinutes, int8_t labelHours);
    // Refuses (false, nothing changed) hours above 99, minutes or seconds above 59 and
    // frames above the rate; otherwise sets the value from the label.
    bool SetHMSF(int32_t labelHours, int32_t labelMinutes, int32_t labelSeconds, int32_t labelFrames);
    // Sets the count of the frame at t seconds and returns realseconds.
    double SetSeconds(double t);
    // Prints the current value in a form (kTimecodeSmpte, kTimecodeTime, kTimecodeFrames);
    // any other form gives "". Always zero-terminated within capacity (when capacity > 0).
    void Format(char* out, size_t capacity, int form) const;
    void FormatFrames(uint32_t count, char* out, size_t capacity, int form);
};
