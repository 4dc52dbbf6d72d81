// Moves frames from the decoder through the plug-in to the encoder, one after the
// other on the calling thread, as an editor calls xFilter. (Reading and writing
// on threads of their own was slower under Wine: the two cores are busy with the
// plug-in and the two ffmpeg processes, and every hand-over between threads is a
// round trip to the Wine server.)
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CChildProcess;
class CPipeFrame;
class CProgressLine;
class CStampHost;

// Seconds the plug-in's thread spent on each part of the run.
struct PumpTimes {
    double waitingForFrames = 0.0;  // no decoded frame was ready
    double converting = 0.0;        // planar frames to the plug-in's BGRA and back
    double plugin = 0.0;            // in xFilter
    double waitingForEncoder = 0.0; // the encoder had not taken the last frame yet
    double total = 0.0;
};

// How a pump ended: what the caller decides on, beside the message to print.
enum class PumpEnd {
    kDone,            // the decoder ended after a whole frame
    kInterrupted,
    kDecoderCut,      // the decoder ended inside a frame
    kPluginFailed,
    kEncoderStopped,  // the encoder took no more frames: it ended or failed
};

// Runs to the decoder's end or an interruption. On any failure both children
// are ended, so that no thread stays blocked on their pipes, and the message
// says what failed.
PumpEnd PumpFrames(CChildProcess& decoder, CChildProcess& encoder, CStampHost& host, CPipeFrame& frame,
                   CProgressLine& progress, uint32_t* frames, PumpTimes* times, std::string* error);
