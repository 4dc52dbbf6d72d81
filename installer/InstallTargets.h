// The hosts the installer can install into, how each one's plug-ins folder is
// found in the registry, and which payload entries each one receives.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "installer/resources/resource.h"

struct InstallFile {
    DWORD entry;  // payload entry number, 1 to 18
    const wchar_t* name;
};

// The files a target receives in its Kronex folder, in installation order.
struct InstallFileRow {
    const InstallFile* files;
    size_t count;

    const InstallFile* begin() const { return files; }
    const InstallFile* end() const { return files + count; }
};

template <size_t N>
constexpr InstallFileRow MakeFileRow(const InstallFile (&files)[N]) {
    return {files, N};
}

// One row of the target table: all that sets one host apart from another.
struct InstallTarget {
    UINT nID;                // also the string id of its display text
    const wchar_t* keyPath;  // under HKEY_LOCAL_MACHINE, holding "Plug-InsDir"
    BOOL bView64;            // the registry view the key is read in
    bool only64BitWindows;   // listed only when the installer runs under WOW64
    bool previewImage;       // an Elements host, which shows the effect's preview image
    InstallFileRow english;
    InstallFileRow russian;

    const InstallFileRow& Files(bool russianChosen) const { return russianChosen ? russian : english; }
};

namespace install_files {
constexpr InstallFile kEnglish[] = {{1, L"fl-Kronex.prm"}, {3, L"Kronex.chm"}, {5, L"license.txt"}};
constexpr InstallFile kRussian[] = {{2, L"fl-Kronex.prm"}, {4, L"Kronex.chm"}, {6, L"license.txt"}};
// The newer hosts' builds carry both language modules and both help files.
constexpr InstallFile kElements32[] = {
    {7, L"Kronex.prm"}, {8, L"409.lng"}, {9, L"419.lng"}, {10, L"Kronex409.chm"}, {11, L"Kronex419.chm"}};
constexpr InstallFile kHost64[] = {
    {12, L"Kronex.prm"}, {13, L"409.lng"}, {14, L"419.lng"}, {15, L"Kronex409.chm"}, {16, L"Kronex419.chm"}};
constexpr InstallFile kPremiereCs6[] = {
    {18, L"Kronex.prm"}, {13, L"409.lng"}, {14, L"419.lng"}, {15, L"Kronex409.chm"}, {16, L"Kronex419.chm"}};
}  // namespace install_files

constexpr wchar_t kPremiereKeyPath[] = L"Software\\Adobe\\Premiere\\CurrentVersion";
constexpr wchar_t kPremiereProKeyPath[] = L"Software\\Adobe\\Premiere Pro\\CurrentVersion";
constexpr wchar_t kElementsKeyPath[] = L"Software\\Adobe\\Premiere Elements\\CurrentVersion";

// The targets in list order. Several share a key and view, and so detect alike.
constexpr InstallTarget kInstallTargets[] = {
    {IDS_TARGET_PRO_10, kPremiereKeyPath, FALSE, false, false, MakeFileRow(install_files::kEnglish),
     MakeFileRow(install_files::kRussian)},
    {IDS_TARGET_PRO_15, kPremiereProKeyPath, FALSE, false, false, MakeFileRow(install_files::kEnglish),
     MakeFileRow(install_files::kRussian)},
    {IDS_TARGET_PRO_CS5, kPremiereProKeyPath, TRUE, true, false, MakeFileRow(install_files::kHost64),
     MakeFileRow(install_files::kHost64)},
    {IDS_TARGET_PRO_CS6, kPremiereProKeyPath, TRUE, true, false, MakeFileRow(install_files::kPremiereCs6),
     MakeFileRow(install_files::kPremiereCs6)},
    {IDS_TARGET_ELEMENTS_2, kElementsKeyPath, FALSE, false, true, MakeFileRow(install_files::kEnglish),
     MakeFileRow(install_files::kRussian)},
    {IDS_TARGET_ELEMENTS_9, kElementsKeyPath, FALSE, false, true, MakeFileRow(install_files::kElements32),
     MakeFileRow(install_files::kElements32)},
    {IDS_TARGET_ELEMENTS_10_32, kElementsKeyPath, FALSE, false, true, MakeFileRow(install_files::kElements32),
     MakeFileRow(install_files::kElements32)},
    {IDS_TARGET_ELEMENTS_10_64, kElementsKeyPath, TRUE, true, true, MakeFileRow(install_files::kHost64),
     MakeFileRow(install_files::kHost64)},
};

// The table's row of a target; null for an unknown id.
const InstallTarget* FindInstallTarget(UINT nID);

// One install target as the list holds it; m_nID names its row of the table.
class CAppList {
public:
    CAppList(UINT nID, BOOL bView64);

    // Reads the host's plug-ins folder (and, for Elements hosts, its
    // effect-preview folder) from the registry; run once per record.
    BOOL Detect();

    UINT m_nID;
    std::wstring m_strName;
    BOOL m_bView64;
    std::wstring m_strFolder;         // ends in "\" once found
    std::wstring m_strPreviewFolder;  // Elements hosts only; ends in "\"
    BOOL m_bProbed = FALSE;
    BOOL m_bFound = FALSE;
};

// The value "Plug-InsDir" under HKEY_LOCAL_MACHINE\keyPath in the chosen
// registry view; false when the key or value is missing or over 8,192 bytes.
BOOL ReadPluginsDir(const wchar_t* keyPath, std::wstring& folder, BOOL view64);

// The folder inside the host's plug-ins folder that receives a target's
// files. A fixed name, never a translatable text: an empty one would spill
// the files into the plug-ins folder itself.
constexpr wchar_t kInstallFolderName[] = L"Kronex";
constexpr DWORD kPreviewEntry = 17;
constexpr wchar_t kPreviewFileName[] = L"PR.Kronex.png";
