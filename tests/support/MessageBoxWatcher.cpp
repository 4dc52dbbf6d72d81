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
            const AnsweredBox box = AnswerMessageBox(found, kBoxGoneMs);
            EnterCriticalSection(&lock_);
            shown_.push_back(box);
            LeaveCriticalSection(&lock_);
        }
        Sleep(20);
    }
}
