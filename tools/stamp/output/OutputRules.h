// Which files a run may write: the one place that decides, for every kind of
// output (stamped video, lists, the settings block). An output never replaces one
// of the run's inputs, and it replaces an existing file only when the user said
// so (-y), as ffmpeg and the other tools our users know do; the folder that is to
// hold it must exist. Runs ask before any work is done for the output.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"

enum class OutputCheck {
    kFree,     // may be written
    kExists,   // a file is there and -y was not given: a batch skips the input
    kRefused,  // never: an input, a folder, or nowhere to put it
};

class COutputRules {
public:
    // What exists is asked of the launcher: by exact name where the children's
    // file system tells letter case apart.
    COutputRules(bool overwrite, CProcessLauncher& launcher) : overwrite_(overwrite), launcher_(launcher) {}

    // A file the run reads, as given. Another name for the same file (a link,
    // other letter case where the file system ignores case) is recognised too.
    void AddInput(const std::wstring& path);
    // fullPath as FullPathOf gives it, shown as the user typed it; why receives
    // the message for anything but kFree.
    OutputCheck Check(const std::wstring& fullPath, const std::string& shown, std::string* why) const;

private:
    struct FileIdentity {
        DWORD volume = 0;
        DWORD indexHigh = 0;
        DWORD indexLow = 0;
    };
    static bool IdentityOf(const std::wstring& fullPath, FileIdentity* identity);
    bool IsInput(const std::wstring& fullPath) const;

    bool overwrite_;
    CProcessLauncher& launcher_;
    std::vector<std::wstring> inputPaths_;
    std::vector<FileIdentity> inputIdentities_;
};
