// What became of each input of a run, and the summary printed at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LeftOutFile;
struct StampJob;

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

// "summary: 2 of 3 inputs stamped, 1 failed", a line for each input and one for
// each file left out; done says what became of the inputs that went through
// ("stamped", "copied").
void PrintSummary(const std::vector<StampJob>& jobs, const std::vector<JobResult>& results,
                  const std::vector<LeftOutFile>& leftOut, const std::string& done);
