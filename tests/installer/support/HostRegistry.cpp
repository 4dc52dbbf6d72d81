/*
 * Writes and deletes the Adobe host keys under HKEY_LOCAL_MACHINE, so that a test decides which
 * hosts appear registered. The writers get their key from one helper, which creates or opens it in
 * the requested registry view, and close it themselves. The fixture wipes the keys before and
 * after each test.
 */
#include "tests/installer/support/HostRegistry.h"

namespace {

REGSAM ViewFlag(RegistryView view) { return view == RegistryView::k64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

HKEY CreateKey(const wchar_t* keyPath, RegistryView view) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0,
                                             KEY_WRITE | ViewFlag(view), nullptr, &key, nullptr));
    return key;
}

void DeleteAdobeKeys() {
    for (RegistryView view : {RegistryView::k32, RegistryView::k64}) {
        for (const wchar_t* host : {L"Software\\Adobe\\Premiere", L"Software\\Adobe\\Premiere Pro",
                                    L"Software\\Adobe\\Premiere Elements"}) {
            const std::wstring current = std::wstring(host) + L"\\CurrentVersion";
            // RegDeleteKeyExW refuses a key that has subkeys, so CurrentVersion goes before its
            // parent. For a key that does not exist it returns an error, which is ignored.
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, current.c_str(), ViewFlag(view), 0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, host, ViewFlag(view), 0);
        }
    }
}

}  // namespace

void PutPluginsDirBytes(const wchar_t* keyPath, RegistryView view, DWORD type, const std::vector<BYTE>& bytes) {
    HKEY key = CreateKey(keyPath, view);
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Plug-InsDir", 0, type, bytes.empty() ? nullptr : bytes.data(),
                                            static_cast<DWORD>(bytes.size())));
    RegCloseKey(key);
}

void PutPluginsDir(const wchar_t* keyPath, RegistryView view, const std::wstring& value) {
    const auto* first = reinterpret_cast<const BYTE*>(value.c_str());
    // The size includes the terminating zero that REG_SZ data carries: a value of 3 characters is
    // stored as 8 bytes.
    PutPluginsDirBytes(keyPath, view, REG_SZ, std::vector<BYTE>(first, first + (value.size() + 1) * sizeof(wchar_t)));
}

void CreateHostKey(const wchar_t* keyPath, RegistryView view) {
    HKEY key = CreateKey(keyPath, view);
    if (key) RegCloseKey(key);
}

void CleanHostKeysTest::SetUp() { DeleteAdobeKeys(); }

void CleanHostKeysTest::TearDown() { DeleteAdobeKeys(); }
