// The "Content" tab in date-and-time mode (template IDD_DATETIME_PAGE): the
// caption template, the time and date pictures and the six adjustments.
#pragma once

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/settings/SettingsPage.h"

class CDateTimePage : public CSettingsPage {
public:
    explicit CDateTimePage(CSettingsState& dialog);

protected:
    void OnInit() override;
    void OnControl(int id, int code) override;

private:
    void FillFormatCombo(PictureList list);
    void OnFormatChosen(PictureList list);
    void OnEditFormats(PictureList list);
    void OnTitleChanged();
    void OnYearsChanged();
    void OnAdjustmentChanged(int id);
};
