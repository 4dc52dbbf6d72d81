/*
 * Builds the plug-in's captions for one input and writes them as a timed-text file. RunSubtitles
 * opens the input, sets up the plug-in on a host and passes that host's settings to
 * WriteInputSubtitles, which makes one caption track over the whole input and saves it. Each step
 * starts only when the one before it succeeded. The first failure leaves its text in the shared
 * error string, and ReportFailure turns that into the message and the exit code.
 */
#include "tools/stamp/run/SubtitleRun.h"

#include <windows.h>

#include <cstdio>

#include "tools/stamp/util/Console.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/host/ClipCaptions.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/run/ReportRun.h"
#include "tools/stamp/run/RunContext.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/output/SubtitleWriters.h"
#include "tools/stamp/util/TextConvert.h"

bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, CCaptionCutWarning& cutWarning,
                         std::string* error) {
    // kSrt stands unless SubtitleFormatOf puts another format in its place; its result is not
    // looked at here.
    SubtitleFormat format = SubtitleFormat::kSrt;
    SubtitleFormatOf(options.subtitles, &format);
    UseLinkedPlugin(CStampHost::kInterfaceVersion);
    FrameRange whole;
    whole.count = input.frameCount;
    CaptionTrack track;
    const CStopwatch stopwatch;
    {
        // The inner block ends the progress line's life before the messages further down go to the
        // same error stream.
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal(), "subtitles: ");
        track = BuildCaptionTrack(input, reader, settings, whole, &progress);
    }
    // Tested before the file is written, so an interruption during the build leaves no subtitle
    // file from this call.
    if (Interrupted()) {
        *error = "interrupted";
        return false;
    }
    // The stopwatch started just before the build and is read here, so the rate leaves out the
    // writing of the file.
    if (options.stats) ReportFrameRate(input.frameCount, stopwatch.Seconds(), "the caption of every frame");
    cutWarning.Report(track.cut, input.shownName);
    const std::string shown = Utf8FromWide(options.subtitles);
    if (!WriteSubtitleFile(track, format, FullPathOf(options.subtitles), shown, &launcher, error)) return false;
    if (!options.quiet) {
        WriteErr("wrote " + std::to_string(track.cues.size()) + " captions into " + shown + "\n");
    }
    return true;
}

int RunSubtitles(const RunContext& run, const StampJob& job) {
    const StampOptions& options = run.options;
    std::string error;
    OpenedInput opened;
    DvAviInput& input = opened.input;
    input.progress = !options.quiet && ErrIsTerminal();
    const std::wstring wrapFolder = TemporaryCopyFolder(options.tempFolder, FolderOf(job.outputPath));
    if (!OpenPackInput(run.launcher, job.input, wrapFolder, &opened, &error)) return ReportFailure(error);
    ReportStretches(input, "; it is left out");
    CStampHost host;
    // Started after the input is open, so the time shown covers the plug-in's set-up alone.
    const CStopwatch setUp;
    if (!SetUpPlugin(options, input, FrameRange(), &host, &error)) return ReportFailure(error);
    if (options.stats) {
        char text[64];
        std::snprintf(text, sizeof text, "plug-in and settings  %.2f s\n", setUp.Seconds());
        WriteErr(text);
    }
    CCaptionCutWarning cutWarning;
    // The order matters: the || chain stops at the first failure, so the job report is written
    // only after the subtitle file, while a settings block already saved is not undone here.
    if (!SaveSettingsBlock(options, run.launcher, *host.Settings(), &error) ||
        !WriteInputSubtitles(options, run.launcher, input, opened.reader, *host.Settings(), cutWarning, &error) ||
        !WriteJobReport(run, job, input, opened.reader, std::string(), nullptr, &error)) {
        return ReportFailure(error);
    }
    return kExitDone;
}
