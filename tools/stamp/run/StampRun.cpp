#include "tools/stamp/run/StampRun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plugin/shared/FilterSettings.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/run/RunSummary.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/dv/DvDamage.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/Chapters.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/host/CaptionTrack.h"
#include "tools/stamp/host/ClipCaptions.h"
#include "tools/stamp/host/FramePump.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/InputTurns.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/ffmpeg/MediaProbe.h"
#include "tools/stamp/output/OutputPieces.h"
#include "tools/stamp/output/OutputRules.h"
#include "tools/stamp/host/PipeFrame.h"
#include "tools/stamp/run/ParallelJobs.h"
#include "tools/stamp/run/ReportRun.h"
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/ScopedLock.h"
#include "tools/stamp/options/SettingsOptions.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/run/RunContext.h"
#include "tools/stamp/run/StreamCopy.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/run/SubtitleRun.h"
#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/output/TemporaryText.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Decodes the clip's first frame into the host's source frame for the preview.
bool ReadFirstFrame(CProcessLauncher& launcher, const DvAviInput& input, const FrameRange& range, CPipeFrame& frame,
                    std::string* error) {
    std::unique_ptr<CChildProcess> decoder =
        launcher.Start(DecoderArguments(input.childPath, input.media, range), ChildStream::kReadOutput, error);
    if (!decoder) return false;
    const size_t got = ReadFully(decoder->Stream(), frame.Buffer(), frame.Bytes());
    decoder->Kill();
    if (got != frame.Bytes()) {
        *error = "ffmpeg delivered no first frame of " + input.shownName;
        return false;
    }
    frame.HandToPlugin();
    return true;
}

void PrintTimes(const PumpTimes& times, uint32_t frames) {
    const double total = times.total > 0.0 ? times.total : 1.0;
    char text[500];
    std::snprintf(text, sizeof text,
                  "frames %u  total %.2f s  %.1f fps (the plug-in's thread)\n"
                  "  waiting for decoded frames %.2f s (%.0f%%)\n"
                  "  converting YUV and BGRA    %.2f s (%.0f%%)\n"
                  "  plug-in execute calls      %.2f s (%.0f%%)\n"
                  "  waiting for the encoder    %.2f s (%.0f%%)\n",
                  frames, times.total, frames / total, times.waitingForFrames, 100.0 * times.waitingForFrames / total,
                  times.converting, 100.0 * times.converting / total, times.plugin, 100.0 * times.plugin / total,
                  times.waitingForEncoder, 100.0 * times.waitingForEncoder / total);
    WriteErr(text);
}


// The decoder and the encoder of one stretch, and the output they write under a
// temporary name until it is complete. The output outlives them: a child the run
// did not wait for (it failed) has ended before the partial file is deleted.
struct ClipChildren {
    CTempOutput* output = nullptr;
    std::unique_ptr<CChildProcess> decoder;
    std::unique_ptr<CChildProcess> encoder;
};

bool StartChildren(const RunContext& run, const DvAviInput& input, const OutputPiece& piece, ClipChildren* children,
                   std::string* error) {
    if (!children->output->Begin(piece.path, piece.shown, error, &run.launcher)) return false;
    std::string outputForChild;
    if (!run.launcher.ChildPath(children->output->TempPath(), &outputForChild)) {
        *error = "cannot name the output for ffmpeg";
        return false;
    }
    children->decoder = run.launcher.Start(DecoderArguments(input.childPath, input.media, piece.range),
                                           ChildStream::kReadOutput, error);
    if (!children->decoder) return false;
    const OutputFormat& format = *run.options.format;
    children->encoder = run.launcher.Start(EncoderArguments(input.childPath, input.media, piece.range, format,
                                                            run.options.codec, piece.tags, outputForChild),
                                           ChildStream::kWriteInput, error);
    return children->encoder != nullptr;
}

