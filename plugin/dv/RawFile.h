// Read-only access to one media file through a Win32 handle, with 64-bit sizes and
// positions: DV AVI files routinely exceed 2 and 4 GB.
#pragma once

#include <windows.h>

#include <cstdint>

class CRawFile {
public:
    CRawFile() = default;
    ~CRawFile();
    CRawFile(const CRawFile&) = delete;
    CRawFile& operator=(const CRawFile&) = delete;

    // Closes any open file first. Other readers may open the same file at the same
    // time; a file that someone holds open for writing does not open.
    bool Open(const char* filePath);
    void Close();
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

    // The current size as the system reports it now (not the size captured at Open),
    // or 0 when closed or on failure.
    uint64_t GetSize() const;
    // origin FILE_BEGIN or FILE_CURRENT. Returns the new position, or -1.
    int64_t Seek(int64_t distance, DWORD origin);
    // True only when exactly count bytes were read; a read cut short by the end of
    // the file fails.
    bool Read(void* buffer, DWORD count);

protected:
    char path[MAX_PATH] = {};
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;  // captured at Open
};
