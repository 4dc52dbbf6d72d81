// A run of the tool as the options ask for it, the same set-up for every kind:
// the launcher, the plan with every output checked, the caption options'
// pictures, then the run itself (stamping or copies, subtitles, lists).
#pragma once

#include "tools/stamp/options/StampOptions.h"

// The exit statuses of util/ExitCodes.h.
int RunRequest(const StampOptions& options);
