// Files for the installer's tests: a temporary folder tree, whole-file reads,
// and the listing of the payload's sources that the build writes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/setupcheck/PayloadListing.h"

// A new folder under the temporary folder, removed with all it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

bool WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::wstring& path);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::wstring> FolderNames(const std::wstring& folder);

// What the build packed into the archive this test program carries, in entry order.
std::vector<PayloadSource> BuiltPayloadListing();

// The test program's own payload resource ("DATA" 136).
std::vector<uint8_t> BuiltPayload();
