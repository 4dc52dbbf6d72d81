// The launcher of a run: through the Linux wrapper's process bridge when it set
// one up, otherwise Windows' own.
#pragma once

#include <memory>
#include <string>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"

// bridgeDir empty: Windows starts the children.
std::unique_ptr<CProcessLauncher> MakeLauncher(const std::wstring& bridgeDir, std::string* error);
