// The application object: one per program, started by RunApplication from
// the program's entry point.
#pragma once

#include <windows.h>

#include <string>

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // False ends the program (after ExitInstance) without a message loop:
    // a wizard application runs its whole user interface inside InitInstance.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // InitInstance, then ExitInstance; the result is ExitInstance's.
    int RunApplication();

    // A message box captioned with the program's name.
    int DoMessageBox(const wchar_t* text, UINT type) const;

    HINSTANCE m_hInstance;
    std::wstring m_strAppName;  // the program file's name without extension
    HWND m_hMainWnd = nullptr;
};

CWinApp* AfxGetApp();
// Where dialogs, strings and data resources come from.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// A string of the resource module's string table; empty when missing.
std::wstring LoadResourceString(UINT id);
