// Answers the message boxes that the code under test shows on this process's
// windows, recording their captions and texts, so that a test never blocks.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tools/wizarddriver/DialogFinder.h"

class MessageBoxWatcher {
public:
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // The boxes answered so far, each kept before its OK was pressed; call
    // only while no box can be open.
    std::vector<AnsweredBox> Shown();

private:
    void Watch();

    std::atomic<bool> stop_{false};
    CRITICAL_SECTION lock_;
    std::vector<AnsweredBox> shown_;
    std::thread thread_;
};
