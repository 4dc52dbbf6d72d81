#include "installer/InstallTargets.h"

#include "installer/framework/WinApp.h"

namespace {

constexpr DWORD kPluginsDirBytes = 8192;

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

BOOL CAppList::Detect() {
    const wchar_t* keyPath = HostKeyPath(m_nID);
    m_bFound = keyPath && ReadPluginsDir(keyPath, m_strFolder, m_bView64);
    if (m_bFound) {
        if (!m_strFolder.empty() && m_strFolder.back() == L'\\') m_strFolder.pop_back();
        if (IsElementsTarget(m_nID)) {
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
    const size_t chars = size / sizeof(wchar_t);
    size_t length = 0;
    while (length < chars && buffer[length] != L'\0') ++length;
    folder.assign(buffer.data(), length);
    return TRUE;
}

const wchar_t* HostKeyPath(UINT nID) {
    switch (nID) {
    case 132:
        return L"Software\\Adobe\\Premiere\\CurrentVersion";
    case 133:
    case 134:
    case 146:
        return L"Software\\Adobe\\Premiere Pro\\CurrentVersion";
    case 135:
    case 136:
    case 137:
    case 138:
        return L"Software\\Adobe\\Premiere Elements\\CurrentVersion";
    default:
        return nullptr;
    }
}

bool IsElementsTarget(UINT nID) { return nID >= 135 && nID <= 138; }

std::vector<InstallFile> TargetFiles(UINT nID, bool russian) {
    switch (nID) {
    case 132:
    case 133:
    case 135:
        if (russian) return {{2, L"fl-Kronex.prm"}, {4, L"Kronex.chm"}, {6, L"license.txt"}};
        return {{1, L"fl-Kronex.prm"}, {3, L"Kronex.chm"}, {5, L"license.txt"}};
    case 136:
    case 137:
        return {{7, L"Kronex.prm"}, {8, L"409.lng"}, {9, L"419.lng"}, {10, L"Kronex409.chm"}, {11, L"Kronex419.chm"}};
    case 134:
    case 138:
        return {{12, L"Kronex.prm"}, {13, L"409.lng"}, {14, L"419.lng"}, {15, L"Kronex409.chm"}, {16, L"Kronex419.chm"}};
    case 146:
        return {{18, L"Kronex.prm"}, {13, L"409.lng"}, {14, L"419.lng"}, {15, L"Kronex409.chm"}, {16, L"Kronex419.chm"}};
    default:
        return {};
    }
}
