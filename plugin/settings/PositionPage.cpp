#include "plugin/settings/PositionPage.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/PixelPosition.h"

namespace {

// Pixels take as many characters as the widest frame a 32-bit field can describe;
// the angle takes 4 ("-180").
constexpr int kPixelChars = 10;
constexpr int kAngleChars = 4;
constexpr int32_t kMaxAngle = 180;

// Cleared while the page is being built, so showing the fields does not store them.
bool pageReady = false;

// One anchor coordinate: its edit, its up-down, its field and the frame extent
// it is a fraction of.
struct Axis {
    int edit;
    int spin;
    double* fraction;
    const LONG* low;   // framerect left or top
    const LONG* high;  // framerect right or bottom
};
const Axis kAxes[] = {
    {IDC_POS_X, IDC_POS_X_SPIN, &workingSettings.x, &workingSettings.framerect.left,
     &workingSettings.framerect.right},
    {IDC_POS_Y, IDC_POS_Y_SPIN, &workingSettings.y, &workingSettings.framerect.top,
     &workingSettings.framerect.bottom},
};

int32_t PixelOf(const Axis& axis) {
    return PixelOfFraction(*axis.fraction, *axis.high);
}

void ShowNumber(HWND page, int id, int32_t value) {
    SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE);
}

// The edit shows value unless it does already; a changed text comes back as a
// change notification, so an unchanged one must not be set again. The caret
// goes to the end, where the user was typing.
void PutBack(HWND page, int id, int32_t value) {
    char shown[16] = "";
    char wanted[16];
    GetDlgItemTextA(page, id, shown, sizeof(shown));
    const int length = std::snprintf(wanted, sizeof(wanted), "%d", value);
    if (std::strcmp(shown, wanted) == 0) return;
    SetDlgItemTextA(page, id, wanted);
    SendDlgItemMessageA(page, id, EM_SETSEL, length, length);
}

void OnAxisChanged(HWND page, const Axis& axis) {
    const int32_t size = *axis.high;
    if (size <= 0) return;  // a block without a frame has no pixel to store
    const int32_t v = ReadDecimal(page, axis.edit, kPixelChars);
    if (v >= 0 && v >= *axis.low && v < size) {
        *axis.fraction = FractionOfPixel(v, size);
        RefreshPreview(page);
    } else {
        PutBack(page, axis.edit, PixelOf(axis));
    }
}

void OnAngleChanged(HWND page) {
    const int32_t typed = ReadDecimal(page, IDC_ANGLE, kAngleChars);
    int32_t angle = typed;
    if (angle < -kMaxAngle) angle = -kMaxAngle;
    if (angle > kMaxAngle) angle = kMaxAngle;
    workingSettings.angle = angle;
    if (angle != typed) PutBack(page, IDC_ANGLE, angle);
    RefreshPreview(page);
}

void InitPage(HWND page) {
    pageReady = false;
    PlacePage(page);
    if (hostRecordRef) {
        for (const Axis& axis : kAxes) {
            const int32_t size = *axis.high;
            SendDlgItemMessageA(page, axis.spin, UDM_SETRANGE32, 0, size > 0 ? size - 1 : 0);
            ShowNumber(page, axis.edit, PixelOf(axis));
        }
        SendDlgItemMessageA(page, IDC_ANGLE_SPIN, UDM_SETRANGE32, static_cast<WPARAM>(-kMaxAngle), kMaxAngle);
        ShowNumber(page, IDC_ANGLE, workingSettings.angle);
    }
    SetChecked(page, IDC_TIME_ABOVE, workingSettings.timeup != 0);
    SetChecked(page, IDC_DATE_ABOVE, workingSettings.timeup == 0);
    SetChecked(page, IDC_SINGLE_LINE, workingSettings.lines == 1);
    if (workingSettings.mode != kModeDateTime) {
        // A timecode caption has no date and time lines to order.
        EnableWindow(GetDlgItem(page, IDC_TIME_ABOVE), FALSE);
        EnableWindow(GetDlgItem(page, IDC_DATE_ABOVE), FALSE);
    }
    pageReady = true;
}

void OnCommand(HWND page, int id, int code) {
    if (!hostRecordRef) return;
    if (code == EN_CHANGE) {
        if (!pageReady) return;
        if (id == IDC_ANGLE) {
            OnAngleChanged(page);
            return;
        }
        for (const Axis& axis : kAxes) {
            if (axis.edit == id) OnAxisChanged(page, axis);
        }
        return;
    }
    if (code != BN_CLICKED) return;
    if (id == IDC_TIME_ABOVE || id == IDC_DATE_ABOVE) {
        workingSettings.timeup = IsChecked(page, IDC_TIME_ABOVE) ? 1 : 0;
        RefreshPreview(page);
    } else if (id == IDC_SINGLE_LINE) {
        workingSettings.lines = IsChecked(page, IDC_SINGLE_LINE) ? 1 : 2;
        RefreshPreview(page);
    }
}

}  // namespace

INT_PTR CALLBACK PositionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    return PageMessage({InitPage, OnCommand, &pageReady}, page, message, wParam);
}
