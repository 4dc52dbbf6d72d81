#include "plugin/settings/FormatPage.h"

#include <commdlg.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/ScopedHandles.h"
#include "plugin/settings/SettingsState.h"

namespace {

constexpr int kTransparencyChars = 4;
constexpr int kButtonPoints = 8;
constexpr int kDescriptionSize = 50;  // 49 characters and the zero
constexpr LONG kBoldWeight = 700;

// Shared by the four colour pickers for the life of the plug-in, never stored.
COLORREF customColors[16];

// A colour swatch and the colour it shows and picks.
struct Swatch {
    int id;
    SettingsField<COLORREF> field;
};
constexpr Swatch kSwatches[] = {
    {IDC_SWATCH_TEXT, {offsetof(FilterSettings, color)}},
    {IDC_SWATCH_OUTLINE, {offsetof(FilterSettings, outlinecolor)}},
    {IDC_SWATCH_SHADOW, {offsetof(FilterSettings, colorshadow)}},
    {IDC_SWATCH_BACKGROUND, {offsetof(FilterSettings, colorbkground)}},
};

// A check box and its 0-or-1 field.
struct Switch {
    int id;
    SettingsField<int32_t> field;
};
constexpr Switch kSwitches[] = {
    {IDC_OUTLINE, {offsetof(FilterSettings, drawoutline)}},
    {IDC_SHADOW, {offsetof(FilterSettings, drawshadow)}},
    {IDC_BACKGROUND, {offsetof(FilterSettings, bkground)}},
};

// The order is part of the stored format: the index of the chosen entry is written to align as 0,
// 1 or 2, so moving an entry would change what existing settings mean.
const char* const kAlignments[] = {"Left", "Center", "Right"};

// A null result means the id is not a swatch; painting, commands and the cursor all use it to
// leave other controls alone.
const Swatch* SwatchOf(int id) {
    for (const Swatch& swatch : kSwatches) {
        if (swatch.id == id) return &swatch;
    }
    return nullptr;
}

// The caption font as stored, its face name always terminated.
LOGFONTA StoredFont(const FilterSettings& settings) {
    LOGFONTA font;
    std::memcpy(&font, &settings.font, sizeof(font));
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return font;
}

int PixelsPerInch(HWND page) {
    ScopedGetDC dc(page);
    const int perInch = dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 96;
    return perInch > 0 ? perInch : 96;
}

// "Face\n size, Normal, Italic": when it does not fit, the face name is cut so
// that the size and style line stays whole.
void DescribeFont(const LOGFONTA& font, int perInch, char (&text)[kDescriptionSize]) {
    char details[kDescriptionSize];
    // A negative lfHeight is a character height in pixels, hence the sign change: -16 at 96 per
    // inch shows as 12 points.
    std::snprintf(details, sizeof(details), "\n %d, %s%s", -MulDiv(font.lfHeight, 72, perInch),
                  font.lfWeight == kBoldWeight ? "Bold" : "Normal", font.lfItalic ? ", Italic" : "");
    // For "\n 12, Normal, Italic" the details take 20 characters, which leaves 29 of the 49 for
    // the face name; a longer name loses its end.
    const int faceRoom = static_cast<int>(sizeof(text) - 1 - std::strlen(details));
    std::snprintf(text, sizeof(text), "%.*s%s", faceRoom > 0 ? faceRoom : 0, font.lfFaceName, details);
}

}  // namespace

CFormatPage::CFormatPage(CSettingsState& dialog) : CSettingsPage(dialog, IDD_FORMAT_PAGE) {}

// The button shows the font's description in that very face at 8 points. The
// previous button font is deleted only once the button has the new one; when no
// new one can be made, the button keeps its text and font.
void CFormatPage::BuildFontButton() {
    const int perInch = PixelsPerInch(window_);
    const LOGFONTA font = StoredFont(dialog_.workingSettings);
    LOGFONTA small = font;
    small.lfHeight = -MulDiv(kButtonPoints, perInch, 72);
    HFONT buttonFont = CreateFontIndirectA(&small);
    if (!buttonFont) return;
    char description[kDescriptionSize];
    DescribeFont(font, perInch, description);
    SetDlgItemTextA(window_, IDC_FONT_BUTTON, description);
    SendDlgItemMessageA(window_, IDC_FONT_BUTTON, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), TRUE);
    dialog_.buttonFont.Reset(buttonFont);
}

