// The one owner of a Win32 handle (a file, a pipe end, a process) or of a file
// search: closed when the owner goes.
#pragma once

#include <windows.h>

#include <string>

class CScopedHandle {
public:
    explicit CScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~CScopedHandle() { Reset(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    HANDLE Get() const { return handle_; }
    HANDLE* Out() { return &handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes the handle held (its result ignored: nothing was written through it
    // that a failing close could lose) and takes handle.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (Valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    // For a file written through the handle, where a failing close means that
    // what was written may not be on the disk: false then, GetLastError's code set.
    bool Close() {
        const bool closed = Valid() && CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// A FindFirstFileW search, ended with FindClose.
class CScopedFind {
public:
    CScopedFind(const std::wstring& pattern, WIN32_FIND_DATAW* found)
        : search_(FindFirstFileW(pattern.c_str(), found)) {}
    ~CScopedFind() {
        if (Valid()) FindClose(search_);
    }
    CScopedFind(const CScopedFind&) = delete;
    CScopedFind& operator=(const CScopedFind&) = delete;
    bool Valid() const { return search_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW* found) { return FindNextFileW(search_, found) != FALSE; }

private:
    HANDLE search_;
};