// One stretch of an input through the plug-in into output, which the caller
// puts in place. settingsUsed, when given, receives the settings the caption was
// drawn with; a caption that the plug-in's buffer cuts goes to cutWarning before
// any frame is stamped.
bool StampClip(const RunContext& run, const DvAviInput& input, CDvPackReader& reader, const OutputPiece& piece,
               const std::string& label, CTempOutput& output, uint32_t* frames, FilterSettings* settingsUsed,
               CCaptionCutWarning& cutWarning, std::string* error) {
    const FrameRange& range = piece.range;
    const std::string& shownOutput = piece.shown;
    const StampOptions& options = run.options;
    // Without the settings dialog ffmpeg starts first, so that its start overlaps
    // the plug-in's; the dialog may keep the user a while, so with it ffmpeg
    // starts once the settings are final.
    ClipChildren children;
    children.output = &output;
    if (!options.editSettings && !StartChildren(run, input, piece, &children, error)) {
        return false;
    }
    CStampHost host;
    if (!SetUpPlugin(options, input, range, &host, error)) return false;
    FilterSettings* settings = host.Settings();
    CPipeFrame frame;
    if (!frame.Prepare(PipePixelFormat(input.media), host, error)) return false;
    if (options.editSettings) {
        if (!ReadFirstFrame(run.launcher, input, range, frame, error) || !host.EditSettings(error)) return false;
        settings = host.Settings();  // the dialog's host may have moved the block
    }
    if (!SaveSettingsBlock(options, run.launcher, *settings, error)) return false;
    if (settingsUsed) *settingsUsed = *settings;
    {
        // The plug-in composes each frame's caption as the linked code does here.
        const CScopedLock turn(LinkedPluginLock());
        UseLinkedPlugin(CStampHost::kInterfaceVersion);
        CProgressLine progress(FramesOf(range, input.frameCount), !options.quiet && ErrIsTerminal(),
                               label + "the caption's length: ");
        const CaptionCut cut = FindCaptionCut(input, reader, *settings, range, &progress);
        progress.Finish();
        cutWarning.Report(cut, input.shownName);
    }

    if (options.editSettings && !StartChildren(run, input, piece, &children, error)) {
        return false;
    }
    CChildProcess& decoder = *children.decoder;
    CChildProcess& encoder = *children.encoder;

    PumpTimes times;
    {
        CProgressLine progress(FramesOf(range, input.frameCount), !options.quiet && ErrIsTerminal(), label);
        const PumpEnd end = PumpFrames(decoder, encoder, host, frame, progress, frames, &times, error);
        if (end != PumpEnd::kDone) {
            progress.Finish();
            const int32_t encoded = encoder.Wait();
            if (end == PumpEnd::kEncoderStopped && encoded > 0) {
                *error = ChildWriteFailure(piece.path, shownOutput, *error) + " (ffmpeg's exit code " +
                         std::to_string(encoded) + ")";
            }
            return false;
        }
    }
    const int32_t decoded = decoder.Wait();
    const int32_t encoded = encoder.Wait();
    if (decoded != 0) {
        *error = "ffmpeg could not decode " + input.shownName + " (exit code " + std::to_string(decoded) + ")";
        return false;
    }
    if (encoded != 0) {
        *error = ChildWriteFailure(piece.path, shownOutput, "ffmpeg could not write " + shownOutput) +
                 " (exit code " + std::to_string(encoded) + ")";
        return false;
    }
    if (*frames == 0) {
        *error = "the decoder delivered no frames";
        return false;
    }
    if (options.stats) PrintTimes(times, *frames);
    return true;
}

// Opens the job's input for its kind of run. A copy reads raw DV and DV AVI
// files straight; stamping has ffmpeg decode the AVI file that the plug-in
// reads. whole receives the range of all the input's frames.
bool OpenJobInput(const RunContext& run, const StampJob& job, const std::string& label, OpenedInput* opened,
                  FrameRange* whole, std::string* error) {
    const StampOptions& options = run.options;
    DvAviInput& input = opened->input;
    CDvPackReader& reader = opened->reader;
    input.progress = !options.quiet && ErrIsTerminal();
    input.progressLabel = label;
    const std::wstring wrapFolder = TemporaryCopyFolder(options.tempFolder, FolderOf(job.outputPath));
    const bool rawCopy = options.copy && options.format->container == OutputContainer::kRawDv;
    if (options.copy) {
        if (!OpenPackInput(run.launcher, job.input, wrapFolder, opened, error) ||
            (!rawCopy && !UseAviCopyForStreamCopies(run.launcher, wrapFolder, opened, error))) {
            return false;
        }
    } else {
        if (!OpenDvInput(run.launcher, job.input, wrapFolder, &opened->wrap, &input, error)) return false;
        if (!reader.Open(input.readerPath)) {
            *error = "the plug-in's DV reader cannot read " + input.shownName;
            return false;
        }
    }
    if (input.incompleteLastFrame || !input.stretches.empty()) {
        ReportStretches(input, rawCopy && reader.IsRaw() ? "; the raw DV copy keeps it as it is" : "; it is left out");
        whole->count = input.frameCount;
    }
    return true;
}

