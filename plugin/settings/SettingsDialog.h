// The modal settings dialog (resource IDD_SETTINGS). Its creation parameter is
// the host record handle; OK ends it with 1 after writing the edited block back.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
