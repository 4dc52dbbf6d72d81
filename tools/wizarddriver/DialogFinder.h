// The dialogs a process shows, found from outside them as a user sees them: the
// visible windows of the dialog class (#32770), message boxes among them.
#pragma once

#include <windows.h>

#include <string>

// The control of a message box that holds its text.
constexpr int kMessageBoxTextId = 0xFFFF;

enum class DialogKind { kAny, kMessageBox, kOtherThanMessageBox };

// The first visible dialog of the process of that kind other than `exclude`,
// or null.
HWND FindProcessDialog(DWORD process, DialogKind kind, HWND exclude = nullptr);

// What a message box said, as the user who closed it saw it.
struct AnsweredBox {
    std::wstring caption;
    std::wstring text;
};

// What a message box says, read before it is answered.
AnsweredBox ReadMessageBox(HWND box);

// Presses a message box's OK and waits up to timeoutMs for it to go, so that
// whoever watches for boxes does not see it twice.
void CloseMessageBox(HWND box, DWORD timeoutMs);

// Reads a message box, then closes it.
AnsweredBox AnswerMessageBox(HWND box, DWORD timeoutMs);

// A window's text by WM_GETTEXT rather than GetWindowText, which gives only the
// creation text of another process's controls.
std::wstring WindowText(HWND window);
