#include "tools/stamp/InputCheck.h"

#include <windows.h>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/TextConvert.h"

std::wstring FullPathOf(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

bool CheckDvAviInput(CProcessLauncher& launcher, const std::wstring& path, DvAviInput* input, std::string* error) {
    const std::string shown = Utf8FromWide(path);
    input->fullPath = FullPathOf(path);
    const DWORD attributes = GetFileAttributesW(input->fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = "cannot find " + shown;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = shown + " is a folder, not a DV AVI file";
        return false;
    }
    if (!launcher.ChildPath(input->fullPath, &input->childPath)) {
        *error = "cannot name " + shown + " for ffmpeg";
        return false;
    }
    if (!ProbeMedia(launcher, input->childPath, shown, &input->media, error)) return false;
    *error = DescribeIfNotDvAvi(input->media, shown);
    if (!error->empty()) return false;
    if (input->media.width <= 0 || input->media.height <= 0 || input->media.rateNumerator == 0) {
        *error = "ffprobe reports no frame size or rate for " + shown;
        return false;
    }
    if (!AnsiFromUtf8(Utf8FromWide(input->fullPath), &input->ansiPath)) {
        *error = "the plug-in cannot open " + shown + ": its path has characters outside the system code page";
        return false;
    }
    CDvAviReader reader;
    if (!reader.Open(input->ansiPath.c_str()) || reader.dvtype == 0) {
        *error = "the plug-in's DV reader cannot read " + shown + " (reader error " +
                 std::to_string(reader.lasterror) + ")";
        return false;
    }
    input->frameCount = reader.framecount;
    input->pal = reader.ispal == 1;
    return true;
}
