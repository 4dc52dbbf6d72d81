// The "Position" tab (template IDD_POSITION_PAGE): the caption's anchor in frame
// pixels, the order and arrangement of its lines, and its angle.
#pragma once

#include <cstdint>

#include "plugin/settings/SettingsPage.h"

class CPositionPage : public CSettingsPage {
public:
    explicit CPositionPage(CSettingsState& dialog);

protected:
    void OnInit() override;
    void OnControl(int id, int code) override;

private:
    void PutBack(int id, int32_t value);
    void OnAxisChanged(int id);
    void OnAngleChanged();
    void OnOrderClicked();
    void OnSingleLineClicked();
};
