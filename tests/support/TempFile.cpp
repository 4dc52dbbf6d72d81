/*
 * Provides unique temporary file names that are cleaned up with their object, and whole-file
 * helpers for reading, writing and measuring disk use.
 */
#include "tests/support/TempFile.h"

#include <windows.h>

#include <cstdio>

TempFile::TempFile(const char* suffix) {
    static unsigned counter = 0;
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    // A result of MAX_PATH or more means the buffer was too small; an empty folder makes the name
    // relative to the current directory.
    if (length == 0 || length >= MAX_PATH) folder[0] = 0;
    char name[MAX_PATH];
    // The process ID keeps programs running at once apart, the counter the objects within one.
    snprintf(name, sizeof(name), "%skronex-%lu-%u%s", folder, GetCurrentProcessId(), counter++, suffix);
    path_ = name;
    // Removes a leftover of the same name; the file itself is not created here.
    DeleteFileA(path_.c_str());
}

TempFile::~TempFile() {
    DeleteFileA(path_.c_str());
}

// A file that cannot be opened and an empty one both give an empty vector.
std::vector<uint8_t> ReadFileBytes(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that it runs even after a short write; it flushes buffered bytes, so
    // its failure counts too.
    return fclose(file) == 0 && ok;
}

// Reports the space allocated on disk, which for a sparse file can be far below its length;
// UINT64_MAX means failure.
uint64_t AllocatedSize(const char* path) {
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return UINT64_MAX;
    FILE_STANDARD_INFO info;
    const bool ok = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof(info));
    CloseHandle(file);
    return ok ? static_cast<uint64_t>(info.AllocationSize.QuadPart) : UINT64_MAX;
}