void CFormatPage::OnInit() {
    const FilterSettings& settings = dialog_.workingSettings;
    for (const Switch& box : kSwitches) SetChecked(window_, box.id, box.field.Get(settings) != 0);
    BuildFontButton();
    HWND alignment = GetDlgItem(window_, IDC_ALIGNMENT);
    for (const char* item : kAlignments) SendMessageA(alignment, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(alignment, CB_SETCURSEL, (settings.align & 2) ? 2 : (settings.align & 1), 0);
    SendDlgItemMessageA(window_, IDC_TRANSPARENCY_SPIN, UDM_SETRANGE32, 0, 100);
    // Shown whole; only a typed change is read back, at most 4 characters.
    SetDlgItemInt(window_, IDC_TRANSPARENCY, settings.transp, FALSE);
    for (const Swatch& swatch : kSwatches) MakeOwnerDrawn(GetDlgItem(window_, swatch.id));
}

void CFormatPage::OnFontButton() {
    LOGFONTA font = StoredFont(dialog_.workingSettings);
    CHOOSEFONTA choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = window_;
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_TTONLY | CF_FORCEFONTEXIST | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontA(&choice)) return;
    std::memcpy(&dialog_.workingSettings.font, &font, sizeof(font));
    BuildFontButton();
    dialog_.RefreshPreview();
}

void CFormatPage::OnSwatchClicked(int id) {
    const Swatch* swatch = SwatchOf(id);
    if (!swatch) return;
    CHOOSECOLORA choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = window_;
    choice.rgbResult = swatch->field.Get(dialog_.workingSettings);
    choice.lpCustColors = customColors;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN | CC_SHOWHELP;
    if (!ChooseColorA(&choice)) return;
    swatch->field.Set(dialog_.workingSettings, choice.rgbResult);
    HWND control = GetDlgItem(window_, id);
    InvalidateRect(control, nullptr, FALSE);
    UpdateWindow(control);
    dialog_.RefreshPreview();
}

void CFormatPage::OnAlignmentChosen() {
    const LRESULT selected = SendDlgItemMessageA(window_, IDC_ALIGNMENT, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    dialog_.workingSettings.align = static_cast<int32_t>(selected);
    dialog_.RefreshPreview();
}

void CFormatPage::OnTransparencyChanged() {
    if (!Ready()) return;
    dialog_.workingSettings.transp = static_cast<uint32_t>(ReadDecimal(window_, IDC_TRANSPARENCY, kTransparencyChars));
    dialog_.RefreshPreview();
}

void CFormatPage::OnSwitchClicked(int id) {
    for (const Switch& box : kSwitches) {
        if (box.id == id) box.field.Set(dialog_.workingSettings, IsChecked(window_, id) ? 1 : 0);
    }
    dialog_.RefreshPreview();
}

void CFormatPage::OnControl(int id, int code) {
    switch (id) {
        case IDC_SWATCH_TEXT:
        case IDC_SWATCH_OUTLINE:
        case IDC_SWATCH_SHADOW:
        case IDC_SWATCH_BACKGROUND:
            if (code == STN_CLICKED) OnSwatchClicked(id);
            return;
        case IDC_FONT_BUTTON:
            OnFontButton();
            return;
        case IDC_ALIGNMENT:
            if (code == CBN_SELCHANGE) OnAlignmentChosen();
            return;
        case IDC_TRANSPARENCY:
            if (code == EN_CHANGE) OnTransparencyChanged();
            return;
        case IDC_OUTLINE:
        case IDC_SHADOW:
        case IDC_BACKGROUND:
            if (code == BN_CLICKED) OnSwitchClicked(id);
            return;
        default:
            return;
    }
}

// A swatch is a rectangle whose border and interior both have the field's colour.
bool CFormatPage::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Swatch* swatch = SwatchOf(static_cast<int>(item.CtlID));
    if (!swatch) return true;
    const COLORREF color = swatch->field.Get(dialog_.workingSettings);
    ScopedGdiObj<HPEN> pen(CreatePen(PS_SOLID, 1, color));
    ScopedGdiObj<HBRUSH> brush(CreateSolidBrush(color));
    ScopedSelectObject selectedPen(item.hDC, pen.get());
    ScopedSelectObject selectedBrush(item.hDC, brush.get());
    RECT area;
    GetClientRect(item.hwndItem, &area);
    Rectangle(item.hDC, area.left, area.top, area.right, area.bottom);
    return true;
}

// The swatches show the preview's hand cursor, as the preview does.
bool CFormatPage::OnSetCursor(HWND control) {
    if (!dialog_.previewCursor || !SwatchOf(GetDlgCtrlID(control))) return false;
    SetCursor(dialog_.previewCursor);
    return true;
}
