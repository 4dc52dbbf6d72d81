// Child processes (ffmpeg, ffprobe) with one stream connected to this process:
// started by Windows itself, or, when the tool runs under Wine on Linux, by a
// process bridge on the Linux side (Wine starts Linux programs detached, with
// neither their standard streams nor their exit status reachable).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/stamp/util/ScopedHandle.h"

enum class ChildStream {
    kReadOutput,  // this process reads the child's standard output
    kWriteInput,  // this process writes the child's standard input
};

enum class TemporaryKind { kFile, kFolder };

enum class PlaceResult {
    kPlaced,
    kExists,  // without replace: a file had the name by then, and it stays
    kFailed,
};
enum class PathKind { kMissing, kFile, kFolder };

class CChildProcess {
public:
    CChildProcess() = default;
    virtual ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // This process's end of the child's stream.
    HANDLE Stream() const { return stream_.Get(); }
    void CloseStream();
    // Closes the stream, waits for the end and returns the exit code (-1 when
    // it cannot be had). Later calls return the same code.
    int32_t Wait();
    void Kill();

protected:
    virtual int32_t WaitForExit() = 0;
    virtual void Terminate() = 0;
    // Every derived destructor calls this first: a child the run did not wait
    // for (it failed) is ended, not left behind.
    void EndIfRunning();

    CScopedHandle stream_;

private:
    bool waited_ = false;
    int32_t exitCode_ = -1;
};

class CProcessLauncher {
public:
    CProcessLauncher() = default;
    virtual ~CProcessLauncher() = default;
    CProcessLauncher(const CProcessLauncher&) = delete;
    CProcessLauncher& operator=(const CProcessLauncher&) = delete;

    // argv in UTF-8; argv[0] is a program found on the search path. The child's
    // other standard stream is empty, its error stream is this process's.
    virtual std::unique_ptr<CChildProcess> Start(const std::vector<std::string>& argv, ChildStream stream,
                                                 std::string* error) = 0;
    // A full Windows path as the children name it.
    virtual bool ChildPath(const std::wstring& fullPath, std::string* path) = 0;
    // A file or folder that must not outlive the run, even when it is
    // interrupted. Registered before it is created (a name that exists already is
    // refused); false when it may not be created.
    virtual bool RegisterTemporary(const std::wstring& fullPath, TemporaryKind kind) = 0;
    // Where temporary files go that belong beside no output.
    virtual std::wstring TemporaryFolder() = 0;
    // Gives a finished temporary file its final name, exactly as spelt (letter
    // case included). Without replace, a file that has the name by then stays,
    // however late it came: the check and the move are one step. reason gets the
    // system's words for kFailed.
    virtual PlaceResult PlaceFile(const std::wstring& tempPath, const std::wstring& finalPath, bool replace,
                                  std::string* reason) = 0;
    // What is at a full Windows path, by its exact name as the children see it:
    // under Wine, Windows calls find a name in any letter case, while on Linux
    // Case.mp4 and case.mp4 are two files.
    virtual PathKind KindOf(const std::wstring& fullPath) = 0;
};
