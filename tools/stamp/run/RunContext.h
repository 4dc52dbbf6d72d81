// What every job of a run shares: the request, the launcher that starts its
// children, and the rules over what it may write.
#pragma once

#include <set>
#include <string>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/options/StampOptions.h"
#include "tools/stamp/output/OutputRules.h"
#include "tools/stamp/util/InputTurns.h"

struct RunContext {
    const StampOptions& options;
    CProcessLauncher& launcher;
    const COutputRules& rules;
    // The outputs named so far, in lower case: the pieces that are named once an
    // input's recordings are read make way for them, each input in its turn.
    std::set<std::wstring>* named;
    CInputTurns* turns = nullptr;  // names that depend on the work are decided in input order
};
