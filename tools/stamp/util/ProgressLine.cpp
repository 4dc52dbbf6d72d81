/*
 * Shows progress on the error stream, or through the sink when ErrRoute gives one, and times runs
 * with the performance counter. Update limits how often Show builds and writes a line; Show
 * records the widest line, and Finish uses that width to blank it. Finish also ends all further
 * updates, and the destructor calls it for owners that did not.
 */
#include "tools/stamp/util/ProgressLine.h"

#include <cstdio>

#include "tools/stamp/util/Console.h"

namespace {

constexpr double kSecondsBetweenUpdates = 0.25;

double SecondsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    // Ticks are subtracted as integers before the conversion, so large counter values cost no
    // precision.
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

CProgressLine::CProgressLine(uint32_t totalFrames, bool enabled, const std::string& label)
    : total_(totalFrames), enabled_(enabled), label_(label) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    // Counting from the start holds the first line back a quarter of a second, so shorter runs
    // show none.
    lastShown_ = start_;
}

CProgressLine::~CProgressLine() { Finish(); }

void CProgressLine::Update(uint32_t framesDone) {
    if (!enabled_) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (SecondsBetween(lastShown_, now, frequency_) < kSecondsBetweenUpdates) return;
    lastShown_ = now;
    Show(framesDone);
}

void CProgressLine::Show(uint32_t framesDone) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double elapsed = SecondsBetween(start_, now, frequency_);
    const double fps = elapsed > 0.0 ? framesDone / elapsed : 0.0;
    char line[160];
    // Without a speed there is nothing to divide by, and with framesDone above total_ the unsigned
    // difference would wrap; both cases drop the time left.
    if (fps > 0.0 && total_ >= framesDone) {
        // 300 of 1000 frames in 10 s is 30 fps; 700 / 30 + 0.5 truncates to 23, shown as 0:00:23.
        const unsigned left = static_cast<unsigned>((total_ - framesDone) / fps + 0.5);
        std::snprintf(line, sizeof line, "frame %u of %u  %.1f fps  %u:%02u:%02u left   ", framesDone, total_, fps,
                      left / 3600, left / 60 % 60, left % 60);
    } else {
        std::snprintf(line, sizeof line, "frame %u of %u   ", framesDone, total_);
    }
    const std::string text = label_ + line;  // plain ASCII: a byte a column
    if (CErrSink* sink = ErrRoute()) {
        sink->Progress(text);
    } else {
        WriteErr("\r" + text);
    }
    // The widest line counts, since a shorter one written over it can leave its tail on screen.
    if (text.size() > shownColumns_) shownColumns_ = text.size();
}

void CProgressLine::Finish() {
    // Blanked, so that what follows (the result, a message) takes the line.
    if (shownColumns_ && ErrRoute()) {
        ErrRoute()->Progress(std::string());
    } else if (shownColumns_) {
        WriteErr("\r" + std::string(shownColumns_, ' ') + "\r");
    }
    // Zero makes a second call, such as the destructor's, write nothing.
    shownColumns_ = 0;
    enabled_ = false;
}

CStopwatch::CStopwatch() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
}

double CStopwatch::Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return SecondsBetween(start_, now, frequency_);
}

void ReportFrameRate(uint32_t frames, double seconds, const std::string& what) {
    char text[200];
    std::snprintf(text, sizeof text, "frames %u  %.2f s  %.0f fps (%s)\n", frames, seconds,
                  seconds > 0.0 ? frames / seconds : 0.0, what.c_str());
    WriteErr(text);
}
