/*
 * Fills the controls of one settings page from workingSettings and writes the user's changes
 * straight back into it, refreshing the preview after a change. Two tables tie control ids to
 * settings fields, so the same routines serve all swatches and all check boxes. FormatPageProc
 * handles swatch painting and the cursor itself and passes other messages to PageMessage, which
 * calls InitPage and OnCommand. The handlers that change a setting do nothing while hostRecordRef
 * is unset.
 */
#include "plugin/settings/FormatPage.h"

#include <commdlg.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"

namespace {

constexpr int kTransparencyChars = 4;
constexpr int kButtonPoints = 8;
constexpr int kDescriptionSize = 50;  // 49 characters and the zero
constexpr LONG kBoldWeight = 700;

// Shared by the four colour pickers for the life of the plug-in, never stored.
COLORREF customColors[16];

// Cleared while the page is being built, so showing transp does not store it.
bool pageReady = false;

// Links a colour control to the field it shows. The pointer refers directly to workingSettings, so
// a picked colour takes effect there at once, without a separate apply step.
struct Swatch {
    int id;
    COLORREF* field;
};
const Swatch kSwatches[] = {
    {IDC_SWATCH_TEXT, &workingSettings.color},
    {IDC_SWATCH_OUTLINE, &workingSettings.outlinecolor},
    {IDC_SWATCH_SHADOW, &workingSettings.colorshadow},
    {IDC_SWATCH_BACKGROUND, &workingSettings.colorbkground},
};

// Links a check box to an integer field: any nonzero value shows as checked, and a click stores
// exactly 1 or 0.
struct Switch {
    int id;
    int32_t* field;
};
const Switch kSwitches[] = {
    {IDC_OUTLINE, &workingSettings.drawoutline},
    {IDC_SHADOW, &workingSettings.drawshadow},
    {IDC_BACKGROUND, &workingSettings.bkground},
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
LOGFONTA StoredFont() {
    LOGFONTA font;
    std::memcpy(&font, &workingSettings.font, sizeof(font));
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return font;
}

// Vertical resolution for converting between points and pixels. Falls back to 96 when no device
// context or no positive value is available, so DescribeFont never divides by zero.
int PixelsPerInch(HWND page) {
    HDC dc = GetDC(page);
    const int perInch = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(page, dc);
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

// The button shows the font's description in that very face at 8 points. The
// previous button font is deleted only once the button has the new one; when no
// new one can be made, the button keeps its text and font.
void BuildFontButton(HWND page) {
    if (!hostRecordRef) return;
    const int perInch = PixelsPerInch(page);
    LOGFONTA font = StoredFont();
    LOGFONTA small = font;
    // At 96 per inch this gives -11 (8 * 96 / 72, rounded). Only the copy is resized; the
    // description still reports the stored size.
    small.lfHeight = -MulDiv(kButtonPoints, perInch, 72);
    HFONT buttonFont = CreateFontIndirectA(&small);
    if (!buttonFont) return;
    char description[kDescriptionSize];
    DescribeFont(font, perInch, description);
    SetDlgItemTextA(page, IDC_FONT_BUTTON, description);
    SendDlgItemMessageA(page, IDC_FONT_BUTTON, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), TRUE);
    if (formatPageButtonFont) DeleteObject(formatPageButtonFont);
    formatPageButtonFont = buttonFont;
}

void PickFont(HWND page) {
    if (!hostRecordRef) return;
    LOGFONTA font = StoredFont();
    CHOOSEFONTA choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = page;
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_TTONLY | CF_FORCEFONTEXIST | CF_INITTOLOGFONTSTRUCT;
    // Cancel leaves the stored font as it was, because the dialog edits only the local copy.
    if (!ChooseFontA(&choice)) return;
    std::memcpy(&workingSettings.font, &font, sizeof(font));
    BuildFontButton(page);
    RefreshPreview(page);
}

void PickColor(HWND page, const Swatch& swatch) {
    if (!hostRecordRef) return;
    CHOOSECOLORA choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = page;
    choice.rgbResult = *swatch.field;
    choice.lpCustColors = customColors;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN | CC_SHOWHELP;
    if (!ChooseColorA(&choice)) return;
    *swatch.field = choice.rgbResult;
    HWND control = GetDlgItem(page, swatch.id);
    // No background erase is needed, since DrawSwatch fills the whole client area. UpdateWindow
    // then paints the new colour at once instead of when the message queue runs dry.
    InvalidateRect(control, nullptr, FALSE);
    UpdateWindow(control);
    RefreshPreview(page);
}

void DrawSwatch(const DRAWITEMSTRUCT& item) {
    const Swatch* swatch = SwatchOf(static_cast<int>(item.CtlID));
    if (!hostRecordRef || !swatch) return;
    // The pen has the fill's colour, because Rectangle would otherwise draw its border with
    // whatever pen the device context holds.
    HPEN pen = CreatePen(PS_SOLID, 1, *swatch->field);
    HBRUSH brush = CreateSolidBrush(*swatch->field);
    HGDIOBJ oldPen = SelectObject(item.hDC, pen);
    HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    RECT area;
    GetClientRect(item.hwndItem, &area);
    Rectangle(item.hDC, area.left, area.top, area.right, area.bottom);
    // The old objects must go back in first: a pen or brush cannot be deleted properly while it is
    // selected into a device context.
    SelectObject(item.hDC, oldBrush);
    SelectObject(item.hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// The static control types are numbers sharing one group of bits, not independent flags, so the
// old type is masked out before SS_OWNERDRAW goes in. Other style bits, such as SS_NOTIFY, which
// click notifications need, are kept.
void MakeOwnerDrawn(HWND control) {
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    SetWindowLongPtrA(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_OWNERDRAW);
}

void InitPage(HWND page) {
    pageReady = false;
    PlacePage(page);
    for (const Switch& box : kSwitches) SetChecked(page, box.id, *box.field != 0);
    BuildFontButton(page);
    HWND alignment = GetDlgItem(page, IDC_ALIGNMENT);
    for (const char* item : kAlignments) SendMessageA(alignment, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Bit 1 wins over bit 0, so a stored 3 selects "Right" and a 4 falls back to "Left"; the index
    // always lies within 0 to 2.
    SendMessageA(alignment, CB_SETCURSEL, (workingSettings.align & 2) ? 2 : (workingSettings.align & 1), 0);
    SendDlgItemMessageA(page, IDC_TRANSPARENCY_SPIN, UDM_SETRANGE32, 0, 100);
    // Shown whole; only a typed change is read back, at most 4 characters.
    SetDlgItemInt(page, IDC_TRANSPARENCY, workingSettings.transp, FALSE);
    for (const Swatch& swatch : kSwatches) MakeOwnerDrawn(GetDlgItem(page, swatch.id));
    pageReady = true;
}

void OnCommand(HWND page, int id, int code) {
    // Swatches are handled first and return here for any notification, so their ids never reach
    // the switch or the check box loop.
    if (const Swatch* swatch = SwatchOf(id)) {
        if (code == STN_CLICKED) PickColor(page, *swatch);
        return;
    }
    switch (id) {
        case IDC_FONT_BUTTON:
            PickFont(page);
            return;
        case IDC_ALIGNMENT:
            if (code == CBN_SELCHANGE && hostRecordRef) {
                const LRESULT selected = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
                if (selected == CB_ERR) return;
                workingSettings.align = static_cast<int32_t>(selected);
                RefreshPreview(page);
            }
            return;
        case IDC_TRANSPARENCY:
            // Setting the edit's text in InitPage also raises EN_CHANGE; pageReady tells that
            // apart from a change made afterwards.
            if (code == EN_CHANGE && pageReady && hostRecordRef) {
                workingSettings.transp = static_cast<uint32_t>(ReadDecimal(page, id, kTransparencyChars));
                RefreshPreview(page);
            }
            return;
        default:
            break;
    }
    for (const Switch& box : kSwitches) {
        if (box.id == id && code == BN_CLICKED && hostRecordRef) {
            *box.field = IsChecked(page, id) ? 1 : 0;
            RefreshPreview(page);
        }
    }
}

// The swatches show the preview's hand cursor, as the preview does.
bool SetSwatchCursor(HWND page, HWND control) {
    if (!previewCursor || !SwatchOf(GetDlgCtrlID(control))) return false;
    SetCursor(previewCursor);
    // A dialog procedure hands back the result of this message through DWLP_MSGRESULT. TRUE ends
    // the cursor handling, which would otherwise replace the hand again.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
    return true;
}

}  // namespace

INT_PTR CALLBACK FormatPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM:
            DrawSwatch(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_SETCURSOR:
            return SetSwatchCursor(page, reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
        default:
            return PageMessage({InitPage, OnCommand, &pageReady}, page, message, wParam);
    }
}
