#include "tests/support/MessageBoxWatcher.h"

namespace {

// Longer than any box takes to close once answered.
constexpr DWORD kBoxGoneMs = 30000;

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

std::vector<AnsweredBox> MessageBoxWatcher::Shown() {
    EnterCriticalSection(&lock_);
    std::vector<AnsweredBox> copy = shown_;
    LeaveCriticalSection(&lock_);
    return copy;
}

void MessageBoxWatcher::Watch() {
    while (!stop_) {
        const HWND found = FindProcessDialog(GetCurrentProcessId(), DialogKind::kAny);
        if (found) {
            // Kept before the box is answered: the code under test goes on as
            // soon as it is, and may ask for the boxes before this thread runs
            // again.
            const AnsweredBox box = ReadMessageBox(found);
            EnterCriticalSection(&lock_);
            shown_.push_back(box);
            LeaveCriticalSection(&lock_);
            CloseMessageBox(found, kBoxGoneMs);
        }
        Sleep(20);
    }
}
