// Stand-ins for the tab pages until the real ones arrive: each places itself on
// the tab control and shows nothing else. Remove this file together with the
// empty page templates of Kronex.rc.
#include "plugin/settings/DialogState.h"

namespace {

INT_PTR EmptyPage(HWND page, UINT message) {
    if (message != WM_INITDIALOG) return FALSE;
    PlacePage(page);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK DateTimePageProc(HWND page, UINT message, WPARAM, LPARAM) { return EmptyPage(page, message); }
INT_PTR CALLBACK TimecodePageProc(HWND page, UINT message, WPARAM, LPARAM) { return EmptyPage(page, message); }
INT_PTR CALLBACK FormatPageProc(HWND page, UINT message, WPARAM, LPARAM) { return EmptyPage(page, message); }
INT_PTR CALLBACK PositionPageProc(HWND page, UINT message, WPARAM, LPARAM) { return EmptyPage(page, message); }
