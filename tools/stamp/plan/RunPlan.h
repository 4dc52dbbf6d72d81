// The inputs of a run and their outputs: with -o, folders become the DV files
// in them, and each file's output is named after it in the output folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/options/StampOptions.h"

// One input of the run and where its stamped video goes.
struct StampJob {
    std::wstring input;
    std::wstring outputPath;  // full path
    std::string shownOutput;
    std::string problem;      // set when the job cannot run at all
};

// A file of a folder input that is no input of the run, and why.
struct LeftOutFile {
    std::wstring path;
    std::string reason;
};

// The jobs in the order given; an input that cannot run carries its problem.
// The files that folder inputs leave out go to leftOut.
std::vector<StampJob> ListJobs(const StampOptions& options, CProcessLauncher& launcher,
                               std::vector<LeftOutFile>* leftOut);
// A failure's message for an input, naming it once.
std::string AboutInput(const std::wstring& input, const std::string& message);
