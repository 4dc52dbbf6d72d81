// An output file that appears under its name only when it is complete: it is
// written under a temporary name beside it, renamed on success and deleted
// otherwise (also when this object goes away uncommitted).
#pragma once

#include <string>

class CProcessLauncher;

class CTempOutput {
public:
    CTempOutput() = default;
    ~CTempOutput();
    CTempOutput(const CTempOutput&) = delete;
    CTempOutput& operator=(const CTempOutput&) = delete;

    // Creates the empty temporary file, so a target that cannot be written fails
    // here with the system's reason. shownName names the file in messages. With
    // a launcher, the temporary file is registered with it first.
    bool Begin(const std::wstring& finalPath, const std::string& shownName, std::string* error,
               CProcessLauncher* launcher = nullptr);
    const std::wstring& TempPath() const { return tempPath_; }
    bool Commit(std::string* error);

private:
    std::wstring finalPath_;
    std::string shownName_;
    std::wstring tempPath_;
    bool pending_ = false;
};

// The system's text for an error code, without the trailing line break.
std::string SystemMessage(unsigned long code);
// Writes a whole small file through a temporary name (registered with the
// launcher when one is given).
bool WriteWholeFile(const std::wstring& path, const std::string& shownName, const void* data, size_t size,
                    std::string* error, CProcessLauncher* launcher = nullptr);
