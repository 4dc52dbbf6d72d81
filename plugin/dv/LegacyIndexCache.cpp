#include "plugin/dv/LegacyIndexCache.h"

#include <cstdlib>
#include <cstring>

namespace {

// The host may render on several threads; each reader takes its own reference.
SRWLOCK keptLock = SRWLOCK_INIT;
LegacyIndexTable* keptTable = nullptr;

bool SameKey(const LegacyIndexKey& a, const LegacyIndexKey& b) {
    return a.volume == b.volume && a.fileIndexHigh == b.fileIndexHigh && a.fileIndexLow == b.fileIndexLow &&
           a.fileSize == b.fileSize && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
           a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime && a.moviPos == b.moviPos &&
           a.indexSize == b.indexSize && a.totalFrames == b.totalFrames;
}

}  // namespace

bool MakeLegacyIndexKey(HANDLE file, uint64_t moviPos, uint32_t indexSize, uint32_t totalFrames,
                        LegacyIndexKey* key) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    *key = {};
    key->volume = info.dwVolumeSerialNumber;
    key->fileIndexHigh = info.nFileIndexHigh;
    key->fileIndexLow = info.nFileIndexLow;
    key->fileSize = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    key->lastWrite = info.ftLastWriteTime;
    key->moviPos = moviPos;
    key->indexSize = indexSize;
    key->totalFrames = totalFrames;
    return true;
}

LegacyIndexTable* NewLegacyIndexTable(uint32_t count) {
    const size_t bytes = sizeof(LegacyIndexTable) + static_cast<size_t>(count) * sizeof(uint32_t);
    auto* table = static_cast<LegacyIndexTable*>(malloc(bytes));
    if (table == nullptr) return nullptr;
    table->references = 1;
    table->key = {};
    table->count = 0;
    table->offsets = reinterpret_cast<uint32_t*>(table + 1);
    return table;
}

LegacyIndexTable* FindLegacyIndexTable(const LegacyIndexKey& key) {
    AcquireSRWLockExclusive(&keptLock);
    LegacyIndexTable* table = keptTable != nullptr && SameKey(keptTable->key, key) ? keptTable : nullptr;
    if (table != nullptr) InterlockedIncrement(&table->references);
    ReleaseSRWLockExclusive(&keptLock);
    return table;
}

void KeepLegacyIndexTable(LegacyIndexTable* table) {
    InterlockedIncrement(&table->references);
    AcquireSRWLockExclusive(&keptLock);
    LegacyIndexTable* previous = keptTable;
    keptTable = table;
    ReleaseSRWLockExclusive(&keptLock);
    ReleaseLegacyIndexTable(previous);
}

void ReleaseLegacyIndexTable(LegacyIndexTable* table) {
    if (table != nullptr && InterlockedDecrement(&table->references) == 0) free(table);
}

void ForgetLegacyIndexTable() {
    AcquireSRWLockExclusive(&keptLock);
    LegacyIndexTable* previous = keptTable;
    keptTable = nullptr;
    ReleaseSRWLockExclusive(&keptLock);
    ReleaseLegacyIndexTable(previous);
}
