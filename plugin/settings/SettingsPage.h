// One tab page of the settings dialog: a modeless child dialog made from a page
// template. The page carries `this` in its creation parameter and keeps it in
// DWLP_USER; its messages become virtual calls. Pages keep nothing across tab
// switches: every value they show lives in the dialog's working copy.
#pragma once

#include <windows.h>

class CSettingsState;

class CSettingsPage {
public:
    CSettingsPage(CSettingsState& dialog, int templateId) : dialog_(dialog), templateId_(templateId) {}
    // Destroys the page window, if it is still there.
    virtual ~CSettingsPage();
    CSettingsPage(const CSettingsPage&) = delete;
    CSettingsPage& operator=(const CSettingsPage&) = delete;

    // Creates the page as a child of the dialog window; false when the template
    // is missing or the window cannot be made.
    bool Create(HWND parent);
    HWND window() const { return window_; }

protected:
    // Fills the controls from the working copy. The page is already placed, and
    // the dialog is building: every change repaints the preview once, at the end.
    virtual void OnInit() = 0;
    // A control's notification.
    virtual void OnCommand(int id, int code) = 0;
    // An owner-drawn control asks to be drawn; true when this page drew it.
    virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
    // The mouse is over control; true when the page has set the cursor.
    virtual bool OnSetCursor(HWND) { return false; }

    // Set once the page is filled, cleared when it goes: edits that show a field
    // while the page is built do not store it back.
    bool Ready() const { return ready_; }

    CSettingsState& dialog_;
    HWND window_ = nullptr;

private:
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const int templateId_;
    bool ready_ = false;
};
