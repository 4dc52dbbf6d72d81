#include "tools/stamp/run/StampRun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "plugin/shared/FilterSettings.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/Launchers.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/output/MadeFolders.h"
#include "tools/stamp/run/RunSummary.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/dv/DvDamage.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/Chapters.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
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
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/options/SettingsOptions.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/plan/StampJobs.h"
#include "tools/stamp/run/StreamCopy.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/run/SubtitleRun.h"
#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/output/TemporaryText.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// What every clip of the run shares.
struct RunContext {
    const StampOptions& options;
    CProcessLauncher& launcher;
    const COutputRules& rules;
    std::set<std::wstring>* named;  // the outputs named so far, in lower case; used in a job's turn
    CInputTurns* turns;             // names that depend on the work are decided in input order
};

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
    const OutputFormat& format = *OutputFormatFor(piece.path);
    children->encoder = run.launcher.Start(EncoderArguments(input.childPath, input.media, piece.range, format,
                                                            run.options.codec, piece.tags, outputForChild),
                                           ChildStream::kWriteInput, error);
    return children->encoder != nullptr;
}

// One stretch of an input through the plug-in into output, which the caller
// puts in place. settingsUsed, when given, receives the settings the caption was
// drawn with.
bool StampClip(const RunContext& run, const DvAviInput& input, const OutputPiece& piece, const std::string& label,
               CTempOutput& output, uint32_t* frames, FilterSettings* settingsUsed, std::string* error) {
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

// False, with the result skipped or failed, when the output may not be written.
bool MayWrite(const RunContext& run, const std::wstring& path, const std::string& shown, JobResult* result) {
    const OutputCheck check = run.rules.Check(path, shown, &result->message);
    if (check == OutputCheck::kFree) return true;
    result->state = check == OutputCheck::kExists ? JobState::kSkipped : JobState::kFailed;
    return false;
}

// A name that another output may not take: one of the run's outputs so far, or
// a file the rules keep (an input, a folder, a file there without -y).
bool NameTaken(const RunContext& run, const std::wstring& path) {
    std::string why;
    return run.named->count(LowerCase(path)) > 0 || run.rules.Check(path, Utf8FromWide(path), &why) != OutputCheck::kFree;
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
        if (!OutputFormatFor(piece.path)->holdsChapters) continue;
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
void ReportDamage(const StampOptions& options, const DvAviInput& input, CDvPackReader& reader,
                  const FrameRange& whole, const std::string& label) {
    CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal(), label + "damaged frames: ");
    const std::string damage = DamageNote(FindDamage(reader, whole, &progress), input.shownName);
    progress.Finish();
    if (!damage.empty()) ReportWarning(damage);
}

JobResult StampInput(const RunContext& run, const StampJob& job, size_t index, const std::string& label) {
    CInputTurn turn(run.turns, index);
    JobResult result;
    std::string& error = result.message;
    if (!job.problem.empty()) {
        error = job.problem;
        return result;
    }
    const StampOptions& options = run.options;
    // One output is checked before the input is even read; shots, and names
    // from the recordings, once they are known.
    if (!options.splitShots && options.namePattern.empty() &&
        !MayWrite(run, job.outputPath, job.shownOutput, &result)) {
        return result;
    }
    // Declared before everything that reads the copy, so that it goes last.
    CWrappedInput wrap;
    DvAviInput input;
    input.progress = !options.quiet && ErrIsTerminal();
    input.progressLabel = label;
    CDvPackReader reader;
    const std::wstring wrapFolder = TemporaryCopyFolder(options.tempFolder, FolderOf(job.outputPath));
    // A copy reads raw DV and DV AVI files straight; stamping has ffmpeg decode
    // the AVI file that the plug-in reads.
    const bool rawCopy = options.copy && OutputFormatFor(job.outputPath)->container == OutputContainer::kRawDv;
    if (options.copy) {
        if (!OpenPackInput(run.launcher, job.input, wrapFolder, &wrap, &input, &reader, &error) ||
            (!rawCopy && !UseAviCopyForStreamCopies(run.launcher, wrapFolder, &wrap, &input, &reader, &error))) {
            return result;
        }
    } else {
        if (!OpenDvInput(run.launcher, job.input, wrapFolder, &wrap, &input, &error)) return result;
        if (!reader.Open(input.readerPath)) {
            error = "the plug-in's DV reader cannot read " + input.shownName;
            return result;
        }
    }
    FrameRange whole;
    if (input.incompleteLastFrame || !input.stretches.empty()) {
        ReportStretches(input, rawCopy && reader.IsRaw() ? "; the raw DV copy keeps it as it is" : "; it is left out");
        whole.count = input.frameCount;
    }
    std::vector<OutputPiece> pieces;
    const auto taken = [&run](const std::wstring& path) { return NameTaken(run, path); };
    // Shots' names and names from the recordings make way for earlier inputs'
    // outputs, which are known only in their turn; a whole input's name is
    // its own from the start.
    const bool namesFromWork = options.splitShots || !options.namePattern.empty();
    if (namesFromWork) turn.Take();
    {
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal(), label + "finding the shots: ");
        if (!ListPieces(reader, whole, input.frameCount, job.outputPath, job.shownOutput, options.splitShots,
                        options.namePattern, taken, &progress, &pieces, &error)) {
            return result;
        }
    }
    if (Interrupted()) return result;  // the shots found so far are not all
    for (const OutputPiece& piece : pieces) {
        if (namesFromWork && run.named->count(LowerCase(piece.path))) {
            error = "its output " + piece.shown + " is that of an earlier input; rename one of them";
            return result;
        }
        if (!MayWrite(run, piece.path, piece.shown, &result)) return result;
        if (namesFromWork) run.named->insert(LowerCase(piece.path));
    }
    turn.Pass();
    for (const OutputPiece& piece : pieces) {
        const uint32_t frames = FramesOf(piece.range, input.frameCount);
        const std::string tooLong = LengthProblem(*OutputFormatFor(piece.path), input.media, frames, options.soft);
        if (!tooLong.empty()) {
            error = piece.shown + ": " + tooLong;
            return result;
        }
    }
    std::vector<std::unique_ptr<CTemporaryText>> chapters;
    if (!AddChapters(run, input, reader, label, &pieces, &chapters, &error)) return result;
    FilterSettings settings = {};
    if (options.copy) {
        if ((options.soft && !SetUpCaptions(options, run.launcher, input, &settings, &error)) ||
            !CopyPieces(run.launcher, options, input, reader, options.soft ? &settings : nullptr, pieces, label,
                        &result.outputs, &result.frames, &error)) {
            return result;
        }
        ReportDamage(options, input, reader, whole, label);
        result.state = JobState::kStamped;
        return result;
    }
    // Every shot is stamped before any is put in place: an input that fails
    // leaves none of its outputs, so that a second run does not skip it.
    COutputSet set;
    std::vector<uint32_t> stamped;
    for (const OutputPiece& piece : pieces) {
        const std::string prefix = piece.name.empty() ? std::string() : piece.name + ": ";
        uint32_t frames = 0;
        if (!StampClip(run, input, piece, label + prefix, set.Add(), &frames, &settings, &error)) {
            error = prefix + error;
            return result;
        }
        stamped.push_back(frames);
    }
    if (!set.CommitAll(&error)) return result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!options.quiet) WriteErr("stamped " + CountOf(stamped[i], "frame") + " into " + pieces[i].shown + "\n");
        result.frames += stamped[i];
        result.outputs.push_back(pieces[i].shown);
    }
    ReportDamage(options, input, reader, whole, label);
    // The caption as timed text too, for the input as one clip with the settings it was stamped with.
    if (!options.subtitles.empty() && !WriteInputSubtitles(options, run.launcher, input, reader, settings, &error)) {
        return result;
    }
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

