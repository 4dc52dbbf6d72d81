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

class FakeHelpRuntime {
public:
    FakeHelpRuntime();
    ~FakeHelpRuntime();
    FakeHelpRuntime(const FakeHelpRuntime&) = delete;
    FakeHelpRuntime& operator=(const FakeHelpRuntime&) = delete;

    bool Installed() const { return installed_; }
    // Every HtmlHelpA call the fake has received in this process, oldest first.
    std::vector<HelpRequest> Requests() const;

private:
    HKEY classes_ = nullptr;
    bool installed_ = false;
};
