// The reader target's input format: a file as a list of extents, each a u32 count
// of hole bytes to skip, a u16 length and that many bytes of data. A DV file is
// mostly frame data the reader never looks at, so its image is a few KB, and an
// extent can lie gigabytes into the file at no cost on disk: sizes that claim
// gigabytes can point inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files beyond this are cut here.
constexpr uint64_t kMaxImageFileSize = 64ULL << 30;

// Writes the image as a sparse file at path; false when it cannot be written.
bool WriteSparseImage(const char* path, const uint8_t* data, size_t size);

// The image of a file's contents: runs of zeros become holes.
std::vector<uint8_t> EncodeSparseImage(const std::vector<uint8_t>& contents);

// A private path in memory-backed storage, removed when the owner goes.
class ScratchPath {
public:
    ScratchPath();
    ~ScratchPath();
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};
