// The one dialog procedure of the plug-in's dialogs (the settings dialog, its
// pages, the format list editor and the about box). A dialog carries `this` in its
// creation parameter, keeps it in DWLP_USER from WM_INITDIALOG until WM_NCDESTROY,
// and its messages become virtual calls; messages before WM_INITDIALOG and
// after WM_NCDESTROY reach no object.
#pragma once

#include <windows.h>

class CDialogBase {
public:
    CDialogBase() = default;
    // Destroys the window, if it is still there; its last messages reach no object.
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // The dialog window; null before WM_INITDIALOG and after the window is gone.
    HWND window() const { return window_; }

protected:
    // Runs the dialog of the module's resources with templateId modally, owned by
    // owner: what EndDialog was given, or -1 when it cannot be created.
    INT_PTR RunModal(HWND owner, int templateId);
    // Creates a modeless child of parent from a template in memory; false when the
    // window cannot be made.
    bool CreateModeless(HWND parent, LPCDLGTEMPLATEA dialogTemplate);

    // WM_INITDIALOG, with window() set: TRUE lets the system set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // WM_COMMAND of a control or a button; true when the dialog handled it.
    virtual bool OnCommand(int, int) { return false; }
    // WM_NOTIFY; true when the dialog handled it.
    virtual bool OnNotify(const NMHDR&) { return false; }
    // An owner-drawn control asks to be drawn; true when the dialog drew it.
    virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
    // The mouse is over control; true when the dialog has set the cursor.
    virtual bool OnSetCursor(HWND) { return false; }
    // WM_DESTROY: the controls are still there.
    virtual void OnDestroy() {}

    HWND window_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
