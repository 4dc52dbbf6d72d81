#include "tools/stamp/output/OutputRules.h"

#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/TextConvert.h"

bool COutputRules::IdentityOf(const std::wstring& fullPath, FileIdentity* identity) {
    // No access rights are needed to ask who a file is; links are followed.
    const CScopedHandle file(CreateFileW(fullPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return false;
    identity->volume = info.dwVolumeSerialNumber;
    identity->indexHigh = info.nFileIndexHigh;
    identity->indexLow = info.nFileIndexLow;
    return true;
}

void COutputRules::AddInput(const std::wstring& path) {
    const std::wstring fullPath = FullPathOf(path);
    inputPaths_.push_back(fullPath);
    FileIdentity identity;
    if (IdentityOf(fullPath, &identity)) inputIdentities_.push_back(identity);
}

bool COutputRules::IsInput(const std::wstring& fullPath) const {
    // The same name in other letters is the same file only where the file
    // system says so, by the file's identity.
    for (const std::wstring& input : inputPaths_) {
        if (fullPath == input) return true;
    }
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
    const std::string unnameable = UnnameableNote(WideFromUtf8(shown));
    if (!unnameable.empty()) {
        *why = "cannot write " + shown + ": " + unnameable;
        return OutputCheck::kRefused;
    }
    // By the exact name: a file whose name differs only in letter case is
    // another file, which the output, placed by its exact name, leaves alone.
    const PathKind kind = launcher_.KindOf(fullPath);
    if (kind == PathKind::kMissing) {
        const PathKind folderKind = launcher_.KindOf(FolderOf(fullPath));
        if (folderKind == PathKind::kFolder) return OutputCheck::kFree;
        const std::string folder = Utf8FromWide(FolderOf(WideFromUtf8(shown)));
        *why = "cannot write " + shown + ": " +
               (folderKind == PathKind::kFile ? folder + " is a file, not a folder"
                                              : "the folder " + folder + " does not exist");
        return OutputCheck::kRefused;
    }
    if (kind == PathKind::kFolder) {
        *why = "cannot write " + shown + ": it is a folder";
        return OutputCheck::kRefused;
    }
    if (IsInput(fullPath)) {
        *why = "cannot write " + shown + ": it is an input of this run";
        return OutputCheck::kRefused;
    }
    if (overwrite_) return OutputCheck::kFree;
    *why = shown + " exists; -y to replace";
    return OutputCheck::kExists;
}
