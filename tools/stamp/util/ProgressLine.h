// One line on a terminal, rewritten a few times a second: which file, frames
// done, speed, time left; blanked when the work is done. Nothing when the error
// stream is not a terminal.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CProgressLine {
public:
    // label goes in front of the figures, e.g. "file 2 of 5: ".
    CProgressLine(uint32_t totalFrames, bool enabled, const std::string& label = std::string());
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Update(uint32_t framesDone);
    // Later updates count framesBefore more: one line over pieces that each
    // count their own frames from 0.
    void StartPiece(uint32_t framesBefore) { framesBefore_ = framesBefore; }
    // Blanks the line and leaves the cursor at its start.
    void Finish();

private:
    void Show(uint32_t framesDone);

    uint32_t total_;
    bool enabled_;
    std::string label_;
    uint32_t framesBefore_ = 0;
    size_t shownColumns_ = 0;  // of the widest line shown; 0 while none is
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
    LARGE_INTEGER lastShown_{};
};

// Seconds since construction, for --stats.
class CStopwatch {
public:
    CStopwatch();
    double Seconds() const;

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

// "frames 15000  0.21 s  71428 fps (what)" on the error stream, for --stats.
void ReportFrameRate(uint32_t frames, double seconds, const std::string& what);
