/*
 * Converts between the text of the page controls and the values of the settings block. Typed
 * numbers go through ParseDecimal, which cuts, clamps and never fails, and LowByte or LowWord then
 * wraps them to the width of their field. The title is copied through a local buffer in both
 * directions, so it is always terminated.
 */
#include "plugin/settings/PageFields.h"

#include "plugin/resources/resource.h"

namespace {

constexpr int kSignedByteChars = 3;  // "-99"

}  // namespace

// Blanks and the sign count towards maxChars: " -180" with maxChars 4 is read as " -18" and gives
// -18.
int32_t ParseDecimal(const char* text, int maxChars) {
    int i = 0;
    while (i < maxChars && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < maxChars && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // Bounded by maxChars, so a 32-bit result never overflows for the widths the pages use.
    for (; i < maxChars && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the 64-bit product small; the negation below then
        // reaches -2147483647 at the lowest.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ReadDecimal(HWND page, int id, int maxChars) {
    char text[16] = "";
    if (maxChars > static_cast<int>(sizeof(text)) - 1) maxChars = sizeof(text) - 1;
    // The count passed to the system includes the terminating zero, hence the extra one.
    GetDlgItemTextA(page, id, text, maxChars + 1);
    return ParseDecimal(text, maxChars);
}

void ShowNumber(HWND page, int id, int32_t value) {
    SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE);
}

// Wraps instead of clamping: 200 is 0xC8 and comes back as -56.
int8_t LowByte(int32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

int16_t LowWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int8_t ReadSignedByte(HWND page, int id) {
    return LowByte(ReadDecimal(page, id, kSignedByteChars));
}

bool IsChecked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void SetChecked(HWND page, int id, bool checked) {
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void MakeOwnerDrawn(HWND control) {
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    // The static types are exclusive values in the low style bits, not flags, so the old type is
    // cleared before the new one is set.
    SetWindowLongPtrA(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_OWNERDRAW);
}

void ShowTitle(HWND page, const FilterSettings& block) {
    char title[kTitleSize] = "";
    std::memcpy(title, block.title, kTitleSize - 1);
    SetDlgItemTextA(page, IDC_TITLE, title);
}

void StoreTitle(HWND page, FilterSettings& block) {
    char title[kTitleSize] = "";
    GetDlgItemTextA(page, IDC_TITLE, title, sizeof(title));
    // Only the text and its zero are written; bytes after the zero stay as they were.
    std::memcpy(block.title, title, std::strlen(title) + 1);
}
