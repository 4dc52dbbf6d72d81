#include "tests/support/MessageBoxWatcher.h"

#include "tools/wizarddriver/DialogFinder.h"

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
        const HWND found = FindProcessDialog(GetCurrentProcessId(), DialogKind::kAny);
        if (found) {
            ShownMessageBox box{WindowText(found), WindowText(GetDlgItem(found, kMessageBoxTextId))};
            EnterCriticalSection(&lock_);
            shown_.push_back(box);
            LeaveCriticalSection(&lock_);
            SendMessageW(found, WM_COMMAND, IDOK, 0);
            // Wait until the box has gone so that it is not counted twice.
            while (IsWindow(found) && IsWindowVisible(found)) Sleep(10);
        }
        Sleep(20);
    }
}
