/*
 * Finds where a host keeps its plug-ins by reading its registry key. Detect looks up the record's
 * id in the target table, has ReadPluginsDir fetch the folder, then derives the preview folder and
 * normalises the ending. An unknown id or an unreadable value leaves the record marked as probed
 * but not found.
 */
#include "installer/InstallTargets.h"

#include <vector>

#include "installer/framework/WinApp.h"

namespace {

constexpr DWORD kPluginsDirBytes = 8192;

// Closes the key on every return path; Receive is meant for one open call, since a second would
// overwrite the handle and leak the first.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* Receive() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

CAppList::CAppList(UINT nID, BOOL bView64) : m_nID(nID), m_strName(LoadResourceString(nID)), m_bView64(bView64) {}

const InstallTarget* FindInstallTarget(UINT nID) {
    for (const InstallTarget& target : kInstallTargets) {
        if (target.nID == nID) return &target;
    }
    return nullptr;
}

BOOL CAppList::Detect() {
    const InstallTarget* target = FindInstallTarget(m_nID);
    m_bFound = target && ReadPluginsDir(target->keyPath, m_strFolder, m_bView64);
    if (m_bFound) {
        // Dropped so that the search below finds the parent: "C:\Host\Plug-Ins\" gives the preview
        // folder "C:\Host\Common\EffectPreviews\" and keeps its own path, as the backslash is
        // added back at the end.
        if (!m_strFolder.empty() && m_strFolder.back() == L'\\') m_strFolder.pop_back();
        if (target->previewImage) {
            // The preview folder is a sibling of the plug-ins folder.
            const size_t slash = m_strFolder.rfind(L'\\');
            m_strPreviewFolder = (slash == std::wstring::npos ? std::wstring() : m_strFolder.substr(0, slash)) +
                                 L"\\Common\\EffectPreviews\\";
        }
        m_strFolder += L'\\';
    }
    m_bProbed = TRUE;
    return m_bFound;
}

BOOL ReadPluginsDir(const wchar_t* keyPath, std::wstring& folder, BOOL view64) {
    const REGSAM access = KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, access, key.Receive()) != ERROR_SUCCESS) return FALSE;
    std::vector<wchar_t> buffer(kPluginsDirBytes / sizeof(wchar_t), L'\0');
    DWORD size = kPluginsDirBytes;
    // The value's type is not checked; whatever it holds is taken as text.
    if (RegQueryValueExW(key.Get(), L"Plug-InsDir", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
        return FALSE;
    }
    // The size is in bytes, and registry text may lack its terminator, so the scan stops at
    // whichever comes first.
    const size_t chars = size / sizeof(wchar_t);
    size_t length = 0;
    while (length < chars && buffer[length] != L'\0') ++length;
    folder.assign(buffer.data(), length);
    return TRUE;
}
