#include "tools/stamp/ffmpeg/BridgeLauncher.h"

#include <winternl.h>

#include <cstdio>

#include "tools/stamp/util/ScopedLock.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Wine's own call for the Unix name of a Windows path; null on Windows.
using UnixFileNameFn = char*(CDECL*)(const wchar_t* dosName);

constexpr size_t kMaxReplyLength = 4096;
// A child that is still running is asked about again after a pause that
// doubles up to this: short enough that an ending child costs its job little,
// long enough that the polls of several jobs leave the bridge to the others.
constexpr DWORD kMaxPollPauseMilliseconds = 16;

class CBridgeChild : public CChildProcess {
public:
    CBridgeChild(CBridgeLauncher* bridge, const std::string& id, HANDLE stream) : bridge_(bridge), id_(id) {
        stream_.Reset(stream);
    }
    ~CBridgeChild() override { EndIfRunning(); }

protected:
    // The bridge answers every thread's requests in turn, so a wait is polls
    // with pauses between them, in which the other threads are served.
    int32_t WaitForExit() override {
        std::string reply;
        DWORD pause = 1;
        for (;;) {
            if (!bridge_->Ask({"poll", id_}, &reply)) return -1;
            if (reply != "running") break;
            Sleep(pause);
            if (pause < kMaxPollPauseMilliseconds) pause *= 2;
        }
        int code = -1;
        return std::sscanf(reply.c_str(), "exit %d", &code) == 1 ? code : -1;
    }
    void Terminate() override {
        std::string reply;
        bridge_->Ask({"kill", id_}, &reply);  // a child that already ended needs nothing
    }

private:
    CBridgeLauncher* bridge_;
    std::string id_;
};

// CreateFileW adds the right to read attributes, for which Wine opens a Linux
// named pipe for reading and writing; a writer that can also read never learns
// that the reader at the other end has gone. So the write end is opened with
// write rights alone.
HANDLE OpenPipe(const std::wstring& path, bool reading) {
    if (reading) {
        return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    std::wstring ntPath = L"\\??\\" + path;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, ntPath.c_str());
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK status;
    HANDLE handle = nullptr;
    if (!NT_SUCCESS(NtCreateFile(&handle, FILE_GENERIC_WRITE, &attributes, &status, nullptr, 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                                 FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE, nullptr, 0))) {
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

}  // namespace

std::string JsonRequestLine(const std::vector<std::string>& strings) {
    std::string line = "[";
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i) line += ',';
        line += '"';
        for (unsigned char c : strings[i]) {
            if (c == '"' || c == '\\') {
                line += '\\';
                line += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                line += escaped;
            } else {
                line += static_cast<char>(c);
            }
        }
        line += '"';
    }
    return line + "]\n";
}

bool CBridgeLauncher::Connect(const std::wstring& folder, std::string* error) {
    folder_ = folder;
    // The bridge opens "requests" for reading and holds "replies" open, so
    // both opens return at once.
    requests_.Reset(OpenPipe(folder + L"\\requests", false));
    if (requests_.Valid()) replies_.Reset(OpenPipe(folder + L"\\replies", true));
    if (!replies_.Valid()) {
        *error = "cannot reach the process bridge in " + Utf8FromWide(folder) +
                 "; --process-bridge is set by the scripts/kronex-stamp wrapper only";
        return false;
    }
    return true;
}

bool CBridgeLauncher::Ask(const std::vector<std::string>& request, std::string* reply) {
    const std::string line = JsonRequestLine(request);
    const CScopedLock turn(&asking_);
    DWORD written = 0;
    if (!WriteFile(requests_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size()) {
        return false;
    }
    reply->clear();
    for (;;) {
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(replies_.Get(), &c, 1, &got, nullptr) || got != 1) return false;
        if (c == '\n') return true;
        if (reply->size() < kMaxReplyLength) *reply += c;
    }
}

std::unique_ptr<CChildProcess> CBridgeLauncher::Start(const std::vector<std::string>& argv, ChildStream stream,
                                                      std::string* error) {
    const bool reading = stream == ChildStream::kReadOutput;
    std::vector<std::string> request = {"spawn", reading ? "read" : "write"};
    request.insert(request.end(), argv.begin(), argv.end());
    std::string reply;
    if (!Ask(request, &reply)) {
        *error = "the process bridge is gone";
        return nullptr;
    }
    if (reply.compare(0, 3, "ok ") != 0) {
        *error = "cannot start " + argv[0] + ": " + (reply.compare(0, 6, "error ") == 0 ? reply.substr(6) : reply);
        return nullptr;
    }
    const std::string id = reply.substr(3);
    CScopedHandle pipe(OpenPipe(folder_ + L"\\p" + WideFromUtf8(id), reading));
    if (!pipe.Valid()) {
        *error = "cannot open the stream of " + argv[0];
        Ask({"kill", id}, &reply);
        return nullptr;
    }
    if (!Ask({"opened", id}, &reply)) {
        *error = "the process bridge is gone";
        return nullptr;
    }
    return std::make_unique<CBridgeChild>(this, id, pipe.Release());
}

bool CBridgeLauncher::ChildPath(const std::wstring& fullPath, std::string* path) {
    const auto unixFileName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixFileName ? unixFileName(fullPath.c_str()) : nullptr;
    if (!name) return false;
    *path = name;
    HeapFree(GetProcessHeap(), 0, name);
    return true;
}

bool CBridgeLauncher::ExactChildPath(const std::wstring& fullPath, std::string* path) {
    // Only the drive goes through Wine's lookup ("Z:\" is "/"); the names
    // after it are taken as they are.
    if (fullPath.size() < 3 || fullPath[1] != L':' || fullPath[2] != L'\\') return ChildPath(fullPath, path);
    if (!ChildPath(fullPath.substr(0, 3), path)) return false;
    std::string rest = Utf8FromWide(fullPath.substr(3));
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    if (path->empty() || path->back() != '/') *path += '/';
    *path += rest;
    while (path->size() > 1 && path->back() == '/') path->pop_back();
    return true;
}

PathKind CBridgeLauncher::KindOf(const std::wstring& fullPath) {
    std::string path;
    std::string reply;
    if (!ExactChildPath(fullPath, &path) || !Ask({"stat", path}, &reply)) return PathKind::kMissing;
    if (reply == "file") return PathKind::kFile;
    return reply == "folder" ? PathKind::kFolder : PathKind::kMissing;
}

bool CBridgeLauncher::RegisterTemporary(const std::wstring& fullPath, TemporaryKind kind) {
    std::string path;
    std::string reply;
    return ChildPath(fullPath, &path) &&
           Ask({"temporary", kind == TemporaryKind::kFile ? "file" : "folder", path}, &reply) && reply == "ok";
}

PlaceResult CBridgeLauncher::PlaceFile(const std::wstring& tempPath, const std::wstring& finalPath, bool replace,
                                       std::string* reason) {
    std::string from;
    std::string to;
    std::string reply;
    if (!ChildPath(tempPath, &from) || !ExactChildPath(finalPath, &to)) {
        *reason = "its name has no Linux form";
        return PlaceResult::kFailed;
    }
    if (!Ask({"place", from, to, replace ? "replace" : "keep"}, &reply)) {
        *reason = "the process bridge is gone";
        return PlaceResult::kFailed;
    }
    if (reply == "ok") return PlaceResult::kPlaced;
    if (reply == "exists") return PlaceResult::kExists;
    *reason = reply.compare(0, 6, "error ") == 0 ? reply.substr(6) : reply;
    return PlaceResult::kFailed;
}
