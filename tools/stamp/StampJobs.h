// The inputs of a run and their outputs: with -o, folders become the DV files
// in them, and each file's output is named after it in the output folder; a
// summary at the end says what became of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/ProcessLauncher.h"
#include "tools/stamp/StampOptions.h"

// One input of the run and where its stamped video goes.
struct StampJob {
    std::wstring input;
    std::wstring outputPath;  // full path
    std::string shownOutput;
    std::string problem;      // set when the job cannot run at all
};

struct JobResult {
    bool ok = false;
    std::string message;   // what failed
    uint32_t frames = 0;
    std::vector<std::string> outputs;
};

// The jobs in the order given; an input that cannot run carries its problem.
std::vector<StampJob> ListJobs(const StampOptions& options, CProcessLauncher& launcher);
// A failure's message for an input, naming it once.
std::string AboutInput(const std::wstring& input, const std::string& message);
// "summary: 2 of 3 inputs stamped, 1 failed" and a line for each input; done
// says what became of them ("stamped", "copied").
void PrintSummary(const std::vector<StampJob>& jobs, const std::vector<JobResult>& results, const std::string& done);
bool IsFolder(const std::wstring& path);
// Makes a folder and the folders above it that are missing; true when it is there.
bool MakeFolders(const std::wstring& fullPath);
