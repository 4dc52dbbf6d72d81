/*
 * Takes an output from a temporary file beside its target to its final name. Begin registers and
 * creates the empty file, the caller fills it through TempPath, and Commit has the launcher put it
 * in place, so Begin must have succeeded first. Two flags record what is left to clean up:
 * pending_ stands for a temporary file that the destructor deletes, placed_ for a finished one
 * that Withdraw can remove. COutputSet commits its outputs in the order they were added.
 */
#include "tools/stamp/output/TempOutput.h"

#include <atomic>
#include <cwchar>

#include "tools/stamp/util/Paths.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

bool replaceOutputs = false;
std::atomic<unsigned> temporaryCount{0};

// ".<process>-<count>-<time>.partial": the process and count keep runs of one
// Wine server or one Windows apart, the performance counter runs of different
// Wine servers, so that two runs writing the same output never share a file.
std::wstring TemporarySuffix() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    wchar_t suffix[64];
    // The count is raised before use, so the first name in process 0x1a4 starts with .1a4-1- and
    // goes on with at most six hex digits, the counter's low 24 bits.
    swprintf(suffix, 64, L".%lx-%u-%llx.partial", GetCurrentProcessId(), ++temporaryCount,
             static_cast<unsigned long long>(now.QuadPart) & 0xFFFFFFull);
    return suffix;
}

}  // namespace

void AllowReplacingOutputs(bool replace) { replaceOutputs = replace; }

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
    // For a missing file the value is INVALID_FILE_ATTRIBUTES, which has the folder bit set like
    // all others, so it is ruled out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = "cannot write " + shownName + ": it is a folder";
        return false;
    }
    if (!launcher->RegisterTemporary(tempPath_, TemporaryKind::kFile)) {
        *error = "cannot write " + shownName + ": its temporary file beside it cannot be made";
        return false;
    }
    // CREATE_NEW fails on a name that is already there, so pending_ is set only for a file made
    // here. The handle closes on return, before the caller opens the path to write.
    const CScopedHandle file(
        CreateFileW(tempPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        *error = WriteFailure(shownName, GetLastError());
        return false;
    }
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
        // When the third of three fails, the first two are withdrawn; the third is still pending,
        // so its destructor deletes the temporary file.
        for (size_t placed = 0; placed < i; ++placed) outputs_[placed]->Withdraw();
        return false;
    }
    return true;
}
