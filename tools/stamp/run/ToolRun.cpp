/*
 * Carries out one request from its options to an exit code. The launcher comes first because the
 * output rules and the plan both work through it; the plan is then made, and the action picks the
 * run that receives it. A failure before that point ends in ReportFailure, with no run started.
 */
#include "tools/stamp/run/ToolRun.h"

#include <memory>
#include <set>
#include <string>

#include "tools/stamp/ffmpeg/Launchers.h"
#include "tools/stamp/output/MadeFolders.h"
#include "tools/stamp/output/OutputRules.h"
#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/run/RecordingDump.h"
#include "tools/stamp/run/ReportRun.h"
#include "tools/stamp/run/RunContext.h"
#include "tools/stamp/run/StampRun.h"
#include "tools/stamp/run/SubtitleRun.h"
#include "tools/stamp/util/Interruption.h"

int RunRequest(const StampOptions& options) {
    std::string error;
    std::unique_ptr<CProcessLauncher> launcher = MakeLauncher(options.bridgeDir, &error);
    if (!launcher) return ReportFailure(error);
    COutputRules rules(options.overwrite, *launcher);
    // Folders made for the outputs outlive the run, which leaves them only when
    // something went into them.
    CMadeFolders madeFolders;
    RunPlan plan;
    if (!PlanRun(options, *launcher, &rules, &madeFolders, &plan, &error)) return ReportFailure(error);
    // Lists and the report page alone read the tape without the plug-in.
    const bool lists = options.action == ToolAction::kDump || options.action == ToolAction::kShots ||
                       options.action == ToolAction::kReport;
    if (!lists && !PrepareSettingsEdits(options, &error)) return ReportFailure(error);
    // Lives in this frame and is shared by pointer through the context, so it must outlast the run
    // called below.
    std::set<std::wstring> named;
    const RunContext run{options, *launcher, rules, &named};
    switch (options.action) {
        case ToolAction::kStamp: return RunStamp(run, plan);
        case ToolAction::kSubtitles: return RunSubtitles(run, plan.jobs.front());
        case ToolAction::kReport: return RunReport(run, plan.jobs.front());
        // kDump and kShots come here. Like the subtitle and report cases it takes only the first
        // job, so the plan must hold at least one; kStamp gets the whole plan.
        default: return RunListing(run, plan.jobs.front());
    }
}
