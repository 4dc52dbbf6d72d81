#include "tools/stamp/output/TempOutput.h"

#include <atomic>
#include <cwchar>

#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

bool replaceOutputs = false;
std::atomic<unsigned> temporaryCount{0};

// Below this much free space a failed write found the disk full: a writer that
// meets a full disk has filled it to the last block.
constexpr ULONGLONG kNearlyFullBytes = 1u << 20;

// ".<process>-<count>-<time>.partial": the process and count keep runs of one
// Wine server or one Windows apart, the performance counter runs of different
// Wine servers, so that two runs writing the same output never share a file.
std::wstring TemporarySuffix() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    wchar_t suffix[64];
    swprintf(suffix, 64, L".%lx-%u-%llx.partial", GetCurrentProcessId(), ++temporaryCount,
             static_cast<unsigned long long>(now.QuadPart) & 0xFFFFFFull);
    return suffix;
}

std::string ShownFolderOf(const std::string& shownName) {
    const std::string folder = Utf8FromWide(FolderOf(WideFromUtf8(shownName)));
    return folder == "." ? "the current folder" : "the folder " + folder;
}

}  // namespace

void AllowReplacingOutputs(bool replace) { replaceOutputs = replace; }

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return Utf8FromWide(message);
}

std::string WriteFailure(const std::string& shownName, unsigned long code) {
    const std::string head = "cannot write " + shownName + ": ";
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return head + "no space left on the device";
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return head + "no permission to write in " + ShownFolderOf(shownName);
        default: return head + SystemMessage(code);
    }
}

std::string ChildWriteFailure(const std::wstring& fullPath, const std::string& shownName,
                              const std::string& otherwise) {
    ULARGE_INTEGER available;
    const bool full = GetDiskFreeSpaceExW(FolderOf(fullPath).c_str(), &available, nullptr, nullptr) &&
                      available.QuadPart < kNearlyFullBytes;
    return full ? WriteFailure(shownName, ERROR_DISK_FULL) : otherwise;
}

CTempOutput::~CTempOutput() {
    if (pending_) DeleteFileW(tempPath_.c_str());
}

bool CTempOutput::Begin(const std::wstring& finalPath, const std::string& shownName, std::string* error,
                        CProcessLauncher* launcher) {
    finalPath_ = finalPath;
    shownName_ = shownName;
    launcher_ = launcher;
    tempPath_ = finalPath + TemporarySuffix();
    const DWORD attributes = GetFileAttributesW(finalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = "cannot write " + shownName + ": it is a folder";
        return false;
    }
    if (!launcher->RegisterTemporary(tempPath_, TemporaryKind::kFile)) {
        *error = "cannot write " + shownName + ": its temporary file beside it cannot be made";
        return false;
    }
    HANDLE file =
        CreateFileW(tempPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = WriteFailure(shownName, GetLastError());
        return false;
    }
    CloseHandle(file);
    pending_ = true;
    return true;
}

bool CTempOutput::Commit(std::string* error) {
    std::string reason;
    switch (launcher_->PlaceFile(tempPath_, finalPath_, replaceOutputs, &reason)) {
        case PlaceResult::kPlaced: break;
        case PlaceResult::kExists:
            *error = shownName_ + " appeared while this run wrote it (another run?); it is left as it is and this "
                                  "run's output is discarded; -y to replace it";
            return false;
        case PlaceResult::kFailed:
            *error = "cannot put the output in place as " + shownName_ + ": " + reason;
            return false;
    }
    pending_ = false;
    placed_ = true;
    return true;
}

void CTempOutput::Withdraw() {
    if (placed_) DeleteFileW(finalPath_.c_str());
    placed_ = false;
}

CTempOutput& COutputSet::Add() {
    outputs_.push_back(std::unique_ptr<CTempOutput>(new CTempOutput));
    return *outputs_.back();
}

bool COutputSet::CommitAll(std::string* error) {
    for (size_t i = 0; i < outputs_.size(); ++i) {
        if (outputs_[i]->Commit(error)) continue;
        for (size_t placed = 0; placed < i; ++placed) outputs_[placed]->Withdraw();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& shownName, const void* data, size_t size,
                    std::string* error, CProcessLauncher* launcher) {
    CTempOutput output;
    if (!output.Begin(path, shownName, error, launcher)) return false;
    HANDLE file = CreateFileW(output.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFully(file, data, size);
    const DWORD code = GetLastError();
    const bool closed = file != INVALID_HANDLE_VALUE && CloseHandle(file);
    if (!ok || !closed) {
        *error = WriteFailure(shownName, ok ? GetLastError() : code);
        return false;
    }
    return output.Commit(error);
}
