#include "tools/stamp/util/Interruption.h"

#include <windows.h>

#include <atomic>

#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/ExitCodes.h"

namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own. The events that end the process whatever a
// handler answers (a closed console, log-off, shutdown) go on to the handlers
// registered before this one and to the default.
BOOL WINAPI NoteInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted = true;
    return TRUE;
}

}  // namespace

void CatchInterrupts() {
    SetConsoleCtrlHandler(nullptr, FALSE);  // undoes an inherited "ignore Ctrl-C"
    SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

bool Interrupted() { return interrupted; }

int ReportFailure(const std::string& message) {
    if (Interrupted()) {
        ReportError("interrupted");
        return kExitInterrupted;
    }
    ReportError(message);
    return kExitFailed;
}
