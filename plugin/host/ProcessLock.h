// A lock for state the plug-in keeps for the whole process, which host threads may
// share. A critical section: every Windows the hosts ran on has one, Windows XP
// included, which lacks the slim reader/writer locks.
#pragma once

#include <windows.h>

class CProcessLock {
public:
    CProcessLock();
    ~CProcessLock();
    CProcessLock(const CProcessLock&) = delete;
    CProcessLock& operator=(const CProcessLock&) = delete;

    // False at once when the section could not be made (Windows XP short of memory
    // while the module loaded): the caller then does without what the lock guards.
    bool Enter();
    void Leave();

private:
    CRITICAL_SECTION section_;
    bool made_;
};
