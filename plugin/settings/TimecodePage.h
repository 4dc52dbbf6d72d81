// The "Content" tab in timecode mode (template IDD_TIMECODE_PAGE): the caption
// template, which timecodes are shown, their display form, the initial value and
// the display options.
#pragma once

#include "plugin/settings/SettingsPage.h"

class CTimecodePage : public CSettingsPage {
public:
    explicit CTimecodePage(CSettingsState& dialog);

protected:
    void OnInit() override;
    void OnControl(int id, int code) override;

private:
    void ApplyDisplayForm();
    void ApplyInitialValueLabel();
    void OnTitleChanged();
    void OnSourceClicked(int id);
    void OnFormClicked();
    void OnOptionClicked(int id);
    void OnStartChanged(int id);
};
