// Holds a slim reader/writer lock exclusively for as long as the owner lives.
#pragma once

#include <windows.h>

class CScopedLock {
public:
    explicit CScopedLock(SRWLOCK* lock) : lock_(lock) { AcquireSRWLockExclusive(lock_); }
    ~CScopedLock() { ReleaseSRWLockExclusive(lock_); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    SRWLOCK* lock_;
};
