/*
 * Decides whether a path may be written as an output of the run. AddInput keeps each input's full
 * path and, where the file can be opened, its identity on disk; Check sees only the inputs added
 * before it is called. It tests a candidate against both lists through IsInput, and its verdict
 * separates a name that is free, one that -y would release and one that is refused whatever the
 * options.
 */
#include "tools/stamp/OutputRules.h"

#include "tools/stamp/InputCheck.h"
#include "tools/stamp/TextConvert.h"

bool COutputRules::IdentityOf(const std::wstring& fullPath, FileIdentity* identity) {
    // No access rights are needed to ask who a file is; links are followed.
    HANDLE file = CreateFileW(fullPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!ok) return false;
    // Volume serial number and file index together name one file, so two hard links to it compare
    // equal.
    identity->volume = info.dwVolumeSerialNumber;
    identity->indexHigh = info.nFileIndexHigh;
    identity->indexLow = info.nFileIndexLow;
    return true;
}

void COutputRules::AddInput(const std::wstring& path) {
    const std::wstring fullPath = FullPathOf(path);
    inputPaths_.push_back(fullPath);
    FileIdentity identity;
    // An input that cannot be opened is still known by its path, so the two lists can differ in
    // length and must not be matched by index.
    if (IdentityOf(fullPath, &identity)) inputIdentities_.push_back(identity);
}

bool COutputRules::IsInput(const std::wstring& fullPath) const {
    for (const std::wstring& input : inputPaths_) {
        if (CompareStringOrdinal(fullPath.c_str(), -1, input.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
    }
    // A path that is spelled differently can still lead to an input, for instance through a hard
    // link.
    FileIdentity identity;
    if (!IdentityOf(fullPath, &identity)) return false;
    for (const FileIdentity& input : inputIdentities_) {
        if (input.volume == identity.volume && input.indexHigh == identity.indexHigh &&
            input.indexLow == identity.indexLow) {
            return true;
        }
    }
    return false;
}

OutputCheck COutputRules::Check(const std::wstring& fullPath, const std::string& shown, std::string* why) const {
    const DWORD attributes = GetFileAttributesW(fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (IsFolder(FolderOf(fullPath))) return OutputCheck::kFree;
        // The message takes the folder from the name as typed, while the tests use the full path.
        const std::string folder = Utf8FromWide(FolderOf(WideFromUtf8(shown)));
        const bool isFile = GetFileAttributesW(FolderOf(fullPath).c_str()) != INVALID_FILE_ATTRIBUTES;
        *why = "cannot write " + shown + ": " + (isFile ? folder + " is a file, not a folder"
                                                        : "the folder " + folder + " does not exist");
        return OutputCheck::kRefused;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *why = "cannot write " + shown + ": it is a folder";
        return OutputCheck::kRefused;
    }
    // Comes before the test of overwrite_, so that -y cannot replace a source of the run.
    if (IsInput(fullPath)) {
        *why = "cannot write " + shown + ": it is an input of this run";
        return OutputCheck::kRefused;
    }
    if (overwrite_) return OutputCheck::kFree;
    *why = shown + " exists; -y to replace";
    return OutputCheck::kExists;
}
