/*
 * Begin derives the temporary name, checks the target and creates the file empty; the caller then
 * writes to TempPath() through its own handle, and Commit renames the result over the target.
 * pending_ is true just between a successful Begin and a successful Commit, and the destructor
 * deletes by it. WriteWholeFile runs that sequence for data already in memory, with SystemMessage
 * wording the system's error codes.
 */
#include "tools/stamp/TempOutput.h"

#include <windows.h>

#include "tools/stamp/ProcessLauncher.h"
#include "tools/stamp/StreamIo.h"
#include "tools/stamp/TextConvert.h"

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    // System texts usually end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied", which fits into a longer message.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return Utf8FromWide(message);
}

CTempOutput::~CTempOutput() {
    if (pending_) DeleteFileW(tempPath_.c_str());
}

bool CTempOutput::Begin(const std::wstring& finalPath, const std::string& shownName, std::string* error,
                        CProcessLauncher* launcher) {
    finalPath_ = finalPath;
    shownName_ = shownName;
    tempPath_ = finalPath + L".partial";
    // Caught here because a temporary file can be created beside a folder without trouble, and the
    // conflict would surface only at the rename.
    const DWORD attributes = GetFileAttributesW(finalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = "cannot write " + shownName + ": it is a folder";
        return false;
    }
    if (launcher) {
        // What an interrupted run left under this name is rewritten anyway.
        DeleteFileW(tempPath_.c_str());
        // CWin32Launcher refuses a path that still exists, so a delete that failed above is
        // reported here.
        if (!launcher->RegisterTemporary(tempPath_, TemporaryKind::kFile)) {
            *error = "cannot write " + shownName + ": its temporary file " + shownName + ".partial cannot be replaced";
            return false;
        }
    }
    HANDLE file = CreateFileW(tempPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write " + shownName + ": " + SystemMessage(GetLastError());
        return false;
    }
    // Opened with no sharing, so it must be closed before the writer can open the same name.
    CloseHandle(file);
    pending_ = true;
    return true;
}

bool CTempOutput::Commit(std::string* error) {
    if (!MoveFileExW(tempPath_.c_str(), finalPath_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        *error = "cannot put the output in place as " + shownName_ + ": " +
                 SystemMessage(GetLastError());
        return false;
    }
    pending_ = false;
    return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& shownName, const void* data, size_t size,
                    std::string* error, CProcessLauncher* launcher) {
    CTempOutput output;
    if (!output.Begin(path, shownName, error, launcher)) return false;
    HANDLE file = CreateFileW(output.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFully(file, data, size);
    // Taken before CloseHandle and the string work, which may change the last error; it counts
    // only when ok is false.
    const DWORD code = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        *error = "cannot write " + shownName + ": " + SystemMessage(code);
        return false;
    }
    return output.Commit(error);
}
