/*
 * Connects dialog windows to CDialogBase objects through one static procedure. Both ways of
 * creating a dialog pass the object as the creation parameter; WM_INITDIALOG ties it to the
 * window, later messages go to its virtual methods, and WM_NCDESTROY unties the two. The object
 * must therefore outlive its window or destroy it, as the destructor does.
 */
#include "plugin/settings/DialogBase.h"

#include "plugin/shared/ModuleState.h"

CDialogBase::~CDialogBase() {
    if (!window_) return;
    // The derived part is gone: the window's last notifications find no dialog.
    SetWindowLongPtrA(window_, DWLP_USER, 0);
    DestroyWindow(window_);
}

INT_PTR CDialogBase::RunModal(HWND owner, int templateId) {
    return DialogBoxParamA(ModuleHandle(), MAKEINTRESOURCEA(templateId), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

bool CDialogBase::CreateModeless(HWND parent, LPCDLGTEMPLATEA dialogTemplate) {
    return CreateDialogIndirectParamA(ModuleHandle(), dialogTemplate, parent, DialogProc,
                                      reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
        // The link is set before OnInitDialog runs, because filling controls there can send
        // notifications such as EN_CHANGE back through this procedure.
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        dialog->window_ = window;
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialogBase*>(GetWindowLongPtrA(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG and find no object yet.
    if (!dialog) return FALSE;
    switch (message) {
        case WM_COMMAND:
            return dialog->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_NOTIFY:
            return dialog->OnNotify(*reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
        case WM_DRAWITEM:
            return dialog->OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_SETCURSOR:
            if (!dialog->OnSetCursor(reinterpret_cast<HWND>(wParam))) return FALSE;
            // For this message the dialog manager takes the answer from DWLP_MSGRESULT; without it
            // the parent or the default handling could set another cursor.
            SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_DESTROY:
            dialog->OnDestroy();
            return FALSE;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, DWLP_USER, 0);
            dialog->window_ = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}
