#pragma once

#include <string>
#include <vector>

// Folders made for a run's outputs. Those still empty when the run ends (all its
// inputs failed or were skipped, or it was interrupted) go again, so that a run
// that wrote nothing leaves nothing behind.
class CMadeFolders {
public:
    CMadeFolders() = default;
    ~CMadeFolders();
    CMadeFolders(const CMadeFolders&) = delete;
    CMadeFolders& operator=(const CMadeFolders&) = delete;

    // Makes a folder and the folders above it that are missing; true when it is there.
    bool Make(const std::wstring& fullPath);

private:
    std::vector<std::wstring> made_;  // outermost first
};
