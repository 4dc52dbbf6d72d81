/*
 * Places pages and repaints the preview on behalf of the settings pages.
 */
#include "plugin/settings/SettingsState.h"

#include "plugin/resources/resource.h"

void CSettingsState::PlacePage(HWND page) const {
    SetWindowPos(page, HWND_TOP, pageRect_.left, pageRect_.top, pageRect_.right - pageRect_.left,
                 pageRect_.bottom - pageRect_.top, SWP_SHOWWINDOW);
}

void CSettingsState::RefreshPreview() const {
    HWND preview = GetDlgItem(window_, IDC_PREVIEW);
    InvalidateRect(preview, nullptr, FALSE);
    // Without this test, each edit filled during building would force its own paint.
    if (!building_) UpdateWindow(preview);
}
