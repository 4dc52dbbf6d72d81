// One tab page of the settings dialog: a modeless child dialog made from a page
// template. Pages keep nothing across tab switches: every value they show lives
// in the dialog's working copy.
#pragma once

#include <windows.h>

#include "plugin/settings/DialogBase.h"

class CSettingsState;

class CSettingsPage : public CDialogBase {
public:
    CSettingsPage(CSettingsState& dialog, int templateId) : dialog_(dialog), templateId_(templateId) {}

    // Creates the page as a child of the dialog window; false when the template
    // is missing or the window cannot be made.
    bool Create(HWND parent);

protected:
    // Fills the controls from the working copy. The page is already placed, and
    // the dialog is building: every change repaints the preview once, at the end.
    virtual void OnInit() = 0;
    // A control's notification; the page takes every command.
    virtual void OnControl(int id, int code) = 0;

    // Set once the page is filled, cleared when it goes: edits that show a field
    // while the page is built do not store it back.
    bool Ready() const { return ready_; }

    CSettingsState& dialog_;

private:
    BOOL OnInitDialog() final;
    bool OnCommand(int id, int code) final;
    void OnDestroy() final;

    const int templateId_;
    bool ready_ = false;
};