// Every piece is stamped before any is put in place: an input that fails
// leaves none of its outputs, so that a second run does not skip it. settings
// receives those the caption was drawn with; a caption that the plug-in's
// buffer cuts goes to cutWarning.
bool StampPieces(const RunContext& run, const DvAviInput& input, CDvPackReader& reader,
                 const std::vector<OutputPiece>& pieces, const std::string& label, FilterSettings* settings,
                 CCaptionCutWarning& cutWarning, JobResult* result) {
    COutputSet set;
    std::vector<uint32_t> stamped;
    for (const OutputPiece& piece : pieces) {
        const std::string prefix = piece.name.empty() ? std::string() : piece.name + ": ";
        uint32_t frames = 0;
        if (!StampClip(run, input, reader, piece, label + prefix, set.Add(), &frames, settings, cutWarning,
                       &result->message)) {
            result->message = prefix + result->message;
            return false;
        }
        stamped.push_back(frames);
    }
    if (!set.CommitAll(&result->message)) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!run.options.quiet) {
            WriteErr("stamped " + CountOf(stamped[i], "frame") + " into " + pieces[i].shown + "\n");
        }
        result->frames += stamped[i];
        result->outputs.push_back(pieces[i].shown);
    }
    return true;
}

// A chapter per recording for each piece whose type holds chapters and which
// holds several recordings (shots that --split-shots made hold one each).
bool AddChapters(const RunContext& run, const DvAviInput& input, CDvPackReader& reader, const std::string& label,
                 std::vector<OutputPiece>* pieces, std::vector<std::unique_ptr<CTemporaryText>>* files,
                 std::string* error) {
    if (run.options.splitShots) return true;
    std::vector<Shot> shots;
    bool read = false;
    for (OutputPiece& piece : *pieces) {
        if (!run.options.format->holdsChapters) continue;
        if (!read) {
            CProgressLine progress(input.frameCount, !run.options.quiet && ErrIsTerminal(), label + "chapters: ");
            shots = ReadShots(reader, input.frameCount, &progress);
            read = true;
        }
        const std::string text = ChapterMetadata(ChaptersOf(shots, piece.range, input.frameCount), input.media);
        if (text.empty()) continue;
        files->push_back(std::unique_ptr<CTemporaryText>(new CTemporaryText));
        if (!files->back()->Write(run.launcher, text, L".txt", "the chapters", error)) return false;
        if (!run.launcher.ChildPath(files->back()->Path(), &piece.tags.chapters)) {
            *error = "cannot name the chapters' temporary file for ffmpeg";
            return false;
        }
    }
    return true;
}

// The run's one line about the tape's damage, from the frames' own block
// statuses, in place of the decoder's messages.
void ReportDamage(const StampOptions& options, OpenedInput& opened, const FrameRange& whole,
                  const std::string& label) {
    CProgressLine progress(opened.input.frameCount, !options.quiet && ErrIsTerminal(), label + "damaged frames: ");
    const std::string damage = DamageNote(FindDamage(opened.reader, whole, &progress), opened.input.shownName);
    progress.Finish();
    if (!damage.empty()) ReportWarning(damage);
}

