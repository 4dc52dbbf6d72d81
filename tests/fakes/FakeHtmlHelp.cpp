// A stand-in for the HTML Help runtime: records every HtmlHelpA call of this
// process instead of opening a viewer, so that tests can read what was asked.
#include <windows.h>

#include <cstring>

namespace {

constexpr int kMaxRequests = 16;

struct Request {
    HWND owner;
    char path[MAX_PATH];
    UINT command;
    DWORD_PTR data;
};

Request requests[kMaxRequests];
int requestCount = 0;

}  // namespace

extern "C" __declspec(dllexport) HWND WINAPI HtmlHelpA(HWND owner, LPCSTR file, UINT command, DWORD_PTR data) {
    if (requestCount < kMaxRequests) {
        Request& request = requests[requestCount++];
        request.owner = owner;
        lstrcpynA(request.path, file ? file : "", MAX_PATH);
        request.command = command;
        request.data = data;
    }
    return nullptr;
}

extern "C" __declspec(dllexport) int FakeHelpRequestCount() { return requestCount; }

extern "C" __declspec(dllexport) bool FakeHelpRequestAt(int index, HWND* owner, char* path, UINT* command,
                                                        DWORD_PTR* data) {
    if (index < 0 || index >= requestCount) return false;
    *owner = requests[index].owner;
    std::memcpy(path, requests[index].path, MAX_PATH);
    *command = requests[index].command;
    *data = requests[index].data;
    return true;
}
