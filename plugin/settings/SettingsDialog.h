// The modal settings dialog (resource IDD_SETTINGS), which owns the state its
// pages and the preview share. The dialog edits a working copy of the host's
// block; OK writes it back and ends the dialog with 1, Cancel with 2.
#pragma once

#include <windows.h>

#include <memory>

#include "plugin/settings/SettingsPage.h"
#include "plugin/settings/SettingsState.h"
#include "plugin/shared/HostInterface.h"

class CSettingsDialog : public CSettingsState {
public:
    // Runs the dialog modally, owned by owner: 1 for OK, 2 for Cancel, -1 when
    // it cannot be created.
    INT_PTR Run(HWND owner, HostRecordHandle record);

private:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(const NMHDR& header) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    bool OnSetCursor(HWND control) override;
    void OnDestroy() override;

    void OpenPreviewReader();
    SYSTEMTIME FirstFrameTime() const;
    void SizePreview() const;
    void BuildPages();
    void ShowSelectedPage();
    int SelectedTab() const;
    void OnModeChanged();
    void OnShowDurationChanged();
    void OnPreviewClicked();
    void OnOk();

    HostRecordHandle record_ = nullptr;  // the creation parameter, until initialisation
    // The tab control and the page shown in it.
    HWND tabs_ = nullptr;
    std::unique_ptr<CSettingsPage> page_;
};

// Runs a settings dialog for record, owned by owner (see CSettingsDialog::Run).
INT_PTR RunSettingsDialog(HWND owner, HostRecordHandle record);
