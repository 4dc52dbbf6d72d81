// Small helpers the settings pages share for reading and showing their fields.
#pragma once

#include <windows.h>

#include <cstdint>

// A plain decimal conversion of at most maxChars characters: leading blanks, an
// optional sign, then digits up to the first non-digit; no digits gives 0.
int32_t ParseDecimal(const char* text, int maxChars);
// The first maxChars characters of a control's text, parsed as above.
int32_t ReadDecimal(HWND page, int id, int maxChars);

// The low 8 or 16 bits in two's complement, as a typed adjustment is stored.
int8_t LowByte(int32_t value);
int16_t LowWord(int32_t value);

// A check box or radio button counts as checked only in the checked state.
bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool checked);

// The caption text template, shared by both content pages: at most 31 characters
// (also when the stored field lacks its terminating zero).
void ShowTitle(HWND page);
void StoreTitle(HWND page);


// The messages every page handles alike: initialisation (the focus stays where
// the user left it, and the preview is repainted once for the whole filling),
// commands, and its ready flag (if it keeps one) cleared when it is destroyed.
// Other messages are left to the system.
struct PageRoutines {
    void (*init)(HWND page);
    void (*command)(HWND page, int id, int code);
    bool* ready;
};
INT_PTR PageMessage(const PageRoutines& routines, HWND page, UINT message, WPARAM wParam);
