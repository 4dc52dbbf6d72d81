// The listing the payload step writes beside the archive ("NN DOSTIME path"
// per entry, paths as Wine sees them), and whole-file reads to compare
// installed files with their sources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct PayloadSource {
    int entry;
    uint32_t dosDateTime;
    std::wstring path;
};

// The entries in the order of the listing; empty when it cannot be read.
std::vector<PayloadSource> ReadPayloadListing(const std::wstring& listing);

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::wstring& path);
