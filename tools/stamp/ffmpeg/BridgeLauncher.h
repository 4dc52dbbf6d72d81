// Children started on the Linux side by the process bridge of the wrapper
// script (tools/stamp/process-bridge.py), for the tool running under Wine. The
// bridge listens on two named pipes in its folder: "requests" takes one JSON
// array of strings a line, "replies" answers each with one line:
//   ["spawn", "read"|"write", program, arguments...]  ->  "ok <id>"  or  "error <text>"
//   ["poll", "<id>"]                                   ->  "exit <code>" or "running" (never waits)
//   ["opened", "<id>"]                                 ->  "ok"  (this end of the child's pipe is open)
//   ["kill", "<id>"]                                   ->  "ok"
//   ["temporary", "file"|"folder", "<unix path>"]      ->  "ok"  (removed when the tool ends) or "error <text>"
//   ["place", "<temporary>", "<unix path>", "replace"|"keep"]
//                                                      ->  "ok", "exists" (keep: the name is taken) or "error <text>"
//   ["stat", "<unix path>"]                            ->  "file", "folder" or "missing" (the exact name)
// A spawned child's stream is the named pipe "p<id>" in the same folder. The
// bridge starts ffmpeg and ffprobe only, takes temporaries only inside its own
// folder or a folder that the command line names, and only while they do not
// exist yet, and places only a registered temporary file, into such a folder.
#pragma once

#include "tools/stamp/ffmpeg/ProcessLauncher.h"

class CBridgeLauncher : public CProcessLauncher {
public:
    CBridgeLauncher() = default;

    bool Connect(const std::wstring& folder, std::string* error);

    std::unique_ptr<CChildProcess> Start(const std::vector<std::string>& argv, ChildStream stream,
                                         std::string* error) override;
    bool ChildPath(const std::wstring& fullPath, std::string* path) override;
    bool RegisterTemporary(const std::wstring& fullPath, TemporaryKind kind) override;
    std::wstring TemporaryFolder() override { return folder_; }
    PlaceResult PlaceFile(const std::wstring& tempPath, const std::wstring& finalPath, bool replace,
                          std::string* reason) override;
    PathKind KindOf(const std::wstring& fullPath) override;

    // One request and its reply line; false when the bridge is gone. Threads
    // take turns: a request and its reply are never split by another's.
    bool Ask(const std::vector<std::string>& request, std::string* reply);

private:
    // The Linux path of a full Windows path, each name exactly as given: Wine's
    // own lookup takes a name in another letter case for it when there is one.
    bool ExactChildPath(const std::wstring& fullPath, std::string* path);

    std::wstring folder_;
    SRWLOCK asking_ = SRWLOCK_INIT;  // the bridge answers one request at a time, in order
    // The requests pipe closes first (members go in reverse order): its end is
    // what tells the bridge that the tool is done.
    CScopedHandle replies_;
    CScopedHandle requests_;
};

// The request line for a list of strings: a JSON array and a line feed.
std::string JsonRequestLine(const std::vector<std::string>& strings);
