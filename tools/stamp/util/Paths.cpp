#include "tools/stamp/util/Paths.h"

#include <windows.h>

#include "tools/stamp/util/ScopedHandle.h"

std::wstring FullPathOf(const std::wstring& path) {
    // With no buffer the call returns the size including the terminating null, with one the length
    // without it: 9, then 8, for C:\a.avi. A second result not below size means the path no longer
    // fitted, and the name is returned as given.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

namespace {

std::string NoteOnCharacterOf(const std::wstring& path, const wchar_t* unnameable) {
    // Only the first such character is reported; the sets are all ASCII, so the narrowing cast
    // loses nothing.
    const size_t at = path.find_first_of(unnameable);
    if (at == std::wstring::npos) return std::string();
    return "its name has the character '" + std::string(1, static_cast<char>(path[at])) +
           "', which no Windows program can name (the plug-in reads and writes on the Windows side)";
}

}  // namespace

std::string UnnameableNote(const std::wstring& path) {
    return NoteOnCharacterOf(path, L"\"*?<>|");
}

std::string UnnameableLinuxNote(const std::wstring& path) {
    return NoteOnCharacterOf(path, L"\"*?<>|\\");
}

std::wstring CaseTwinOf(const std::wstring& fullPath) {
    WIN32_FIND_DATAW found;
    if (!CScopedFind(fullPath, &found).Valid()) return std::wstring();
    const std::wstring name = found.cFileName;
    // The comparison is case-sensitive, so a file found under its exact name has no twin, just
    // like one not found.
    return name == FileNameOf(fullPath) ? std::wstring() : name;
}

std::wstring FolderOf(const std::wstring& fullPath) {
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : fullPath.substr(0, separator);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring TemporaryCopyFolder(const std::wstring& tempOption, const std::wstring& besideOutput) {
    return tempOption.empty() ? besideOutput : FullPathOf(tempOption);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, bool onLinux) {
    // Reads the last character, so folder must not be empty.
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + (onLinux || folder.find(L'/') != std::wstring::npos ? L"/" : L"\\") + name;
}

std::wstring ExtensionOf(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring StemOf(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    const size_t extension = ExtensionOf(name).size();
    // For "a.tar.gz" the extension is ".gz" and the stem "a.tar".
    return extension == name.size() ? name : name.substr(0, name.size() - extension);
}
