/*
 * Finds a process's dialogs by walking the top-level windows, and reads and closes message boxes
 * with plain window messages, which also work across processes. FindProcessDialog passes its
 * criteria to the FindDialog callback in a FindArgs and takes the result from the same struct. The
 * box functions expect a window found that way; AnswerMessageBox reads first, since the texts go
 * with the window.
 */
#include "tools/wizarddriver/DialogFinder.h"

namespace {

struct FindArgs {
    DWORD process;
    DialogKind kind;
    HWND exclude;
    HWND found;
};

// Returning TRUE moves on to the next window; FALSE ends the enumeration at the first match.
BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
    auto* args = reinterpret_cast<FindArgs*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process != args->process || window == args->exclude || !IsWindowVisible(window) ||
        lstrcmpW(className, L"#32770") != 0) {
        return TRUE;
    }
    if (args->kind != DialogKind::kAny) {
        // A box is recognised by its text control. For kOtherThanMessageBox the comparison is with
        // false, so a window that has the control is skipped.
        const bool isBox = GetDlgItem(window, kMessageBoxTextId) != nullptr;
        if (isBox != (args->kind == DialogKind::kMessageBox)) return TRUE;
    }
    args->found = window;
    return FALSE;
}

}  // namespace

HWND FindProcessDialog(DWORD process, DialogKind kind, HWND exclude) {
    FindArgs args{process, kind, exclude, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

std::wstring WindowText(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                        reinterpret_cast<LPARAM>(&text[0]));
    // The buffer had room for the terminator, which the copied count leaves out; the text may also
    // be shorter than the length announced.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

AnsweredBox ReadMessageBox(HWND box) { return {WindowText(box), WindowText(GetDlgItem(box, kMessageBoxTextId))}; }

void CloseMessageBox(HWND box, DWORD timeoutMs) {
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = GetTickCount();
    while (IsWindow(box) && IsWindowVisible(box) && GetTickCount() - start < timeoutMs) Sleep(10);
}

AnsweredBox AnswerMessageBox(HWND box, DWORD timeoutMs) {
    const AnsweredBox answered = ReadMessageBox(box);
    CloseMessageBox(box, timeoutMs);
    return answered;
}
