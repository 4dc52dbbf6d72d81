#include "plugin/dv/RawFile.h"

#include <cstring>

CRawFile::~CRawFile() {
    Close();
}

bool CRawFile::Open(const char* filePath) {
    Close();
    if (filePath == nullptr || filePath[0] == 0) return false;
    // The ANSI path limit: such a path cannot name a file, and the path field has no room for it.
    const size_t length = strnlen(filePath, MAX_PATH);
    if (length >= MAX_PATH) return false;

    handle = CreateFileA(filePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Close();
        return false;
    }
    memcpy(path, filePath, length + 1);
    size = GetSize();
    return true;
}

void CRawFile::Close() {
    path[0] = 0;
    if (IsOpen()) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    size = 0;
}

uint64_t CRawFile::GetSize() const {
    if (!IsOpen()) return 0;
    // A low half of 0xFFFFFFFF is a valid size; only the error code tells a failure apart.
    SetLastError(NO_ERROR);
    DWORD high = 0;
    const DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}

int64_t CRawFile::Seek(int64_t distance, DWORD origin) {
    if (!IsOpen()) return -1;
    LONG high = static_cast<LONG>(static_cast<uint64_t>(distance) >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(handle, static_cast<LONG>(static_cast<uint32_t>(distance)), &high, origin);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

bool CRawFile::Read(void* buffer, DWORD count) {
    if (!IsOpen()) return false;
    DWORD done = 0;
    return ReadFile(handle, buffer, count, &done, nullptr) && done == count;
}
