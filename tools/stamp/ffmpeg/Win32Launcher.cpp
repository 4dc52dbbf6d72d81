#include "tools/stamp/ffmpeg/Win32Launcher.h"

#include <vector>

#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/ScopedLock.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

struct Temporary {
    std::wstring path;
    TemporaryKind kind;
};

// Read by the control handler on a thread of its own.
SRWLOCK temporariesLock = SRWLOCK_INIT;
// A child inherits every inheritable handle open at its start, so a pipe end
// made for another thread's child would keep that child's stream open after
// the tool closed its own end. Children start one at a time, each while only
// its own ends are inheritable.
SRWLOCK startingLock = SRWLOCK_INIT;
std::vector<Temporary>* temporaries = nullptr;

// Ctrl-C and Ctrl-Break wind the run up in order (Interruption.h), its owners
// deleting their temporaries; the other events end the process at once.
BOOL WINAPI DeleteTemporariesOnExit(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return FALSE;
    AcquireSRWLockExclusive(&temporariesLock);
    if (temporaries) {
        // Newest first: files before the folders that hold them. Owners that are
        // done have deleted theirs already, so failures here mean nothing.
        for (auto it = temporaries->rbegin(); it != temporaries->rend(); ++it) {
            if (it->kind == TemporaryKind::kFile) DeleteFileW(it->path.c_str());
            else RemoveDirectoryW(it->path.c_str());
        }
    }
    ReleaseSRWLockExclusive(&temporariesLock);
    return FALSE;  // the default handler ends the process
}

// A pipe for the child's stream is large, so a whole frame passes in few calls.
constexpr DWORD kPipeBytes = 4u << 20;

class CWin32Child : public CChildProcess {
public:
    CWin32Child(HANDLE process, HANDLE stream) : process_(process) { stream_.Reset(stream); }
    ~CWin32Child() override { EndIfRunning(); }

protected:
    int32_t WaitForExit() override {
        DWORD code = 0;
        if (WaitForSingleObject(process_.Get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_.Get(), &code)) {
            return -1;
        }
        return static_cast<int32_t>(code);
    }
    void Terminate() override { TerminateProcess(process_.Get(), 1); }

private:
    CScopedHandle process_;
};

}  // namespace

std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only in front of a quote, which gets its own.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::unique_ptr<CChildProcess> CWin32Launcher::Start(const std::vector<std::string>& argv, ChildStream stream,
                                                     std::string* error) {
    std::wstring commandLine;
    for (const std::string& argument : argv) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += QuoteArgument(WideFromUtf8(argument));
    }
    const CScopedLock starting(&startingLock);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    CScopedHandle readEnd;
    CScopedHandle writeEnd;
    if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &inheritable, kPipeBytes)) {
        *error = "cannot create a pipe for " + argv[0];
        return nullptr;
    }
    const bool reading = stream == ChildStream::kReadOutput;
    CScopedHandle& ours = reading ? readEnd : writeEnd;
    CScopedHandle& theirs = reading ? writeEnd : readEnd;
    SetHandleInformation(ours.Get(), HANDLE_FLAG_INHERIT, 0);
    CScopedHandle empty(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reading ? empty.Get() : theirs.Get();
    startup.hStdOutput = reading ? theirs.Get() : empty.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        *error = "cannot start " + argv[0] + " (error " + std::to_string(GetLastError()) +
                 "); is ffmpeg installed and on the PATH?";
        return nullptr;
    }
    const CScopedHandle thread(process.hThread);  // the child's first thread is not waited on
    return std::make_unique<CWin32Child>(process.hProcess, ours.Release());
}

bool CWin32Launcher::ChildPath(const std::wstring& fullPath, std::string* path) {
    *path = Utf8FromWide(fullPath);
    return true;
}

bool CWin32Launcher::RegisterTemporary(const std::wstring& fullPath, TemporaryKind kind) {
    if (GetFileAttributesW(fullPath.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    AcquireSRWLockExclusive(&temporariesLock);
    if (!temporaries) {
        temporaries = new std::vector<Temporary>();  // lives as long as the process, as the handler does
        SetConsoleCtrlHandler(DeleteTemporariesOnExit, TRUE);
    }
    temporaries->push_back({fullPath, kind});
    ReleaseSRWLockExclusive(&temporariesLock);
    return true;
}

std::wstring CWin32Launcher::TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, length > 0 && length <= MAX_PATH ? length : 0);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path.empty() ? L"." : path;
}

PlaceResult CWin32Launcher::PlaceFile(const std::wstring& tempPath, const std::wstring& finalPath, bool replace,
                                      std::string* reason) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name in the same step as the move.
    if (MoveFileExW(tempPath.c_str(), finalPath.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return PlaceResult::kPlaced;
    }
    const DWORD code = GetLastError();
    if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return PlaceResult::kExists;
    *reason = SystemMessage(code);
    return PlaceResult::kFailed;
}

PathKind CWin32Launcher::KindOf(const std::wstring& fullPath) {
    const DWORD attributes = GetFileAttributesW(fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}
