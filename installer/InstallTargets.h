// The hosts the installer can install into, how each one's plug-ins folder is
// found in the registry, and which payload entries each one receives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One install target; m_nID is also the string id of its display text.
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

// The host key a target reads; null for an unknown id.
const wchar_t* HostKeyPath(UINT nID);

// Elements hosts also receive the effect's preview image.
bool IsElementsTarget(UINT nID);

struct InstallFile {
    DWORD entry;  // payload entry number, 1 to 18
    const wchar_t* name;
};

// The folder inside the host's plug-ins folder that receives a target's
// files. A fixed name, never a translatable text: an empty one would spill
// the files into the plug-ins folder itself.
constexpr wchar_t kInstallFolderName[] = L"Kronex";
constexpr DWORD kPreviewEntry = 17;
constexpr wchar_t kPreviewFileName[] = L"PR.Kronex.png";
constexpr int kPayloadEntryCount = 18;

// The files a target receives in its Kronex folder, in installation order;
// empty for an unknown id. Only 132, 133 and 135 depend on the language.
std::vector<InstallFile> TargetFiles(UINT nID, bool russian);
