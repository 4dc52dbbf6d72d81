/*
 * Lets jobs through in index order: Pass may come in any order, but next_ moves only over an
 * unbroken row of passed jobs.
 */
#include "tools/stamp/util/InputTurns.h"

void CInputTurns::Wait(size_t job) {
    AcquireSRWLockExclusive(&lock_);
    while (next_ < job) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    ReleaseSRWLockExclusive(&lock_);
}

void CInputTurns::Pass(size_t job) {
    AcquireSRWLockExclusive(&lock_);
    if (job < passed_.size()) passed_[job] = true;
    while (next_ < passed_.size() && passed_[next_]) ++next_;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
}
