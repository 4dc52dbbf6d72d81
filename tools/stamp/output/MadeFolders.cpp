#include "tools/stamp/output/MadeFolders.h"

#include <windows.h>

#include "tools/stamp/util/Paths.h"

CMadeFolders::~CMadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(it->c_str());  // fails unless empty
}

bool CMadeFolders::Make(const std::wstring& fullPath) {
    if (IsFolder(fullPath)) return true;
    const std::wstring parent = FolderOf(fullPath);
    // A drive's root ends the climb: it is there or nothing can be made.
    if (parent.size() < fullPath.size() && parent.size() > 2 && !Make(parent)) return false;
    if (CreateDirectoryW(fullPath.c_str(), nullptr)) {
        made_.push_back(fullPath);
        return true;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS;
}
