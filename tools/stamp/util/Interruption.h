// Ctrl-C, Ctrl-Break and, under Wine, SIGINT: the run winds up in order instead
// of ending on the spot. The children end (they got the same signal, or the
// process bridge ends them), every owner removes its temporaries, a batch prints
// its summary, and the tool says it was interrupted and exits with
// kExitInterrupted, as shells expect of a program stopped by SIGINT.
#pragma once

#include <string>

#include "tools/stamp/util/ExitCodes.h"

// From here on an interrupt only sets the flag, also when the process was
// started with Ctrl-C ignored (a job a script started in the background).
void CatchInterrupts();
bool Interrupted();
// Reports a run that failed and returns its exit status: an interruption when
// the run was interrupted (what failed then was the children it ended),
// otherwise the message and kExitFailed.
int ReportFailure(const std::string& message);
