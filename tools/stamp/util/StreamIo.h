// Whole-buffer reads and writes on a file or pipe handle, which may each move
// fewer bytes than asked.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The bytes read: size, or fewer at the stream's end or on a failure.
size_t ReadFully(HANDLE stream, uint8_t* buffer, size_t size);
bool WriteFully(HANDLE stream, const void* buffer, size_t size);
