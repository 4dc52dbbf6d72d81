// Registers FakeHtmlHelp.dll (beside the test programs) as the HTML Help runtime
// for this process only: the classes root is redirected to a key of the test's
// own while the object lives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct HelpRequest {
    HWND owner;
    std::string path;
    UINT command;
    DWORD_PTR data;
};

// kRegistered: the fake is the runtime's registered in-process server.
// kBesideProgram: no server is registered, and a copy of the fake lies beside the
// test program under the runtime's file name, where a load by bare name finds it
// first; the copy is deleted with the object.
enum class FakeHelpPlace { kRegistered, kBesideProgram };

class FakeHelpRuntime {
public:
    explicit FakeHelpRuntime(FakeHelpPlace place = FakeHelpPlace::kRegistered);
    ~FakeHelpRuntime();
    FakeHelpRuntime(const FakeHelpRuntime&) = delete;
    FakeHelpRuntime& operator=(const FakeHelpRuntime&) = delete;

    bool Installed() const { return installed_; }
    // Every HtmlHelpA call the fake has received in this process, oldest first.
    std::vector<HelpRequest> Requests() const;

private:
    HKEY classes_ = nullptr;
    std::string besideProgram_;
    bool installed_ = false;
};
