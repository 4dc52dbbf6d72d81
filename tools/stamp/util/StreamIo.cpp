#include "tools/stamp/util/StreamIo.h"

size_t ReadFully(HANDLE stream, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(stream, buffer + done, static_cast<DWORD>(size - done), &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

bool WriteFully(HANDLE stream, const void* buffer, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        if (!WriteFile(stream, bytes + done, static_cast<DWORD>(size - done), &put, nullptr) || put == 0) {
            return false;
        }
        done += put;
    }
    return true;
}

bool ReadUpTo(HANDLE file, uint64_t position, uint8_t* buffer, size_t size, size_t* got) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position);
    DWORD read = 0;
    *got = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file, buffer, static_cast<DWORD>(size), &read, nullptr)) {
        return false;
    }
    *got = read;
    return true;
}

bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, size_t size) {
    size_t got = 0;
    return ReadUpTo(file, position, buffer, size, &got) && got == size;
}
