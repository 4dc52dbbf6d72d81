/*
 * Keeps one reference-counted frame table in a process-wide slot, so that a file read again need
 * not have its index rebuilt. A lookup compares keys and hands out a reference; a newly built
 * table is put in the slot and displaces the previous one. The lock guards the slot, while the
 * counts change atomically, so a release needs no lock.
 */
#include "plugin/dv/LegacyIndexCache.h"

#include <cstdlib>
#include <cstring>

#include "plugin/host/ProcessLock.h"

namespace {

// The host may render on several threads; each reader takes its own reference.
CProcessLock keptLock;
// Owns one reference of its own and is touched only while keptLock is held.
LegacyIndexTable* keptTable = nullptr;

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool SameKey(const LegacyIndexKey& a, const LegacyIndexKey& b) {
    // The path is compared byte for byte, so another spelling of the same file is merely a miss.
    return strcmp(a.path, b.path) == 0 && a.fileSize == b.fileSize && SameTime(a.created, b.created) &&
           SameTime(a.lastWrite, b.lastWrite) && a.moviPos == b.moviPos && a.indexSize == b.indexSize &&
           a.totalFrames == b.totalFrames;
}

}  // namespace

bool MakeLegacyIndexKey(HANDLE file, const char* path, uint64_t moviPos, uint32_t indexSize,
                        uint32_t totalFrames, LegacyIndexKey* key) {
    // Size and times only: asking for the volume's identity costs more under some
    // systems than reading a short index.
    *key = {};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || !GetFileTime(file, &key->created, nullptr, &key->lastWrite)) return false;
    lstrcpynA(key->path, path, MAX_PATH);
    key->fileSize = static_cast<uint64_t>(size.QuadPart);
    key->moviPos = moviPos;
    key->indexSize = indexSize;
    key->totalFrames = totalFrames;
    return true;
}

LegacyIndexTable* NewLegacyIndexTable(uint32_t count) {
    // Record and rows share one block, so a single free releases both; 1000 rows add 4000 bytes.
    const size_t bytes = sizeof(LegacyIndexTable) + static_cast<size_t>(count) * sizeof(uint32_t);
    auto* table = static_cast<LegacyIndexTable*>(malloc(bytes));
    if (table == nullptr) return nullptr;
    table->references = 1;
    // The builder must fill in the key before KeepLegacyIndexTable, because lookups compare
    // against it.
    table->key = {};
    table->count = 0;
    table->offsets = reinterpret_cast<uint32_t*>(table + 1);
    return table;
}

// Without the lock nothing is kept, and every reader builds its own table.
LegacyIndexTable* FindLegacyIndexTable(const LegacyIndexKey& key) {
    if (!keptLock.Enter()) return nullptr;
    LegacyIndexTable* table = keptTable != nullptr && SameKey(keptTable->key, key) ? keptTable : nullptr;
    // Counted while the lock is held; otherwise another thread could replace and free the table
    // between the comparison and the increment.
    if (table != nullptr) InterlockedIncrement(&table->references);
    keptLock.Leave();
    return table;
}

void KeepLegacyIndexTable(LegacyIndexTable* table) {
    if (!keptLock.Enter()) return;
    InterlockedIncrement(&table->references);
    LegacyIndexTable* previous = keptTable;
    keptTable = table;
    keptLock.Leave();
    // The old table is released outside the lock, which keeps a possible free out of it. Keeping
    // the same table twice leaves its count unchanged.
    ReleaseLegacyIndexTable(previous);
}

void ReleaseLegacyIndexTable(LegacyIndexTable* table) {
    // Only the caller that brings the count to zero frees the block.
    if (table != nullptr && InterlockedDecrement(&table->references) == 0) free(table);
}

// Empties the slot only; a table that a reader still references lives until that reader releases
// it.
void ForgetLegacyIndexTable() {
    if (!keptLock.Enter()) return;
    LegacyIndexTable* previous = keptTable;
    keptTable = nullptr;
    keptLock.Leave();
    ReleaseLegacyIndexTable(previous);
}