// Executes one job of the plan: its input opened, its pieces planned, then
// stamped or copied, and its report page written when it has one (report: its
// row of the index).
JobResult RunJob(const RunContext& run, const StampJob& job, size_t index, const std::string& label,
                 TapeIndexEntry* report) {
    CInputTurn turn(run.turns, index);
    JobResult result;
    std::string& error = result.message;
    if (!job.problem.empty()) {
        result.state = job.skipped ? JobState::kSkipped : JobState::kFailed;
        error = job.problem;
        return result;
    }
    const StampOptions& options = run.options;
    OpenedInput opened;
    FrameRange whole;
    if (!OpenJobInput(run, job, label, &opened, &whole, &error)) return result;
    DvAviInput& input = opened.input;
    std::vector<OutputPiece> pieces;
    // Shots' names and names from the recordings make way for earlier inputs'
    // outputs, which are known only in their turn; a whole input's name is
    // its own from the start.
    if (options.splitShots || !options.namePattern.empty()) turn.Take();
    {
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal(), label + "finding the shots: ");
        const OutputCheck check = PlanPieces(options, run.rules, job, input, opened.reader, whole, &progress,
                                             run.named, &pieces, &error);
        if (check != OutputCheck::kFree) {
            if (check == OutputCheck::kExists) result.state = JobState::kSkipped;
            return result;
        }
    }
    turn.Pass();
    std::vector<std::unique_ptr<CTemporaryText>> chapters;
    if (!AddChapters(run, input, opened.reader, label, &pieces, &chapters, &error)) return result;
    FilterSettings settings = {};
    if (options.copy) {
        if ((options.soft && !SetUpCaptions(options, run.launcher, input, &settings, &error)) ||
            !CopyPieces(run.launcher, options, input, opened.reader, options.soft ? &settings : nullptr, pieces,
                        label, &result.outputs, &result.frames, &error)) {
            return result;
        }
        ReportDamage(options, opened, whole, label);
        if (!WriteJobReport(run, job, input, opened.reader, label, report, &error)) return result;
        result.state = JobState::kStamped;
        return result;
    }
    CCaptionCutWarning cutWarning;
    if (!StampPieces(run, input, opened.reader, pieces, label, &settings, cutWarning, &result)) return result;
    ReportDamage(options, opened, whole, label);
    // The caption as timed text too, for the input as one clip with the settings it was stamped with.
    if (!options.subtitles.empty() &&
        !WriteInputSubtitles(options, run.launcher, input, opened.reader, settings, cutWarning, &error)) {
        return result;
    }
    if (!WriteJobReport(run, job, input, opened.reader, label, report, &error)) return result;
    result.state = JobState::kStamped;
    return result;
}

// The inputs worked on at a time: -j, or the default for what the run does,
// never more than there are inputs.
unsigned WorkersFor(const StampOptions& options, size_t jobs) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const unsigned wanted = options.jobs ? options.jobs : DefaultJobs(options.copy, system.dwNumberOfProcessors);
    return jobs < wanted ? static_cast<unsigned>(jobs) : wanted;
}

}  // namespace

int RunStamp(const RunContext& run, const RunPlan& plan) {
    const StampOptions& options = run.options;
    const bool batch = !options.outputFolder.empty();
    const std::vector<StampJob>& jobs = plan.jobs;
    std::string error;
    CInputTurns turns(jobs.size());
    const unsigned workers = WorkersFor(options, jobs.size());
    CPluginCopies plugins;
    if (!plugins.Make(options, run.launcher, workers, &error)) return ReportFailure(error);
    std::vector<StampOptions> workerOptions;
    for (unsigned worker = 0; worker < workers; ++worker) workerOptions.push_back(plugins.OptionsFor(options, worker));
    std::vector<JobResult> results(jobs.size());
    std::vector<TapeIndexEntry> reports(jobs.size());
    const auto work = [&](size_t i, unsigned worker) {
        JobResult& result = results[i];
        if (Interrupted()) {
            turns.Pass(i);
            result.state = JobState::kStopped;
            result.message = "not begun";
            return;
        }
        const std::string label =
            jobs.size() > 1 ? "file " + std::to_string(i + 1) + " of " + std::to_string(jobs.size()) + ": " : "";
        const RunContext own{workerOptions[worker], run.launcher, run.rules, run.named, &turns};
        result = RunJob(own, jobs[i], i, label, &reports[i]);
        if (result.state != JobState::kStamped && Interrupted()) {
            // What failed was the interruption's doing: children ended under the run.
            result.state = JobState::kStopped;
            result.message = "interrupted";
        }
    };
    const auto done = [&](size_t i) {
        const JobResult& result = results[i];
        if (result.state == JobState::kStamped || result.state == JobState::kStopped) return;
        ReportError(batch ? AboutInput(jobs[i].input, result.message) : result.message);
    };
    RunInParallel(jobs.size(), workers, !options.quiet && ErrIsTerminal(), work, done);
    const bool interrupted = Interrupted();
    if (interrupted) ReportError("interrupted");
    if (batch) PrintSummary(jobs, results, plan.leftOut, options.copy ? "copied" : "stamped");
    if (interrupted) return kExitInterrupted;
    // The index, once every job is done, of the pages written in input order.
    if (batch && !options.report.empty()) {
        std::vector<TapeIndexEntry> written;
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (results[i].state == JobState::kStamped) written.push_back(reports[i]);
        }
        if (!WriteReportIndex(run, plan, written, &error)) return ReportFailure(error);
    }
    const bool allDone =
        std::all_of(results.begin(), results.end(), [](const JobResult& r) { return r.state == JobState::kStamped; });
    return allDone ? kExitDone : kExitFailed;
}
