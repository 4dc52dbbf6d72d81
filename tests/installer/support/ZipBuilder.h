// Small zip archives for the extraction tests: stored or deflated entries
// with chosen names and times, and hooks to damage them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
    bool deflate = true;
    uint32_t dosDateTime = 0x34A74861;  // 2006-05-07 09:03:02
    uint32_t externalAttributes = 0x20;  // MS-DOS archive bit
};

struct BuiltZip {
    std::vector<uint8_t> bytes;
    std::vector<size_t> dataOffsets;  // where each entry's compressed data starts
};

BuiltZip BuildZip(const std::vector<ZipEntry>& entries);

// Bytes that do not compress to nothing: a counter mixed with a pattern.
std::vector<uint8_t> SampleBytes(size_t size, uint8_t seed);
