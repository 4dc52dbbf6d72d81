// One line on a terminal, rewritten a few times a second: frames done, speed,
// time left. Nothing when the error stream is not a terminal.
#pragma once

#include <windows.h>

#include <cstdint>

class CProgressLine {
public:
    CProgressLine(uint32_t totalFrames, bool enabled);
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Update(uint32_t framesDone);
    // Ends the line (the last figures stay on screen).
    void Finish();

private:
    void Show(uint32_t framesDone);

    uint32_t total_;
    bool enabled_;
    bool shown_ = false;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
    LARGE_INTEGER lastShown_{};
};
