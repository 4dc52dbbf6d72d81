#include "tests/support/MessageBoxWatcher.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the static text control of a message box

struct FindArgs {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
    auto* args = reinterpret_cast<FindArgs*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == args->process && IsWindowVisible(window) && lstrcmpW(className, L"#32770") == 0) {
        args->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher() {
    InitializeCriticalSection(&lock_);
    thread_ = std::thread([this] { Watch(); });
}

MessageBoxWatcher::~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
    DeleteCriticalSection(&lock_);
}

std::vector<ShownMessageBox> MessageBoxWatcher::Shown() {
    EnterCriticalSection(&lock_);
    std::vector<ShownMessageBox> copy = shown_;
    LeaveCriticalSection(&lock_);
    return copy;
}

void MessageBoxWatcher::Watch() {
    while (!stop_) {
        FindArgs args{GetCurrentProcessId(), nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&args));
        if (args.found) {
            ShownMessageBox box{WindowText(args.found), WindowText(GetDlgItem(args.found, kMessageTextId))};
            EnterCriticalSection(&lock_);
            shown_.push_back(box);
            LeaveCriticalSection(&lock_);
            SendMessageW(args.found, WM_COMMAND, IDOK, 0);
            // Wait until the box has gone so that it is not counted twice.
            while (IsWindow(args.found) && IsWindowVisible(args.found)) Sleep(10);
        }
        Sleep(20);
    }
}
