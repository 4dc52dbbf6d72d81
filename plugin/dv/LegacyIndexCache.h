// The frame table built from a file's legacy "idx1" index, kept for the next
// reader of the same file. The frame pipeline opens a reader for every rendered
// frame; without this, each frame of an hour of footage would read the whole
// index (megabytes) again to find one offset.
#pragma once

#include <windows.h>

#include <cstdint>

// Everything the table is made from: the file by its name, size and times (a
// write changes the size or the last-write time, a file put in its place has
// times of its own) and where its index lies.
struct LegacyIndexKey {
    char path[MAX_PATH];
    uint64_t fileSize;
    FILETIME created;
    FILETIME lastWrite;
    uint64_t moviPos;
    uint32_t indexSize;
    uint32_t totalFrames;
};

// Immutable once built; shared by the readers that hold a reference.
struct LegacyIndexTable {
    LONG references;
    LegacyIndexKey key;
    uint32_t count;
    uint32_t* offsets;  // count absolute data offsets, stored after the record
};

// Fills the key for an open file; false when its size or times cannot be had.
bool MakeLegacyIndexKey(HANDLE file, const char* path, uint64_t moviPos, uint32_t indexSize,
                        uint32_t totalFrames, LegacyIndexKey* key);
// A table of count rows with one reference, or null when memory is short.
LegacyIndexTable* NewLegacyIndexTable(uint32_t count);
// The kept table when it was made from this key, with a reference for the caller.
LegacyIndexTable* FindLegacyIndexTable(const LegacyIndexKey& key);
// Keeps the table (adding a reference) in place of the one kept before. Only
// one table is kept, that of the file read last, so memory stays bounded.
void KeepLegacyIndexTable(LegacyIndexTable* table);
void ReleaseLegacyIndexTable(LegacyIndexTable* table);
// Gives the kept table back, at unload.
void ForgetLegacyIndexTable();
