/*
 * Hands a text over as a file of its own: Write builds a name from the process id and a
 * process-wide count, registers it with the launcher, then creates and fills the file, which the
 * destructor deletes.
 */
#include "tools/stamp/output/TemporaryText.h"

#include <windows.h>

#include <atomic>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"

namespace {

std::atomic<unsigned> textFileCount{0};

}  // namespace

CTemporaryText::~CTemporaryText() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
}

bool CTemporaryText::Write(CProcessLauncher& launcher, const std::string& text, const wchar_t* extension,
                           const std::string& what, std::string* error) {
    const std::wstring path = launcher.TemporaryFolder() + L"\\kronex-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++textFileCount) + extension;
    if (!launcher.RegisterTemporary(path, TemporaryKind::kFile)) {
        *error = "cannot make a temporary file for " + what;
        return false;
    }
    CScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        *error = "cannot write the temporary file for " + what + ": " + SystemMessage(GetLastError());
        return false;
    }
    // Set once the file exists but before it is filled, so that a half-written one is deleted too,
    // while a file that made CREATE_NEW fail is left alone.
    path_ = path;
    const bool written = WriteFully(file.Get(), text.data(), text.size());
    // Kept at once, since closing the file may change the last error.
    const DWORD code = GetLastError();
    if (!file.Close() || !written) {
        *error = "cannot write the temporary file for " + what + ": " + SystemMessage(written ? GetLastError() : code);
        return false;
    }
    return true;
}
