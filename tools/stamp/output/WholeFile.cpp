/*
 * Writes a block of memory through CTempOutput; a failed write or close never reaches Commit, and
 * the output's destructor deletes the temporary file.
 */
#include "tools/stamp/output/WholeFile.h"

#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"

bool WriteWholeFile(const std::wstring& path, const std::string& shownName, const void* data, size_t size,
                    std::string* error, CProcessLauncher* launcher) {
    CTempOutput output;
    if (!output.Begin(path, shownName, error, launcher)) return false;
    // Begin has already made this file, so CREATE_NEW would fail here.
    CScopedHandle file(CreateFileW(output.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool ok = file.Valid() && WriteFully(file.Get(), data, size);
    const DWORD code = GetLastError();
    // Closed before Commit, since an open handle that shares nothing would block the rename.
    const bool closed = file.Close();
    if (!ok || !closed) {
        *error = WriteFailure(shownName, ok ? GetLastError() : code);
        return false;
    }
    return output.Commit(error);
}
