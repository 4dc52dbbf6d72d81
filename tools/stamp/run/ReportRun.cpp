/*
 * Surveys a tape through its open reader, adds the pictures to the survey's result, renders that
 * as a page and writes it to disk. One TapeReport carries the data through these steps, so their
 * order matters. Each step that can fail leaves its reason in error and ends the work. RunReport
 * opens the input itself for a page alone, while the index is rendered from the rows that finished
 * pages left behind.
 */
#include "tools/stamp/run/ReportRun.h"

#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/output/WholeFile.h"
#include "tools/stamp/report/ReportFigures.h"
#include "tools/stamp/report/ReportPictures.h"
#include "tools/stamp/report/TapeReport.h"
#include "tools/stamp/report/TapeSurvey.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

bool WriteJobReport(const RunContext& run, const StampJob& job, const DvAviInput& input, CDvPackReader& reader,
                    const std::string& label, TapeIndexEntry* entry, std::string* error) {
    // A job without a page counts as a success, and entry stays as the caller made it.
    if (job.reportPath.empty()) return true;
    const StampOptions& options = run.options;
    TapeReport tape;
    const CStopwatch stopwatch;
    {
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal(), label + "report: ");
        // A survey that returns false is taken as an interruption, so no picture is drawn and no
        // page is written.
        if (!SurveyTape(reader, input.frameCount, input.shownName, &progress, &tape)) {
            *error = "interrupted";
            return false;
        }
    }
    // Printed before the pictures are drawn, so the seconds cover the survey alone.
    if (options.stats) ReportFrameRate(input.frameCount, stopwatch.Seconds(), "the report's reading of every frame");
    if (!DrawReportPictures(run.launcher, reader, input.shownName, &tape, error)) return false;
    const std::string page = RenderTapeReport(tape);
    if (!WriteWholeFile(job.reportPath, job.shownReport, page.data(), page.size(), error, &run.launcher)) return false;
    // Filled only once the page is on disk, so a failed write leaves no row behind.
    if (entry) *entry = IndexEntryOf(tape, Utf8FromWide(FileNameOf(job.reportPath)));
    if (!options.quiet) {
        WriteErr("wrote the report of " + CountText(tape.recordings.size(), "recording", "recordings") + " into " +
                 job.shownReport + "\n");
    }
    return true;
}

bool WriteReportIndex(const RunContext& run, const RunPlan& plan, const std::vector<TapeIndexEntry>& tapes,
                      std::string* error) {
    // The full path comes first because a relative folder such as .. has no name of its own to use
    // as the title.
    const std::string title = Utf8FromWide(FileNameOf(FullPathOf(run.options.outputFolder)));
    const std::string page = RenderTapeIndex(title, tapes);
    if (!WriteWholeFile(plan.reportIndex, plan.shownIndex, page.data(), page.size(), error, &run.launcher)) {
        return false;
    }
    if (!run.options.quiet) {
        WriteErr("wrote the index of " + CountText(tapes.size(), "tape", "tapes") + " into " + plan.shownIndex + "\n");
    }
    return true;
}

int RunReport(const RunContext& run, const StampJob& job) {
    std::string error;
    OpenedInput opened;
    opened.input.progress = !run.options.quiet && ErrIsTerminal();
    const std::wstring wrapFolder = TemporaryCopyFolder(run.options.tempFolder, FolderOf(job.reportPath));
    if (!OpenPackInput(run.launcher, job.input, wrapFolder, &opened, &error)) return ReportFailure(error);
    ReportStretches(opened.input, "; it is left out");
    // The label is empty because there is one input to speak of, and the row is null because no
    // index follows.
    if (!WriteJobReport(run, job, opened.input, opened.reader, std::string(), nullptr, &error)) {
        return ReportFailure(error);
    }
    return kExitDone;
}
