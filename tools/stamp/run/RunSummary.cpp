/*
 * Makes one pass over the jobs that both counts the final states and builds the detail lines. The
 * heading is put together afterwards from those counts, then heading and lines go out in a single
 * write. Results are matched to jobs by position, so both lists must be in the same order.
 */
#include "tools/stamp/run/RunSummary.h"

#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/TextConvert.h"

void PrintSummary(const std::vector<StampJob>& jobs, const std::vector<JobResult>& results,
                  const std::vector<LeftOutFile>& leftOut, const std::string& done) {
    size_t counts[static_cast<size_t>(JobState::kStopped) + 1] = {};
    std::string lines;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const JobResult& result = results[i];
        ++counts[static_cast<size_t>(result.state)];
        switch (result.state) {
            case JobState::kStamped: {
                // A stamped result must name at least one output; with several, only the first and
                // last are shown, with their number.
                std::string outputs = result.outputs.front();
                if (result.outputs.size() > 1) {
                    outputs += " .. " + result.outputs.back() + " (" +
                               CountOf(static_cast<uint32_t>(result.outputs.size()), "shot") + ")";
                }
                std::string head = "  " + done;
                // Pads to the width of the fixed labels below: "  copied" has 8 characters and
                // gets 3 spaces.
                head.resize(11, ' ');
                lines += head + Utf8FromWide(jobs[i].input) + " -> " + outputs + ", " + CountOf(result.frames, "frame") +
                         "\n";
                break;
            }
            case JobState::kFailed: lines += "  FAILED   " + AboutInput(jobs[i].input, result.message) + "\n"; break;
            case JobState::kSkipped: lines += "  skipped  " + AboutInput(jobs[i].input, result.message) + "\n"; break;
            case JobState::kStopped: lines += "  stopped  " + AboutInput(jobs[i].input, result.message) + "\n"; break;
        }
    }
    // These files get a line but no place in the counts: 3 jobs and 1 such file still read "of 3
    // inputs".
    for (const LeftOutFile& file : leftOut) lines += "  skipped  " + AboutInput(file.path, file.reason) + "\n";
    std::string head = "summary: " + std::to_string(counts[static_cast<size_t>(JobState::kStamped)]) + " of " +
                       std::to_string(jobs.size()) + " inputs " + done;
    const std::pair<JobState, const char*> others[] = {
        {JobState::kFailed, "failed"}, {JobState::kSkipped, "skipped"}, {JobState::kStopped, "stopped"}};
    for (const auto& other : others) {
        const size_t count = counts[static_cast<size_t>(other.first)];
        if (count) head += ", " + std::to_string(count) + " " + other.second;
    }
    WriteErr(head + "\n" + lines);
}
