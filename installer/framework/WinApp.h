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

    // The program's work: a wizard application runs its whole user interface
    // here. No message loop follows, so the result only tells whether it got
    // as far as its user interface.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // InitInstance, then ExitInstance; the result is ExitInstance's.
    int RunApplication();

    // A message box without owner, captioned with the program's name.
    int DoMessageBox(const wchar_t* text, UINT type) const;

    std::wstring m_strAppName;  // the program file's name without extension
};

CWinApp* AfxGetApp();
// Where dialogs, strings and data resources come from: the program's own file.
HINSTANCE AfxGetResourceHandle();

// A string of the resource module's string table; empty when missing.
std::wstring LoadResourceString(UINT id);
