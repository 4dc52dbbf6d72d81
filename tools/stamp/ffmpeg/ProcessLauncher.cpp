#include "tools/stamp/ffmpeg/ProcessLauncher.h"

CChildProcess::~CChildProcess() { CloseStream(); }

void CChildProcess::EndIfRunning() {
    if (!waited_) Kill();
}

void CChildProcess::CloseStream() {
    stream_.Reset();
}

int32_t CChildProcess::Wait() {
    CloseStream();
    if (!waited_) exitCode_ = WaitForExit();
    waited_ = true;
    return exitCode_;
}

// The stream stays open: another thread may still be blocked on it, and the
// end of the child ends that wait.
void CChildProcess::Kill() {
    if (waited_) return;
    Terminate();
    exitCode_ = WaitForExit();
    waited_ = true;
}
