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
