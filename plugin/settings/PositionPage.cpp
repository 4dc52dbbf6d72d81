#include "plugin/settings/PositionPage.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/PixelPosition.h"
#include "plugin/settings/SettingsState.h"

namespace {

// Pixels take as many characters as the widest frame a 32-bit field can describe;
// the angle takes 4 ("-180").
constexpr int kPixelChars = 10;
constexpr int kAngleChars = 4;
constexpr int32_t kMaxAngle = 180;

// One anchor coordinate: its edit, its up-down, its field and the frame extent
// it is a fraction of.
struct Axis {
    int edit;
    int spin;
    SettingsField<double> fraction;
    SettingsField<LONG> low;   // framerect left or top
    SettingsField<LONG> high;  // framerect right or bottom
};
constexpr Axis kAxes[] = {
    {IDC_POS_X, IDC_POS_X_SPIN, {offsetof(FilterSettings, x)}, {offsetof(FilterSettings, framerect.left)},
     {offsetof(FilterSettings, framerect.right)}},
    {IDC_POS_Y, IDC_POS_Y_SPIN, {offsetof(FilterSettings, y)}, {offsetof(FilterSettings, framerect.top)},
     {offsetof(FilterSettings, framerect.bottom)}},
};

const Axis& AxisOf(int edit) {
    return edit == IDC_POS_Y ? kAxes[1] : kAxes[0];
}

int32_t PixelOf(const FilterSettings& settings, const Axis& axis) {
    return PixelOfFraction(axis.fraction.Get(settings), axis.high.Get(settings));
}

}  // namespace

CPositionPage::CPositionPage(CSettingsState& dialog) : CSettingsPage(dialog, IDD_POSITION_PAGE) {}

// The edit shows value unless it does already; a changed text comes back as a
// change notification, so an unchanged one must not be set again. The caret
// goes to the end, where the user was typing.
void CPositionPage::PutBack(int id, int32_t value) {
    char shown[16] = "";
    char wanted[16];
    GetDlgItemTextA(window_, id, shown, sizeof(shown));
    const int length = std::snprintf(wanted, sizeof(wanted), "%d", value);
    if (std::strcmp(shown, wanted) == 0) return;
    SetDlgItemTextA(window_, id, wanted);
    SendDlgItemMessageA(window_, id, EM_SETSEL, length, length);
}

void CPositionPage::OnInit() {
    const FilterSettings& settings = dialog_.workingSettings;
    for (const Axis& axis : kAxes) {
        const int32_t size = axis.high.Get(settings);
        SendDlgItemMessageA(window_, axis.spin, UDM_SETRANGE32, 0, size > 0 ? size - 1 : 0);
        ShowNumber(window_, axis.edit, PixelOf(settings, axis));
    }
    SendDlgItemMessageA(window_, IDC_ANGLE_SPIN, UDM_SETRANGE32, static_cast<WPARAM>(-kMaxAngle), kMaxAngle);
    ShowNumber(window_, IDC_ANGLE, settings.angle);
    SetChecked(window_, IDC_TIME_ABOVE, settings.timeup != 0);
    SetChecked(window_, IDC_DATE_ABOVE, settings.timeup == 0);
    SetChecked(window_, IDC_SINGLE_LINE, settings.lines == 1);
    if (settings.mode != kModeDateTime) {
        // A timecode caption has no date and time lines to order.
        EnableWindow(GetDlgItem(window_, IDC_TIME_ABOVE), FALSE);
        EnableWindow(GetDlgItem(window_, IDC_DATE_ABOVE), FALSE);
    }
}

void CPositionPage::OnAxisChanged(int id) {
    FilterSettings& settings = dialog_.workingSettings;
    const Axis& axis = AxisOf(id);
    const int32_t size = axis.high.Get(settings);
    if (size <= 0) return;  // a block without a frame has no pixel to store
    const int32_t v = ReadDecimal(window_, axis.edit, kPixelChars);
    if (v >= 0 && v >= axis.low.Get(settings) && v < size) {
        axis.fraction.Set(settings, FractionOfPixel(v, size));
        dialog_.RefreshPreview();
    } else {
        PutBack(axis.edit, PixelOf(settings, axis));
    }
}

void CPositionPage::OnAngleChanged() {
    const int32_t typed = ReadDecimal(window_, IDC_ANGLE, kAngleChars);
    int32_t angle = typed;
    if (angle < -kMaxAngle) angle = -kMaxAngle;
    if (angle > kMaxAngle) angle = kMaxAngle;
    dialog_.workingSettings.angle = angle;
    if (angle != typed) PutBack(IDC_ANGLE, angle);
    dialog_.RefreshPreview();
}

void CPositionPage::OnOrderClicked() {
    dialog_.workingSettings.timeup = IsChecked(window_, IDC_TIME_ABOVE) ? 1 : 0;
    dialog_.RefreshPreview();
}

void CPositionPage::OnSingleLineClicked() {
    dialog_.workingSettings.lines = IsChecked(window_, IDC_SINGLE_LINE) ? 1 : 2;
    dialog_.RefreshPreview();
}

void CPositionPage::OnControl(int id, int code) {
    switch (id) {
        case IDC_POS_X:
        case IDC_POS_Y:
            if (code == EN_CHANGE && Ready()) OnAxisChanged(id);
            return;
        case IDC_ANGLE:
            if (code == EN_CHANGE && Ready()) OnAngleChanged();
            return;
        case IDC_TIME_ABOVE:
        case IDC_DATE_ABOVE:
            if (code == BN_CLICKED) OnOrderClicked();
            return;
        case IDC_SINGLE_LINE:
            if (code == BN_CLICKED) OnSingleLineClicked();
            return;
        default:
            return;
    }
}
