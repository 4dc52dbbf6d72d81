// Reading the installer's payload: a zip archive held in memory, whose
// entries "01".."18" are written to files under names the caller chooses.
#pragma once

#include <windows.h>

#include <string>

#include "installer/SetupError.h"

// A copy of the payload archive in memory, freed with its owner.
class CArchiveBlock {
public:
    CArchiveBlock() = default;
    ~CArchiveBlock() { Free(); }
    CArchiveBlock(const CArchiveBlock&) = delete;
    CArchiveBlock& operator=(const CArchiveBlock&) = delete;

    // Frees the block held and allocates `size` zeroed bytes; false when
    // there is no memory for them, leaving no block.
    bool Allocate(DWORD size);
    void Free();

    BYTE* Bytes() const { return m_pBytes; }
    DWORD Size() const { return m_cbBytes; }

private:
    BYTE* m_pBytes = nullptr;
    DWORD m_cbBytes = 0;
};

// Writes payload entry `entry` (name "%02d") into `path` with the entry's
// stored times and normal attributes. The data goes to a temporary file in
// the same folder first; only a complete file replaces what `path` held, so a
// failure leaves the earlier file as it was and no temporary file behind.
// Returns kSetupOk, or kNoArchive, kArchiveUnreadable, kEntryMissing or
// kWriteFailed.
SetupError ExtractPayloadEntry(const BYTE* archive, DWORD archiveSize, const std::wstring& path, DWORD entry);
