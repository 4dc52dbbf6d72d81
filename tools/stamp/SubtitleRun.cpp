/*
 * Writes the caption of an input as a subtitle file. RunSubtitles is the run that makes nothing
 * else: it opens the input, checks the target, sets up the plug-in, saves the settings block and
 * hands over to WriteInputSubtitles, turning the first failure into exit code 1. The check and the
 * writer are separate functions, so that a run that also stamps video can call them with its own
 * output path and settings.
 */
#include "tools/stamp/SubtitleRun.h"

#include <windows.h>

#include <cstdio>

#include "tools/stamp/Console.h"
#include "tools/stamp/DvPackReader.h"
#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/InputCheck.h"
#include "tools/stamp/PluginSetup.h"
#include "tools/stamp/ProgressLine.h"
#include "tools/stamp/StampHost.h"
#include "tools/stamp/SubtitleTrack.h"
#include "tools/stamp/TextConvert.h"

namespace {

// Gives RunSubtitles one expression that both reports the message and yields the exit code.
int Fail(const std::string& message) {
    ReportError(message);
    return 1;
}

// Compares the names as text without regard to case, as Windows treats file names: C:\A.srt equals
// c:\a.srt.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

bool CheckSubtitlesTarget(const StampOptions& options, const DvAviInput& input, const std::wstring& outputPath,
                          std::string* error) {
    if (options.subtitles.empty()) return true;
    // The option may be a relative path, so it is made full before it is compared with the input's
    // full path.
    const std::wstring path = FullPathOf(options.subtitles);
    if (SamePath(path, input.fullPath)) {
        *error = "the subtitles would overwrite the input";
        return false;
    }
    // RunSubtitles passes an empty outputPath, which no full path equals, so this test then has no
    // effect.
    if (SamePath(path, outputPath)) {
        *error = "the subtitles and the stamped video would be the same file";
        return false;
    }
    return true;
}

bool WriteInputSubtitles(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                         CDvPackReader& reader, const FilterSettings& settings, std::string* error) {
    // SRT stands unless SubtitleFormatOf stores another format; its result is not looked at here.
    SubtitleFormat format = SubtitleFormat::kSrt;
    SubtitleFormatOf(options.subtitles, &format);
    UseLinkedPlugin(CStampHost::kInterfaceVersion);
    CaptionTrack track;
    // Started just before the captions are built and read before the file is written, so the
    // reported rate leaves out the writing.
    const CStopwatch stopwatch;
    {
        CProgressLine progress(reader.FrameCount(), !options.quiet && ErrIsTerminal(), "subtitles: ");
        track = BuildCaptionTrack(input, reader, settings, FrameRange(), &progress);
    }
    if (options.stats) ReportFrameRate(reader.FrameCount(), stopwatch.Seconds(), "the caption of every frame");
    const std::string shown = Utf8FromWide(options.subtitles);
    // The full path is used for writing, while messages show the path as the user gave it.
    if (!WriteSubtitleFile(track, format, FullPathOf(options.subtitles), shown, &launcher, error)) return false;
    if (!options.quiet) {
        WriteErr("wrote " + std::to_string(track.cues.size()) + " captions into " + shown + "\n");
    }
    return true;
}

// The objects depend on each other in the order of their declaration: the launcher outlives the
// input and the reader, and the host's settings stay alive until the subtitles are written.
int RunSubtitles(const StampOptions& options) {
    std::string error;
    std::unique_ptr<CProcessLauncher> launcher = MakeLauncher(options.bridgeDir, &error);
    if (!launcher) return Fail(error);
    // Done before the input is opened, so a bad settings edit ends the run early.
    if (!PrepareSettingsEdits(options, &error)) return Fail(error);
    // Declared before everything that reads the copy, so that it goes last.
    CWrappedInput wrap;
    DvAviInput input;
    CDvPackReader reader;
    // OpenPackInput gets the subtitle file's own folder as the place for a wrapped copy.
    const std::wstring wrapFolder = FolderOf(FullPathOf(options.subtitles));
    // The target check needs input.fullPath, so it can only follow the opening. It still comes
    // before anything is written to the subtitle path.
    if (!OpenPackInput(*launcher, options.inputs[0], wrapFolder, &wrap, &input, &reader, &error) ||
        !CheckSubtitlesTarget(options, input, std::wstring(), &error)) {
        return Fail(error);
    }
    CStampHost host;
    // Covers the plug-in's set-up alone; opening the input is already over.
    const CStopwatch setUp;
    if (!SetUpPlugin(options, input, FrameRange(), &host, &error)) return Fail(error);
    if (options.stats) {
        char text[64];
        std::snprintf(text, sizeof text, "plug-in and settings  %.2f s\n", setUp.Seconds());
        WriteErr(text);
    }
    if (!SaveSettingsBlock(options, *host.Settings(), &error) ||
        !WriteInputSubtitles(options, *launcher, input, reader, *host.Settings(), &error)) {
        return Fail(error);
    }
    return 0;
}
