// State the settings dialog shares with its pages and the preview. The dialog is
// modal and only one is open per process, so the state is module-wide.
#pragma once

#include <windows.h>

#include "plugin/host/FilterSettings.h"
#include "plugin/host/HostInterface.h"

class CDvAviReader;

// The 506-byte copy every page and the preview edit; OK copies it back.
extern FilterSettings workingSettings;
// Recording time of the clip's first frame, or the fixed sample Saturday 7 May 2002 09:03:07.
extern SYSTEMTIME sampleTime;
// Reader on sourcepath while the dialog lives (only for DV sources); may be unopened.
extern CDvAviReader* previewReader;
// The host record handle of the open dialog; null while none is open. Page handlers
// and the preview do nothing while it is null.
extern HostRecordHandle hostRecordRef;
// The format page's button font; owned by the dialog, replaced by the page.
extern HFONT formatPageButtonFont;
// Cursor 111 of the module's resources, shared (never destroyed), over the
// preview and the format page's swatches; null when it cannot be loaded.
extern HCURSOR previewCursor;

// Every page calls this first in its initialisation: moves the page onto the tab
// control's display area of its parent dialog and shows it.
void PlacePage(HWND page);
// Every page calls this after each change of workingSettings: repaints the preview now.
void RefreshPreview(HWND page);

// Holds RefreshPreview back while a page, or a group of its edits, is filled
// (every filled edit reports its change), and repaints the preview once when the
// outermost hold ends. window is a page or the preview control.
class CPreviewHold {
public:
    explicit CPreviewHold(HWND window);
    ~CPreviewHold();
    CPreviewHold(const CPreviewHold&) = delete;
    CPreviewHold& operator=(const CPreviewHold&) = delete;

private:
    HWND window_;
};

// Page handlers, created modelessly from their templates by the dialog.
INT_PTR CALLBACK DateTimePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TimecodePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FormatPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PositionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
