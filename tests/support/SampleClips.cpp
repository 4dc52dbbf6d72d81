/*
 * Builds sample paths from the test program's own folder, so the working directory does not
 * matter.
 */
#include "tests/support/SampleClips.h"

#include <windows.h>

std::string SamplePath(const char* name) {
    char exe[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe, length);
    path.resize(path.rfind('\\') + 1);
    return path + "samples\\" + name;
}
