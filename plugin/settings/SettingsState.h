// What the settings dialog shares with its pages and its preview: the working
// copy and what the preview draws from, and the two things pages ask of the
// dialog (a place on the tab control and a repaint of the preview). Pages and
// the preview know the dialog only through this; its window is the dialog's.
#pragma once

#include <windows.h>

#include <memory>

#include "plugin/dv/DvAviReader.h"
#include "plugin/settings/DialogBase.h"
#include "plugin/settings/ScopedHandles.h"
#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/HostInterface.h"

class CSettingsState : public CDialogBase {
public:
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
        explicit CBuilding(CSettingsState& dialog) : dialog_(dialog), outermost_(!dialog.building_) {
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
        CSettingsState& dialog_;
        const bool outermost_;
    };

    // The 506-byte copy every page and the preview edit; OK copies it back.
    FilterSettings workingSettings = {};
    // Recording time of the clip's first frame, or the fixed sample 7 May 2002 09:03:07
    // (captions name the day Tuesday; see FixedSampleTime).
    SYSTEMTIME sampleTime = {};
    // Reader on sourcepath while the dialog lives (only for DV sources); may be unopened.
    std::unique_ptr<CDvAviReader> previewReader;
    // The host record handle; null until the dialog is initialised and after it is
    // destroyed. Pages live only while it is set; the preview, drawn whenever the
    // dialog's control asks, draws nothing while it is null.
    HostRecordHandle hostRecordRef = nullptr;
    // The format page's button font, replaced whenever that page builds its button.
    ScopedGdiObj<HFONT> buttonFont;
    // Cursor 111 of the module's resources, shared (never destroyed), over the
    // preview and the format page's swatches; null when it cannot be loaded.
    HCURSOR previewCursor = nullptr;

protected:
    // Where pages go: the tab control's display area, in dialog client coordinates.
    RECT pageRect_ = {};

private:
    bool building_ = false;
};
