/*
 * Chooses how children start: directly for an empty bridgeDir, otherwise through a bridge that
 * must connect first, with null returned on failure.
 */
#include "tools/stamp/ffmpeg/Launchers.h"

#include "tools/stamp/ffmpeg/BridgeLauncher.h"
#include "tools/stamp/ffmpeg/Win32Launcher.h"

std::unique_ptr<CProcessLauncher> MakeLauncher(const std::wstring& bridgeDir, std::string* error) {
    if (bridgeDir.empty()) return std::make_unique<CWin32Launcher>();
    auto bridge = std::make_unique<CBridgeLauncher>();
    if (!bridge->Connect(bridgeDir, error)) return nullptr;
    return bridge;
}
