// Temporary files for tests: a unique path in the temporary folder, deleted when the
// object goes out of scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TempFile {
public:
    explicit TempFile(const char* suffix = ".avi");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const char* path);
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);
// Bytes the file occupies on disk (smaller than its size when it is sparse).
uint64_t AllocatedSize(const char* path);