VideoRoute RouteOf(const StampOptions& options) {
    return options.soft ? VideoRoute::kSoft : options.copy ? VideoRoute::kCopy : VideoRoute::kStamp;
}

}  // namespace

int RunStamp(const StampOptions& options) {
    const bool batch = !options.outputFolder.empty();
    const OutputFormat* format = batch ? options.format : OutputFormatFor(options.output);
    // An output type that the command line cannot have is a wrong command line.
    if (!format) {
        ReportError("cannot tell the output type of " + Utf8FromWide(options.output) + "; name it " +
                    OutputTypesTaking(RouteOf(options)));
        return kExitUsage;
    }
    const std::string problem = RouteProblem(*format, RouteOf(options));
    if (!problem.empty()) {
        ReportError(problem);
        return kExitUsage;
    }
    std::string error;
    std::unique_ptr<CProcessLauncher> launcher = MakeLauncher(options.bridgeDir, &error);
    if (!launcher) return ReportFailure(error);
    // The outputs that the command line names are checked before any work.
    COutputRules rules(options.overwrite, *launcher);
    for (const std::wstring& input : options.inputs) rules.AddInput(input);
    if (!CheckSettingsFiles(options, &rules, &error)) return ReportFailure(error);
    if (!batch && !options.splitShots &&
        rules.Check(FullPathOf(options.output), Utf8FromWide(options.output), &error) != OutputCheck::kFree) {
        return ReportFailure(error);
    }
    if (!CheckSubtitlesTarget(options, rules, &error)) return ReportFailure(error);
    if (!PrepareSettingsEdits(options, &error)) return ReportFailure(error);
    CMadeFolders madeFolders;
    if (batch && !madeFolders.Make(FullPathOf(options.outputFolder))) {
        return ReportFailure("cannot make the folder " + Utf8FromWide(options.outputFolder) + ": " +
                             SystemMessage(GetLastError()));
    }
    std::vector<LeftOutFile> leftOut;
    const std::vector<StampJob> jobs = ListJobs(options, *launcher, &leftOut);
    for (const StampJob& job : jobs) rules.AddInput(job.input);
    std::set<std::wstring> named;
    CInputTurns turns(jobs.size());
    const unsigned workers = WorkersFor(options, jobs.size());
    CPluginCopies plugins;
    if (!plugins.Make(options, *launcher, workers, &error)) return ReportFailure(error);
    std::vector<StampOptions> workerOptions;
    for (unsigned worker = 0; worker < workers; ++worker) workerOptions.push_back(plugins.OptionsFor(options, worker));
    std::vector<JobResult> results(jobs.size());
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
        const RunContext run{workerOptions[worker], *launcher, rules, &named, &turns};
        result = StampInput(run, jobs[i], i, label);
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
    if (batch) PrintSummary(jobs, results, leftOut, options.copy ? "copied" : "stamped");
    if (interrupted) return kExitInterrupted;
    const bool allDone =
        std::all_of(results.begin(), results.end(), [](const JobResult& r) { return r.state == JobState::kStamped; });
    return allDone ? kExitDone : kExitFailed;
}
