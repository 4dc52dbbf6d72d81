// The modal settings dialog (resource IDD_SETTINGS) and everything it shares
// with its pages and the preview. The dialog edits a working copy of the host's
// block; OK writes it back and ends the dialog with 1, Cancel with 2.
#pragma once

#include <windows.h>

#include <memory>

#include "plugin/dv/DvAviReader.h"
#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/HostInterface.h"
#include "plugin/settings/ScopedHandles.h"
#include "plugin/settings/SettingsPage.h"

class CSettingsDialog {
public:
    CSettingsDialog() = default;
    CSettingsDialog(const CSettingsDialog&) = delete;
    CSettingsDialog& operator=(const CSettingsDialog&) = delete;

    // Runs the dialog modally, owned by owner: 1 for OK, 2 for Cancel, -1 when
    // it cannot be created.
    INT_PTR Run(HWND owner, HostRecordHandle record);

    // Moves a page onto the tab control's display area and shows it.
    void PlacePage(HWND page) const;
    // After each change of workingSettings: repaints the preview now, or, while
    // the dialog is building, marks it for the one repaint at the end.
    void RefreshPreview() const;

    // Holds the dialog in building while a page, or a group of its edits, is
    // filled (every filled edit reports its change); the outermost hold repaints
    // the preview once when it ends.
    class CBuilding {
    public:
        explicit CBuilding(CSettingsDialog& dialog) : dialog_(dialog), outermost_(!dialog.building_) {
            dialog_.building_ = true;
        }
        ~CBuilding() {
            if (!outermost_) return;
            dialog_.building_ = false;
            dialog_.RefreshPreview();
        }
        CBuilding(const CBuilding&) = delete;
        CBuilding& operator=(const CBuilding&) = delete;

    private:
        CSettingsDialog& dialog_;
        const bool outermost_;
    };

    // The 506-byte copy every page and the preview edit; OK copies it back.
    FilterSettings workingSettings = {};
    // Recording time of the clip's first frame, or the fixed sample Saturday 7 May 2002 09:03:07.
    SYSTEMTIME sampleTime = {};
    // Reader on sourcepath while the dialog lives (only for DV sources); may be unopened.
    std::unique_ptr<CDvAviReader> previewReader;
    // The host record handle; null until the dialog is initialised and after it is
    // destroyed. Page handlers and the preview do nothing while it is null.
    HostRecordHandle hostRecordRef = nullptr;
    // The format page's button font, replaced whenever that page builds its button.
    ScopedGdiObj<HFONT> buttonFont;
    // Cursor 111 of the module's resources, shared (never destroyed), over the
    // preview and the format page's swatches; null when it cannot be loaded.
    HCURSOR previewCursor = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    bool OnCommand(int id, int code);
    void OnDestroy();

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

    HWND window_ = nullptr;
    HostRecordHandle record_ = nullptr;  // the creation parameter, until initialisation
    bool building_ = false;
    // The tab control, the page shown in it and where pages go (dialog client coordinates).
    HWND tabs_ = nullptr;
    std::unique_ptr<CSettingsPage> page_;
    RECT pageRect_ = {};
};

// Runs a settings dialog for record, owned by owner (see CSettingsDialog::Run).
INT_PTR RunSettingsDialog(HWND owner, HostRecordHandle record);
