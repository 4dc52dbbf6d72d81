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

// Builds an image from a file's contents in order: runs of zeros become holes.
class CSparseImageEncoder {
public:
    void Data(const uint8_t* data, size_t size);
    void Hole(uint64_t size) { hole += size; }
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> image;
    uint64_t hole = 0;
};

// The image of a file's contents.
std::vector<uint8_t> EncodeSparseImage(const std::vector<uint8_t>& contents);
// The image of a sparse file, read by its extents of data: a file past 4 GiB costs
// only the bytes written into it.
bool EncodeSparseFile(const char* path, std::vector<uint8_t>* image);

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
