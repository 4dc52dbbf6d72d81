// Children started by Windows, connected through anonymous pipes.
#pragma once

#include "tools/stamp/ffmpeg/ProcessLauncher.h"

class CWin32Launcher : public CProcessLauncher {
public:
    std::unique_ptr<CChildProcess> Start(const std::vector<std::string>& argv, ChildStream stream,
                                         std::string* error) override;
    bool ChildPath(const std::wstring& fullPath, std::string* path) override;
    // Temporaries are deleted by their owners; a console control handler
    // deletes those still there when a closed window ends the process.
    bool RegisterTemporary(const std::wstring& fullPath, TemporaryKind kind) override;
    std::wstring TemporaryFolder() override;
    PlaceResult PlaceFile(const std::wstring& tempPath, const std::wstring& finalPath, bool replace,
                          std::string* reason) override;
    PathKind KindOf(const std::wstring& fullPath) override;
};

// One argument quoted so that the child's CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);
