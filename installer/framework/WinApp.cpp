/*
 * Remembers the most recently constructed application object, runs it through its two virtual
 * steps, and reads strings from the resources of the executable that started the process.
 */
#include "installer/framework/WinApp.h"

namespace {

CWinApp* currentApp = nullptr;

std::wstring ProgramBaseName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    // Only the last extension goes: "setup.1.2.exe" becomes "setup.1.2".
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

}  // namespace

CWinApp::CWinApp() : m_strAppName(ProgramBaseName()) {
    currentApp = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken over the pointer; destroying an earlier one must not clear it.
    if (currentApp == this) currentApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::RunApplication() {
    // The result is dropped, so ExitInstance runs even after FALSE.
    InitInstance();
    return ExitInstance();
}

int CWinApp::DoMessageBox(const wchar_t* text, UINT type) const {
    return MessageBoxW(nullptr, text, m_strAppName.c_str(), type);
}

CWinApp* AfxGetApp() { return currentApp; }

HINSTANCE AfxGetResourceHandle() { return GetModuleHandleW(nullptr); }

std::wstring LoadResourceString(UINT id) {
    // With a zero length LoadStringW hands out a pointer to the resource's own
    // text, which is not zero-terminated.
    const wchar_t* text = nullptr;
    // The buffer argument receives the pointer itself, hence the cast.
    const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}
