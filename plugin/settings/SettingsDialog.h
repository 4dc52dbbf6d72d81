// The modal settings dialog (resource IDD_SETTINGS). Its creation parameter is
// the host record handle; OK ends it with 1 after writing the edited block back.
#pragma once

#include <windows.h>

#include "plugin/shared/HostInterface.h"

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog modally, owned by owner: 1 for OK, 2 for Cancel, -1 when it
// cannot be created.
INT_PTR RunSettingsDialog(HWND owner, HostRecordHandle record);
