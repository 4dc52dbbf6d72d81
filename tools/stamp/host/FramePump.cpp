/*
 * Carries one frame at a time from the decoder through the plug-in to the encoder, so a single
 * frame buffer serves the whole run. Each way out of the loop sets how the run ended, and one
 * place after it kills both children unless the decoder ended between frames.
 */
#include "tools/stamp/host/FramePump.h"

#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/host/PipeFrame.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/util/StreamIo.h"

PumpEnd PumpFrames(CChildProcess& decoder, CChildProcess& encoder, CStampHost& host, CPipeFrame& frame,
                   CProgressLine& progress, uint32_t* frames, PumpTimes* times, std::string* error) {
    const size_t frameBytes = frame.Bytes();
    CStopwatch whole;
    *frames = 0;
    error->clear();
    PumpEnd end = PumpEnd::kDone;
    for (;;) {
        if (Interrupted()) {
            *error = "interrupted";
            end = PumpEnd::kInterrupted;
            break;
        }
        double mark = whole.Seconds();
        const size_t got = ReadFully(decoder.Stream(), frame.Buffer(), frameBytes);
        // Added to the caller's figure, while total is overwritten: the parts match it only if
        // PumpTimes starts zeroed.
        times->waitingForFrames += whole.Seconds() - mark;
        // Only an end between frames is regular: for 720x576 BGRA, 0 bytes finish the run, while
        // 1,000,000 of 1,658,880 mean a cut frame.
        if (got == 0) break;
        if (got != frameBytes) {
            *error = "the decoder ended inside frame " + std::to_string(*frames);
            end = PumpEnd::kDecoderCut;
            break;
        }
        mark = whole.Seconds();
        frame.HandToPlugin();
        times->converting += whole.Seconds() - mark;
        mark = whole.Seconds();
        const int32_t status = host.RenderFrame(*frames);
        times->plugin += whole.Seconds() - mark;
        if (status != 0) {
            *error = "the plug-in failed on frame " + std::to_string(*frames) + " (" + std::to_string(status) + ")";
            end = PumpEnd::kPluginFailed;
            break;
        }
        mark = whole.Seconds();
        const uint8_t* result = frame.TakeFromPlugin();
        times->converting += whole.Seconds() - mark;
        mark = whole.Seconds();
        const bool written = WriteFully(encoder.Stream(), result, frameBytes);
        times->waitingForEncoder += whole.Seconds() - mark;
        if (!written) {
            *error = "ffmpeg stopped taking frames at frame " + std::to_string(*frames);
            end = PumpEnd::kEncoderStopped;
            break;
        }
        // Counted only once written whole: a failure on frame 3 leaves 3 here, for frames 0 to 2.
        ++*frames;
        progress.Update(*frames);
    }
    if (end != PumpEnd::kDone) {
        decoder.Kill();
        encoder.Kill();
    }
    times->total = whole.Seconds();
    return end;
}
