// The inputs of a run and their outputs: with -o, folders become the DV files
// in them, and each file's output is named after it in the output folder; a
// summary at the end says what became of each.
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

enum class JobState {
    kStamped,
    kFailed,
    kSkipped,  // its output exists and -y was not given
    kStopped,  // interrupted, or not begun because the run was; the last state
};

struct JobResult {
    JobState state = JobState::kFailed;
    std::string message;   // why it was not stamped
    uint32_t frames = 0;
    std::vector<std::string> outputs;
};

// The jobs in the order given; an input that cannot run carries its problem.
// The files that folder inputs leave out go to leftOut.
std::vector<StampJob> ListJobs(const StampOptions& options, CProcessLauncher& launcher,
                               std::vector<LeftOutFile>* leftOut);
// A failure's message for an input, naming it once.
std::string AboutInput(const std::wstring& input, const std::string& message);
// "1 frame", "2 frames".
std::string CountOf(uint32_t count, const char* thing);
// "summary: 2 of 3 inputs stamped, 1 failed", a line for each input and one for
// each file left out; done says what became of the inputs that went through
// ("stamped", "copied").
void PrintSummary(const std::vector<StampJob>& jobs, const std::vector<JobResult>& results,
                  const std::vector<LeftOutFile>& leftOut, const std::string& done);

// Folders made for a run's outputs. Those still empty when the run ends (all its
// inputs failed or were skipped, or it was interrupted) go again, so that a run
// that wrote nothing leaves nothing behind.
class CMadeFolders {
public:
    CMadeFolders() = default;
    ~CMadeFolders();
    CMadeFolders(const CMadeFolders&) = delete;
    CMadeFolders& operator=(const CMadeFolders&) = delete;

    // Makes a folder and the folders above it that are missing; true when it is there.
    bool Make(const std::wstring& fullPath);

private:
    std::vector<std::wstring> made_;  // outermost first
};
