// File names as the tool meets them: full paths of what the command line names,
// their folder, name and extension parts, and what a name says about the file
// system beneath it.
#pragma once

#include <string>

// The full path of a name given on the command line.
std::wstring FullPathOf(const std::wstring& path);
// The folder part of a full path (without the separator), and the name part.
std::wstring FolderOf(const std::wstring& fullPath);
std::wstring FileNameOf(const std::wstring& path);
// A name inside a folder. Slashes where the folder's name has them or where the
// user is on Linux (the process bridge), so that messages show names as typed.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, bool onLinux);
// The extension of the name part, its dot included; empty when it has none.
std::wstring ExtensionOf(const std::wstring& path);
// The name part without its extension; a name that is all extension (".mkv")
// is its own stem.
std::wstring StemOf(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// Why a name cannot be used at all: a character that Linux allows in a file name
// and Windows does not (" * ? < > |); empty when there is none.
std::string UnnameableNote(const std::wstring& path);
// The same words for a Linux name: there \ is a character like any other, which
// the Windows side would take for a separator.
std::string UnnameableLinuxNote(const std::wstring& path);
// The name that Windows calls reach at fullPath when it is not the exact name
// (Case.mp4 for case.mp4, where the file system ignores case); empty otherwise.
std::wstring CaseTwinOf(const std::wstring& fullPath);
// Where a temporary AVI copy goes: the folder that --temp names (tempOption, as
// given), or else besideOutput.
std::wstring TemporaryCopyFolder(const std::wstring& tempOption, const std::wstring& besideOutput);
