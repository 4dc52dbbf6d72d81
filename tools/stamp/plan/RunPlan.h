// The plan of a run, made before any work: its inputs (with -o, folders become
// the DV files in them), each one's output named after it, and every output that
// these names give checked by the output rules. The pieces of an input that only
// its recordings can name (shots, --name) are planned once its packs are read.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/options/StampOptions.h"
#include "tools/stamp/output/OutputPieces.h"
#include "tools/stamp/output/OutputRules.h"

class CDvPackReader;
class CMadeFolders;
class CProgressLine;
struct DvAviInput;

// One input of the run and where its output goes: a value that the run executes
// on its own.
struct StampJob {
    std::wstring input;
    std::wstring outputPath;  // full path; empty for a list on standard output
    std::string shownOutput;
    std::wstring reportPath;  // full path of the input's report page; empty when none is asked for
    std::string shownReport;
    std::string problem;      // set when the job cannot run at all
    bool skipped = false;     // with problem: its output exists and -y was not given
};

// A file of a folder input that is no input of the run, and why.
struct LeftOutFile {
    std::wstring path;
    std::string reason;
};

struct RunPlan {
    std::vector<StampJob> jobs;  // in the order given
    std::vector<LeftOutFile> leftOut;
    std::wstring reportIndex;  // with -o and --report: full path of the index page of the inputs' pages
    std::string shownIndex;
};

// Plans the run that options ask for. rules receive the run's inputs (with the
// settings files of the runs that load the plug-in) and check the outputs; with
// -o the output folder is made in folders. False with the message when the run
// cannot begin; a job that cannot run carries its problem instead.
bool PlanRun(const StampOptions& options, CProcessLauncher& launcher, COutputRules* rules, CMadeFolders* folders,
             RunPlan* plan, std::string* error);

// The pieces of an opened input (whole: the range of all its frames), named as
// the job's output, by shot and by recording (ListPieces), each checked by the
// rules, fitting its type's length, and not one that named holds; their names
// then go into named (lower case). kExists and kRefused come with the message.
OutputCheck PlanPieces(const StampOptions& options, const COutputRules& rules, const StampJob& job,
                       const DvAviInput& input, CDvPackReader& reader, const FrameRange& whole,
                       CProgressLine* progress, std::set<std::wstring>* named, std::vector<OutputPiece>* pieces,
                       std::string* error);

// A failure's message for an input, naming it once.
std::string AboutInput(const std::wstring& input, const std::string& message);
