/*
 * Puts a fake HTML Help DLL where this process will look for the real one, and reads back the
 * calls it logged. The constructor prepares a private classes key, places the fake by registration
 * or by file copy, and redirects the classes root last, so installed_ is true only if the earlier
 * checked steps succeeded. The destructor undoes the redirection, the key and the copy.
 */
#include "tests/support/FakeHelpRuntime.h"

#include <cstring>

namespace {

constexpr const char* kClassesKey = "Software\\Kronex test classes";
constexpr const char* kServerKey = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
constexpr const char* kFakeName = "FakeHtmlHelp.dll";
constexpr const char* kRuntimeName = "hhctrl.ocx";

using RequestCountFn = int (*)();
using RequestAtFn = bool (*)(int, HWND*, char*, UINT*, DWORD_PTR*);

}  // namespace

FakeHelpRuntime::FakeHelpRuntime(FakeHelpPlace place) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (!slash) return;
    // Only the file name is replaced, so path now names the fake in the test program's folder.
    lstrcpyA(slash + 1, kFakeName);
    // Clears what a run that never reached its destructor may have left.
    RegDeleteTreeA(HKEY_CURRENT_USER, kClassesKey);
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kClassesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes_,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    if (place == FakeHelpPlace::kBesideProgram) {
        besideProgram_.assign(path, slash + 1);
        besideProgram_ += kRuntimeName;
        if (!CopyFileA(path, besideProgram_.c_str(), FALSE)) return;
    } else {
        HKEY server = nullptr;
        if (RegCreateKeyExA(classes_, kServerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr) !=
            ERROR_SUCCESS) {
            return;
        }
        // The unnamed default value holds the server's path; the size counts the terminating null.
        RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), lstrlenA(path) + 1);
        RegCloseKey(server);
    }
    // From here on, lookups under HKEY_CLASSES_ROOT in this process land in classes_, which is why
    // the server key was created relative to it.
    installed_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS;
}

FakeHelpRuntime::~FakeHelpRuntime() {
    // The redirection ends before its target key is closed and deleted.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (classes_) RegCloseKey(classes_);
    RegDeleteTreeA(HKEY_CURRENT_USER, kClassesKey);
    if (!besideProgram_.empty()) DeleteFileA(besideProgram_.c_str());
}

std::vector<HelpRequest> FakeHelpRuntime::Requests() const {
    std::vector<HelpRequest> requests;
    // GetModuleHandleA does not load the DLL, so the list is empty until something else has loaded
    // it.
    HMODULE fake = GetModuleHandleA(kFakeName);
    if (!fake) return requests;
    auto count = reinterpret_cast<RequestCountFn>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeHelpRequestCount")));
    auto at = reinterpret_cast<RequestAtFn>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeHelpRequestAt")));
    if (!count || !at) return requests;
    for (int i = 0; i < count(); ++i) {
        HelpRequest request{};
        char path[MAX_PATH] = "";
        if (at(i, &request.owner, path, &request.command, &request.data)) {
            request.path = path;
            requests.push_back(request);
        }
    }
    return requests;
}
