// Reading the installer's payload: a zip archive held in memory, whose
// entries "01".."18" are written to files under names the caller chooses.
#pragma once

#include <windows.h>

#include <string>

// The codes that follow "Error #" in the installation's messages.
enum ExtractResult : int {
    kExtractOk = 0,
    kExtractNoArchive = 30,
    kExtractOpenFailed = 31,
    kExtractEntryMissing = 32,
    kExtractWriteFailed = 33,
};

// Writes payload entry `entry` (name "%02d") into `path` with the entry's
// stored times and normal attributes. The data goes to a temporary file in
// the same folder first; only a complete file replaces what `path` held, so a
// failure leaves the earlier file as it was and no temporary file behind.
ExtractResult ExtractPayloadEntry(const BYTE* archive, DWORD archiveSize, const std::wstring& path, DWORD entry);
