#include "tools/stamp/plan/RunPlan.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/ffmpeg/MediaProbe.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/input/DvAviInput.h"
#include "tools/stamp/output/MadeFolders.h"
#include "tools/stamp/output/OutputNames.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Why an output may not be written: an earlier input of the run has it.
std::string ClashWithEarlier(const std::string& shownOutput) {
    return "its output " + shownOutput + " is that of an earlier input; rename one of them";
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The files of a folder that hold DV video, by name; nothing from below it. The
// other files go to leftOut with the reason.
std::vector<std::wstring> DvFilesIn(CProcessLauncher& launcher, const std::wstring& folder, bool onLinux,
                                    std::vector<LeftOutFile>* leftOut) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    {
        CScopedFind search(FullPathOf(folder) + L"\\*", &found);
        if (!search.Valid()) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (search.Next(&found));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> files;
    for (const std::wstring& name : names) {
        if (Interrupted()) break;  // what is left would be judged by probes that were ended
        const std::wstring path = JoinPath(folder, name, onLinux);
        const std::string shown = Utf8FromWide(path);
        std::string reason;
        std::string childPath;
        MediaInfo media;
        if (EndsWith(name, L".partial")) {
            reason = shown + " is the unfinished output of an interrupted run";
        } else if (!launcher.ChildPath(FullPathOf(path), &childPath)) {
            reason = "cannot name " + shown + " for ffprobe";
        } else if (ProbeMedia(launcher, childPath, shown, &media, &reason)) {
            reason = DescribeIfNotDv(media, shown);
        }
        if (reason.empty()) {
            files.push_back(path);
        } else {
            leftOut->push_back({path, reason});
        }
    }
    return files;
}

// The settings files the command line names: --settings and --plugin become
// inputs of the run, and --save-settings is checked as an output.
bool CheckSettingsFiles(const StampOptions& options, COutputRules* rules, std::string* error) {
    if (!options.settingsIn.empty()) rules->AddInput(options.settingsIn);
    if (!options.pluginPath.empty()) rules->AddInput(options.pluginPath);
    return options.settingsOut.empty() ||
           rules->Check(FullPathOf(options.settingsOut), Utf8FromWide(options.settingsOut), error) == OutputCheck::kFree;
}

// A full path and a name that the command line gives are one file.
bool SameFile(const std::wstring& fullPath, const std::wstring& given) {
    return !given.empty() &&
           CompareStringOrdinal(fullPath.c_str(), -1, FullPathOf(given).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The subtitle file, when one is asked for, may be written by the rules, and it
// is not the stamped output.
bool CheckSubtitlesTarget(const StampOptions& options, const COutputRules& rules, std::string* error) {
    if (options.subtitles.empty()) return true;
    const std::wstring path = FullPathOf(options.subtitles);
    if (rules.Check(path, Utf8FromWide(options.subtitles), error) != OutputCheck::kFree) return false;
    if (SameFile(path, options.output)) {
        *error = "the subtitles and the stamped video would be the same file";
        return false;
    }
    return true;
}

// The report page, when one is asked for (with -o the index page in the folder),
// may be written by the rules, and it is none of the other files the command
// line names.
bool CheckReportTarget(const StampOptions& options, const COutputRules& rules, std::wstring* path,
                       std::string* shown, std::string* error) {
    if (options.report.empty()) return true;
    const std::wstring target = options.outputFolder.empty()
                                    ? options.report
                                    : JoinPath(options.outputFolder, options.report, !options.bridgeDir.empty());
    *path = FullPathOf(target);
    *shown = Utf8FromWide(target);
    if (rules.Check(*path, *shown, error) != OutputCheck::kFree) return false;
    for (const auto& [other, what] : {std::make_pair(&options.output, "the output"),
                                      std::make_pair(&options.subtitles, "the subtitles")}) {
        if (SameFile(*path, *other)) {
            *error = std::string("the report page and ") + what + " would be the same file";
            return false;
        }
    }
    return true;
}

// With -o and --report: the input's page beside its output under its name, with
// .html; a page that would be the index page, or that the rules keep, is the
// job's problem.
void PlanJobReport(const StampOptions& options, const COutputRules& rules, const RunPlan& plan, StampJob* job) {
    const std::wstring page =
        JoinPath(options.outputFolder, StemOf(job->outputPath) + L".html", !options.bridgeDir.empty());
    job->reportPath = FullPathOf(page);
    job->shownReport = Utf8FromWide(page);
    if (!job->problem.empty()) return;
    if (CompareStringOrdinal(job->reportPath.c_str(), -1, plan.reportIndex.c_str(), -1, TRUE) == CSTR_EQUAL) {
        job->problem = "its report page " + job->shownReport + " would be the index page; name the index otherwise";
        return;
    }
    job->skipped = rules.Check(job->reportPath, job->shownReport, &job->problem) == OutputCheck::kExists;
}

// The inputs of -o FOLDER with their outputs; folders become the DV files in them.
std::vector<StampJob> ListFolderJobs(const StampOptions& options, CProcessLauncher& launcher,
                                     std::vector<LeftOutFile>* leftOut) {
    std::vector<StampJob> jobs;
    const bool onLinux = !options.bridgeDir.empty();
    std::set<std::wstring> taken;
    for (const std::wstring& given : options.inputs) {
        std::vector<std::wstring> files = {given};
        if (IsFolder(given)) {
            files = DvFilesIn(launcher, given, onLinux, leftOut);
            if (files.empty()) {
                StampJob job;
                job.input = given;
                job.problem = "the folder " + Utf8FromWide(given) + " holds no DV files";
                jobs.push_back(job);
                continue;
            }
        }
        for (const std::wstring& file : files) {
            StampJob job;
            job.input = file;
            const std::wstring output =
                OutputInFolder(options.outputFolder, file, WideFromUtf8(options.format->extension), onLinux);
            job.outputPath = FullPathOf(output);
            job.shownOutput = Utf8FromWide(output);
            // Names from the recordings come later and make way for each other,
            // so there an input given twice is told by its own name.
            if (options.namePattern.empty() && !taken.insert(LowerCase(job.outputPath)).second) {
                job.problem = ClashWithEarlier(job.shownOutput);
            } else if (!options.namePattern.empty() && !taken.insert(LowerCase(FullPathOf(file))).second) {
                job.problem = "it is an earlier input again; each input is copied once";
            }
            jobs.push_back(job);
        }
    }
    return jobs;
}

}  // namespace

bool PlanRun(const StampOptions& options, CProcessLauncher& launcher, COutputRules* rules, CMadeFolders* folders,
             RunPlan* plan, std::string* error) {
    for (const std::wstring& input : options.inputs) rules->AddInput(input);
    // Lists and the report page alone read the tape without the plug-in.
    const bool lists = options.action == ToolAction::kDump || options.action == ToolAction::kShots ||
                       options.action == ToolAction::kReport;
    if (!lists && !CheckSettingsFiles(options, rules, error)) return false;
    if (options.outputFolder.empty()) {
        // One input, and its output (a list on standard output has none).
        const std::wstring& output = options.action == ToolAction::kSubtitles ? options.subtitles
                                     : options.action == ToolAction::kReport  ? options.report
                                                                              : options.output;
        StampJob job;
        job.input = options.inputs[0];
        job.outputPath = output.empty() ? std::wstring() : FullPathOf(output);
        job.shownOutput = Utf8FromWide(output);
        // Shots are named, and checked, once the input's recordings are read.
        if (!job.outputPath.empty() && !options.splitShots && options.action != ToolAction::kSubtitles &&
            options.action != ToolAction::kReport && rules->Check(job.outputPath, job.shownOutput, error) != OutputCheck::kFree) {
            return false;
        }
        if (!lists && !CheckSubtitlesTarget(options, *rules, error)) return false;
        if (!CheckReportTarget(options, *rules, &job.reportPath, &job.shownReport, error)) return false;
        plan->jobs.push_back(job);
        return true;
    }
    if (!folders->Make(FullPathOf(options.outputFolder))) {
        *error = "cannot make the folder " + Utf8FromWide(options.outputFolder) + ": " + SystemMessage(GetLastError());
        return false;
    }
    // The index page goes into the folder, so it is checked once that is there.
    if (!CheckReportTarget(options, *rules, &plan->reportIndex, &plan->shownIndex, error)) return false;
    plan->jobs = ListFolderJobs(options, launcher, &plan->leftOut);
    for (const StampJob& job : plan->jobs) rules->AddInput(job.input);
    const bool namesFromWork = options.splitShots || !options.namePattern.empty();
    for (StampJob& job : plan->jobs) {
        if (!job.problem.empty()) continue;
        if (!namesFromWork) {
            job.skipped = rules->Check(job.outputPath, job.shownOutput, &job.problem) == OutputCheck::kExists;
        }
        if (!options.report.empty()) PlanJobReport(options, *rules, *plan, &job);
    }
    return true;
}

OutputCheck PlanPieces(const StampOptions& options, const COutputRules& rules, const StampJob& job,
                       const DvAviInput& input, CDvPackReader& reader, const FrameRange& whole,
                       CProgressLine* progress, std::set<std::wstring>* named, std::vector<OutputPiece>* pieces,
                       std::string* error) {
    // A name that another output may not take: one of the run's outputs so far,
    // or a file the rules keep (an input, a folder, a file there without -y).
    const auto taken = [&rules, named](const std::wstring& path) {
        std::string why;
        return named->count(LowerCase(path)) > 0 ||
               rules.Check(path, Utf8FromWide(path), &why) != OutputCheck::kFree;
    };
    const PieceListing listing{reader, whole, input.frameCount,
                               {job.outputPath, job.shownOutput, options.splitShots, options.namePattern, taken},
                               progress};
    if (!ListPieces(listing, pieces, error)) {
        return OutputCheck::kRefused;
    }
    if (Interrupted()) return OutputCheck::kRefused;  // the shots found so far are not all
    // A whole input's name is checked against the others' in the plan; names
    // from the work are the run's own in input order.
    const bool namesFromWork = options.splitShots || !options.namePattern.empty();
    for (const OutputPiece& piece : *pieces) {
        if (namesFromWork && named->count(LowerCase(piece.path))) {
            *error = ClashWithEarlier(piece.shown);
            return OutputCheck::kRefused;
        }
        const OutputCheck check = rules.Check(piece.path, piece.shown, error);
        if (check != OutputCheck::kFree) return check;
        if (namesFromWork) named->insert(LowerCase(piece.path));
    }
    for (const OutputPiece& piece : *pieces) {
        const uint32_t frames = FramesOf(piece.range, input.frameCount);
        const std::string tooLong = LengthProblem(*options.format, input.media, frames, options.soft);
        if (!tooLong.empty()) {
            *error = piece.shown + ": " + tooLong;
            return OutputCheck::kRefused;
        }
    }
    return OutputCheck::kFree;
}

// Most messages name the input already.
std::string AboutInput(const std::wstring& input, const std::string& message) {
    const std::string name = Utf8FromWide(input);
    return message.find(name) != std::string::npos ? message : name + ": " + message;
}
