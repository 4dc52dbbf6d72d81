// Win32 file calls over POSIX descriptors, faithful where the reader's bounds
// depend on them: a read may return fewer bytes than asked at the end of the
// file and still succeed, positions are signed 64-bit, a seek before the start
// fails with the position unchanged, and every failure sets the last error.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kept per thread, as in Win32, so a failure in one thread does not overwrite another's code.
thread_local DWORD lastError = NO_ERROR;

// A handle is the descriptor plus one, so that descriptor 0 is not a null handle.
int Descriptor(HANDLE handle) {
    // The -1 needs no test in most callers: the POSIX call they make with it fails with EBADF.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1;
}

// Folds errno into the few codes used here; whatever is not listed becomes
// ERROR_INVALID_PARAMETER.
DWORD ErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// Moves the position; false, with the position unchanged, when the target is negative.
bool MoveTo(int fd, int64_t distance, DWORD origin, int64_t* position) {
    int64_t base = 0;
    if (origin == FILE_CURRENT) {
        // A failure gives -1 here, as it does for the end of the file below, and the common test
        // on base reports it while errno still holds the cause.
        base = lseek(fd, 0, SEEK_CUR);
    } else if (origin == FILE_END) {
        struct stat info;
        base = fstat(fd, &info) == 0 ? info.st_size : -1;
    } else if (origin != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (base < 0) {
        SetLastError(ErrorOf(errno));
        return false;
    }
    // Base is not negative here, so adding a negative distance cannot overflow, and a positive one
    // is tested by subtraction. From position 10, a distance of -11 is refused and -10 leads to 0.
    // A target beyond 64 bits gets the same error code.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    // The target may lie past the end of the file; lseek accepts that, and a read there returns no
    // bytes.
    const off_t target = lseek(fd, base + distance, SEEK_SET);
    if (target < 0) {
        SetLastError(ErrorOf(errno));
        return false;
    }
    *position = target;
    return true;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

// Sharing mode, security, attributes and template are ignored. Only CREATE_ALWAYS creates or
// empties a file; with any other disposition the file must exist.
HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    int flags = (access & GENERIC_WRITE) != 0 ? ((access & GENERIC_READ) != 0 ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (disposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    const int fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    // A folder can be opened for reading in POSIX, so everything but regular files is turned away
    // after the open.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

BOOL CloseHandle(HANDLE handle) {
    const int fd = Descriptor(handle);
    // A null or invalid handle is caught before close sees it.
    if (fd < 0 || close(fd) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Returns the low half and stores the high one if asked: 5 GiB gives 0x40000000 with a high half
// of 1.
DWORD GetFileSize(HANDLE handle, DWORD* high) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (high != nullptr) *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    size->QuadPart = info.st_size;
    return TRUE;
}

namespace {

// 100-nanosecond units since 1601-01-01.
FILETIME FileTimeOf(const struct timespec& time) {
    constexpr uint64_t kUnixEpochIn1601Seconds = 11644473600ULL;
    // Unix time 0 becomes 116444736000000000. Nanoseconds are divided by 100, and the remainder is
    // dropped.
    const uint64_t units = (static_cast<uint64_t>(time.tv_sec) + kUnixEpochIn1601Seconds) * 10000000ULL +
                           static_cast<uint64_t>(time.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

}  // namespace

BOOL GetFileTime(HANDLE handle, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // What is given as the creation time is the time of the last inode change, which a rename or a
    // change of permissions also moves.
    if (created != nullptr) *created = FileTimeOf(info.st_ctim);
    if (accessed != nullptr) *accessed = FileTimeOf(info.st_atim);
    if (written != nullptr) *written = FileTimeOf(info.st_mtim);
    return TRUE;
}

// The owner field is the whole lock: null means free. The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD) {
    section->owner = nullptr;
    return TRUE;
}

// Waits in a busy loop until the exchange finds the lock free. The stored 1 does not tell threads
// apart, so a thread that enters a section it already holds waits forever.
void EnterCriticalSection(CRITICAL_SECTION* section) {
    while (__atomic_exchange_n(&section->owner, reinterpret_cast<void*>(1), __ATOMIC_ACQUIRE) != nullptr) {
    }
}

// The release store pairs with the acquire above, so the next owner sees what was written under
// the lock.
void LeaveCriticalSection(CRITICAL_SECTION* section) { __atomic_store_n(&section->owner, nullptr, __ATOMIC_RELEASE); }

void DeleteCriticalSection(CRITICAL_SECTION*) {}

// Both return the value after the change, so a count that drops to zero can be seen from the
// result.
LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

// Both halves pass through unsigned 32-bit values, so a negative low half does not spread its
// sign: high -1 with low -1 gives -1, and high 0 with low -1 gives 4294967295.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD origin) {
    // Without a high half the distance is a signed 32-bit value.
    const int64_t full = distanceHigh != nullptr
                             ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                    static_cast<uint32_t>(distance))
                             : distance;
    int64_t position = 0;
    if (!MoveTo(Descriptor(handle), full, origin, &position)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(position >> 32);
    // A position with a low half of 0xFFFFFFFF returns the same value as a failure, and success
    // leaves the last error as it was.
    return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD origin) {
    int64_t target = 0;
    if (!MoveTo(Descriptor(handle), distance.QuadPart, origin, &target)) return FALSE;
    if (position != nullptr) position->QuadPart = target;
    return TRUE;
}

// Repeats the read until the count is reached or the file ends, since one POSIX read may return
// less. With 30 bytes left and 100 asked for, it succeeds with 30 in done.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done, void*) {
    const int fd = Descriptor(handle);
    DWORD total = 0;
    while (total < count) {
        const ssize_t got = read(fd, static_cast<char*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetLastError(ErrorOf(errno));
            // Bytes read before the error are still reported.
            if (done != nullptr) *done = total;
            return FALSE;
        }
        if (got == 0) break;
        total += static_cast<DWORD>(got);
    }
    if (done != nullptr) *done = total;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done, void*) {
    const int fd = Descriptor(handle);
    DWORD total = 0;
    while (total < count) {
        const ssize_t put = write(fd, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a failure; otherwise the loop would never end.
        if (put <= 0) {
            SetLastError(ErrorOf(errno));
            if (done != nullptr) *done = total;
            return FALSE;
        }
        total += static_cast<DWORD>(put);
    }
    if (done != nullptr) *done = total;
    return TRUE;
}

// Cuts or extends the file to the current position, so the caller seeks first.
BOOL SetEndOfFile(HANDLE handle) {
    const int fd = Descriptor(handle);
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}
