/*
 * Gives the installer's tests scratch folders on disk and access to what the build packed. A
 * TempFolder claims a fresh directory when constructed and deletes the tree when destroyed, using
 * the same sorted listing that tests call. The payload comes from the running executable's
 * resources, its listing from a text file beneath the executable's folder.
 */
#include "tests/installer/support/SetupTestFiles.h"

#include <algorithm>
#include <cstdio>

#include "tools/stamp/output/WholeFile.h"

namespace {

void RemoveTree(const std::wstring& folder) {
    for (const std::wstring& name : FolderNames(folder)) {
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // Clears read-only, which would make the delete fail; the attributes were read first, so
        // the directory test still sees the original bits.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path);
        } else {
            DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\'));
}

}  // namespace

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    // A name already taken makes creation fail, so the next number is tried: after a leftover
    // ending in -1 comes -2.
    for (;;) {
        wchar_t name[64];
        std::swprintf(name, 64, L"kronex-setup-%lu-%u", GetCurrentProcessId(), ++counter);
        // GetTempPathW ends its result with a backslash, so none is added.
        path_ = std::wstring(base) + name;
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

bool WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty input succeeds without a write, leaving a zero-length file.
    const bool ok = bytes.empty() ||
                    (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size());
    CloseHandle(file);
    return ok;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search order depends on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<PayloadSource> BuiltPayloadListing() {
    return ReadPayloadListing(ProgramFolder() + L"\\installer\\generated\\payload-sources.txt");
}

std::vector<uint8_t> BuiltPayload() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(136), L"DATA");
    if (!resource) return {};
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    // Resource memory belongs to the module, so the bytes are copied and nothing is freed.
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, resource));
}
