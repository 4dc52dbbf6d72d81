// The "Format" tab (template IDD_FORMAT_PAGE): font, colours, transparency,
// alignment, outline, shadow and background box.
#pragma once

#include "plugin/settings/SettingsPage.h"

class CFormatPage : public CSettingsPage {
public:
    explicit CFormatPage(CSettingsState& dialog);

protected:
    void OnInit() override;
    void OnControl(int id, int code) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    bool OnSetCursor(HWND control) override;

private:
    void BuildFontButton();
    void OnFontButton();
    void OnSwatchClicked(int id);
    void OnAlignmentChosen();
    void OnTransparencyChanged();
    void OnSwitchClicked(int id);
};
