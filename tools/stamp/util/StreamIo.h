// Whole-buffer reads and writes on a file or pipe handle, which may each move
// fewer bytes than asked.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The bytes read: size, or fewer at the stream's end or on a failure.
size_t ReadFully(HANDLE stream, uint8_t* buffer, size_t size);
bool WriteFully(HANDLE stream, const void* buffer, size_t size);

// A seek and one read of what the file holds there, up to size bytes (got: how
// many); false when the seek or the read fails. Under Wine, reads that carry
// their offset with them (OVERLAPPED) took ten times as long for a tape's frames.
bool ReadUpTo(HANDLE file, uint64_t position, uint8_t* buffer, size_t size, size_t* got);
// True when all size bytes at position were read.
bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, size_t size);

// A 32-bit little-endian field (RIFF sizes, AVI headers).
inline uint32_t LittleEndian32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
