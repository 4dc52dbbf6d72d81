/*
 * Runs the frames through the plug-in in one loop on the calling thread: read a whole frame into
 * the host's source buffer, render it, write the result buffer to the encoder. Both buffers are
 * slot 0 and are reused, so a frame must be fully written before the next is read. An empty error
 * string at the loop's end means success.
 */
#include "tools/stamp/FramePump.h"

#include "tools/stamp/ProcessLauncher.h"
#include "tools/stamp/ProgressLine.h"
#include "tools/stamp/StampHost.h"

namespace {

// Fills a whole buffer from a stream; the bytes read (fewer at its end).
size_t ReadFully(HANDLE stream, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        // A pipe may hand over less than asked, hence the loop; a failed read counts as the end,
        // since a closed pipe reports one.
        if (!ReadFile(stream, buffer + done, static_cast<DWORD>(size - done), &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

bool WriteFully(HANDLE stream, const uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        if (!WriteFile(stream, buffer + done, static_cast<DWORD>(size - done), &put, nullptr) || put == 0) {
            return false;
        }
        done += put;
    }
    return true;
}

class CStopwatch {
public:
    CStopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Seconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

}  // namespace

bool PumpFrames(CChildProcess& decoder, CChildProcess& encoder, CStampHost& host, CProgressLine& progress,
                uint32_t* frames, PumpTimes* times, std::string* error) {
    const size_t frameBytes = host.FrameBytes();
    CStopwatch whole;
    *frames = 0;
    error->clear();
    for (;;) {
        double mark = whole.Seconds();
        const size_t got = ReadFully(decoder.Stream(), host.SourcePixels(0), frameBytes);
        // Added up over the frames, whereas total is set once, so the caller passes zeroed times.
        times->waitingForFrames += whole.Seconds() - mark;
        if (got == 0) break;
        // With 1000-byte frames, 2500 bytes give frames 0 and 1, then 500 bytes end inside frame
        // 2.
        if (got != frameBytes) {
            *error = "the decoder ended inside frame " + std::to_string(*frames);
            break;
        }
        mark = whole.Seconds();
        const int32_t status = host.RenderFrame(*frames, 0, 0);
        times->plugin += whole.Seconds() - mark;
        if (status != 0) {
            *error = "the plug-in failed on frame " + std::to_string(*frames) + " (" + std::to_string(status) + ")";
            break;
        }
        mark = whole.Seconds();
        const bool written = WriteFully(encoder.Stream(), host.ResultPixels(0), frameBytes);
        times->waitingForEncoder += whole.Seconds() - mark;
        if (!written) {
            *error = "ffmpeg stopped taking frames at frame " + std::to_string(*frames);
            break;
        }
        // Counted only once written, so after a failure this is also the failing frame's
        // zero-based number.
        ++*frames;
        progress.Update(*frames);
    }
    if (!error->empty()) {
        decoder.Kill();
        encoder.Kill();
    }
    times->total = whole.Seconds();
    return error->empty();
}
