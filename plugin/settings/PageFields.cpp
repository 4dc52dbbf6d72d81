/*
 * Converts between control contents and settings values, and routes the messages the pages have in
 * common. ReadDecimal limits the text it fetches and leaves the conversion to ParseDecimal.
 * PageMessage calls a page's own routines through the pointers it is given, and holds the preview
 * while the page fills itself.
 */
#include "plugin/settings/PageFields.h"

#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/DialogState.h"

int32_t ParseDecimal(const char* text, int maxChars) {
    int i = 0;
    while (i < maxChars && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < maxChars && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // Bounded by maxChars, so a 32-bit result never overflows for the widths the pages use.
    for (; i < maxChars && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps the next multiplication well inside 64 bits. Ten nines
        // give 2147483647, and with a minus sign -2147483647.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ReadDecimal(HWND page, int id, int maxChars) {
    char text[16] = "";
    // The cap leaves room for the terminating zero, which also stops ParseDecimal when the text is
    // shorter than maxChars. If nothing can be read, the empty text gives 0.
    if (maxChars > static_cast<int>(sizeof(text)) - 1) maxChars = sizeof(text) - 1;
    GetDlgItemTextA(page, id, text, maxChars + 1);
    return ParseDecimal(text, maxChars);
}

// Values beyond the signed range wrap: 200 becomes -56.
int8_t LowByte(int32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

// Likewise, 40000 becomes -25536.
int16_t LowWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

bool IsChecked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void SetChecked(HWND page, int id, bool checked) {
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void ShowTitle(HWND page) {
    char title[kTitleSize] = "";
    std::memcpy(title, workingSettings.title, kTitleSize - 1);
    SetDlgItemTextA(page, IDC_TITLE, title);
}

void StoreTitle(HWND page) {
    char title[kTitleSize] = "";
    GetDlgItemTextA(page, IDC_TITLE, title, sizeof(title));
    // Only the text and its zero are written; bytes after the zero stay as they were.
    std::memcpy(workingSettings.title, title, std::strlen(title) + 1);
}

INT_PTR PageMessage(const PageRoutines& routines, HWND page, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // Lives until init has returned, so it covers the whole filling of the page.
            CPreviewHold hold(page);
            routines.init(page);
            return FALSE;  // the focus stays where the user left it
        }
        case WM_DESTROY:
            // Notifications that still arrive during destruction then find the page not ready.
            if (routines.ready) *routines.ready = false;
            return FALSE;
        case WM_COMMAND:
            routines.command(page, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}
