// An output file that appears under its name only when it is complete: it is
// written under a temporary name of this run's own beside it, given its name on
// success and deleted otherwise (also when this object goes away uncommitted).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CProcessLauncher;

// Whether outputs may replace files that are there when they are put in place:
// the command line's -y, which holds for every output of the process.
void AllowReplacingOutputs(bool replace);

class CTempOutput {
public:
    CTempOutput() = default;
    ~CTempOutput();
    CTempOutput(const CTempOutput&) = delete;
    CTempOutput& operator=(const CTempOutput&) = delete;

    // Creates the empty temporary file, so a target that cannot be written fails
    // here with the reason; what the name itself may be (no folder, no input) the
    // output rules have decided in the plan. shownName names the file in messages. The temporary
    // file is registered with the launcher first, which also puts it in place.
    bool Begin(const std::wstring& finalPath, const std::string& shownName, std::string* error,
               CProcessLauncher* launcher);
    const std::wstring& TempPath() const { return tempPath_; }
    const std::string& ShownName() const { return shownName_; }
    // Without -y a file that took the name meanwhile (another run) stays, and
    // this output is deleted.
    bool Commit(std::string* error);
    // Removes the output that Commit put in place.
    void Withdraw();

private:
    std::wstring finalPath_;
    std::string shownName_;
    std::wstring tempPath_;
    CProcessLauncher* launcher_ = nullptr;
    bool pending_ = false;
    bool placed_ = false;
};

// The outputs of one input, which appear together or not at all: when one
// cannot be put in place, those already placed are removed again.
class COutputSet {
public:
    COutputSet() = default;
    COutputSet(const COutputSet&) = delete;
    COutputSet& operator=(const COutputSet&) = delete;

    CTempOutput& Add();
    bool CommitAll(std::string* error);

private:
    std::vector<std::unique_ptr<CTempOutput>> outputs_;
};
