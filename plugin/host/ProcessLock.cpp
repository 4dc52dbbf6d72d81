/*
 * Wraps a critical section and remembers whether it was made, so Enter and the destructor never
 * touch an unmade one.
 */
#include "plugin/host/ProcessLock.h"

CProcessLock::CProcessLock() : made_(InitializeCriticalSectionAndSpinCount(&section_, 0) != 0) {}

CProcessLock::~CProcessLock() {
    if (made_) DeleteCriticalSection(&section_);
}

bool CProcessLock::Enter() {
    if (!made_) return false;
    EnterCriticalSection(&section_);
    return true;
}

void CProcessLock::Leave() {
    LeaveCriticalSection(&section_);
}
