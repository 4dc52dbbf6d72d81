// Moves frames from the decoder through the plug-in to the encoder. Reading and
// writing run on threads of their own, so that the pipes are served while the
// plug-in draws; xFilter itself is called on the calling thread only, one frame
// after the other, as an editor calls it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CChildProcess;
class CProgressLine;
class CStampHost;

// Seconds the plug-in's thread spent on each part of the run.
struct PumpTimes {
    double waitingForFrames = 0.0;  // no decoded frame was ready
    double plugin = 0.0;            // in xFilter
    double waitingForEncoder = 0.0; // every buffer was still queued for the encoder
    double total = 0.0;
};

// Runs to the decoder's end. On any failure both children are ended, so that
// no thread stays blocked on their pipes, and the message says what failed.
bool PumpFrames(CChildProcess& decoder, CChildProcess& encoder, CStampHost& host, CProgressLine& progress,
                uint32_t* frames, PumpTimes* times, std::string* error);
