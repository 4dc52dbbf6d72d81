/*
 * Stamps one clip: ffmpeg decodes it, the plug-in draws on the frames inside this process and a
 * second ffmpeg encodes them. RunStamp checks the input and output names first, then loads the
 * plug-in, places the clip and builds the settings block in layers: what the host holds, a saved
 * block, the command line's edits and finally the dialog. Only then does it start the two children
 * and let PumpFrames move the frames between them. The output is written under a temporary path
 * and committed after both children have ended well.
 */
#include "tools/stamp/StampRun.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "plugin/host/FilterSettings.h"
#include "tools/stamp/Console.h"
#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/FramePump.h"
#include "tools/stamp/InputCheck.h"
#include "tools/stamp/ProgressLine.h"
#include "tools/stamp/SettingsOptions.h"
#include "tools/stamp/StampHost.h"
#include "tools/stamp/StreamIo.h"
#include "tools/stamp/TempOutput.h"
#include "tools/stamp/TextConvert.h"

namespace {

constexpr int kFailed = 1;

// Reports and yields the exit code in one step, so that each failure in RunStamp is a single
// return.
int Fail(const std::string& message) {
    ReportError(message);
    return kFailed;
}

std::wstring DefaultPluginPath() {
    wchar_t module[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    // GetModuleFileNameW returns 0 on failure and the buffer's size when the path was cut. Both
    // give an empty path here, and the plug-in's bare file name is what remains.
    std::wstring path(module, length < MAX_PATH * 4 ? length : 0);
    const size_t separator = path.find_last_of(L"\\/");
    // Keeps the separator, so the file name can be appended directly.
    path.resize(separator == std::wstring::npos ? 0 : separator + 1);
    return path + L"fl-Kronex.prm";
}

// The settings passed in must already describe the clip, as three of their fields are kept. On
// failure they are left unchanged.
bool LoadSettingsBlock(const std::wstring& path, FilterSettings* settings, std::string* error) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot read the settings file " + Utf8FromWide(path) + ": " + SystemMessage(GetLastError());
        return false;
    }
    // One byte more than a block, so that a file that is too long shows without being read to its
    // end.
    uint8_t block[kFilterSettingsSize + 1];
    const size_t got = ReadFully(file, block, sizeof block);
    CloseHandle(file);
    if (got != kFilterSettingsSize) {
        // A file of 100 bytes is reported with its size; for a longer one only "more" is known,
        // because reading stopped at 507.
        const std::string size = got > kFilterSettingsSize ? std::string("more") : std::to_string(got);
        *error = Utf8FromWide(path) + " is not a settings block: it has " + size + " bytes instead of 506";
        return false;
    }
    // The block is taken whole; the fields that describe the project follow
    // this clip, as they would in the editor's project.
    const RECT frame = settings->framerect;
    const int32_t scale = settings->ratescale;
    const int32_t sampleSize = settings->ratesamplesize;
    // Overwrites every field, which is why the project's three were copied out first and are put
    // back below.
    std::memcpy(settings, block, kFilterSettingsSize);
    settings->framerect = frame;
    settings->ratescale = scale;
    settings->ratesamplesize = sampleSize;
    return true;
}

// Decodes the clip's first frame into the host's source frame for the preview.
bool ReadFirstFrame(CProcessLauncher& launcher, const DvAviInput& input, CStampHost& host, std::string* error) {
    std::unique_ptr<CChildProcess> decoder =
        launcher.Start(DecoderArguments(input.childPath), ChildStream::kReadOutput, error);
    if (!decoder) return false;
    const size_t got = ReadFully(decoder->Stream(), host.SourcePixels(), host.FrameBytes());
    // The decoder was started on the whole clip and only one frame is wanted, so it is stopped
    // instead of being waited for.
    decoder->Kill();
    // A part of a frame is as useless for the preview as none.
    if (got != host.FrameBytes()) {
        *error = "ffmpeg delivered no first frame of " + Utf8FromWide(input.fullPath);
        return false;
    }
    return true;
}

void PrintTimes(const PumpTimes& times, uint32_t frames) {
    // Keeps the divisions below defined when no time was measured.
    const double total = times.total > 0.0 ? times.total : 1.0;
    char text[400];
    std::snprintf(text, sizeof text,
                  "frames %u  total %.2f s  %.1f fps (the plug-in's thread)\n"
                  "  waiting for decoded frames %.2f s (%.0f%%)\n"
                  "  plug-in execute calls      %.2f s (%.0f%%)\n"
                  "  waiting for the encoder    %.2f s (%.0f%%)\n",
                  frames, times.total, frames / total, times.waitingForFrames, 100.0 * times.waitingForFrames / total,
                  times.plugin, 100.0 * times.plugin / total, times.waitingForEncoder,
                  100.0 * times.waitingForEncoder / total);
    WriteErr(text);
}

}  // namespace

int RunStamp(const StampOptions& options) {
    // The output's type comes first because it needs neither a child process nor the input.
    const OutputFormat* format = OutputFormatFor(options.output);
    if (!format) {
        return Fail("cannot tell the output type of " + Utf8FromWide(options.output) + "; name it " +
                    KnownOutputTypes());
    }
    std::string error;
    std::unique_ptr<CProcessLauncher> launcher = MakeLauncher(options.bridgeDir, &error);
    if (!launcher) return Fail(error);
    DvAviInput input;
    if (!CheckDvAviInput(*launcher, options.input, &input, &error)) return Fail(error);
    const std::wstring outputPath = FullPathOf(options.output);
    // Compares full paths without regard to case, so "Tape.avi" and "tape.AVI" in one folder count
    // as the same file.
    if (CompareStringOrdinal(outputPath.c_str(), -1, input.fullPath.c_str(), -1, TRUE) == CSTR_EQUAL) {
        return Fail("the output would overwrite the input");
    }

    // Pictures go into the stored format lists before the plug-in reads them.
    for (const SettingsEdit& edit : options.edits) {
        // Not every option has a prepare step. All of them run before LoadPlugin, since the
        // plug-in would not see a picture added later.
        if (edit.option->prepare && !edit.option->prepare(edit.value, &error)) {
            return Fail(std::string("--") + edit.option->name + ": " + error);
        }
    }
    CStampHost host;
    if (!host.LoadPlugin(options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath, &error)) {
        return Fail(error);
    }
    ClipGeometry clip;
    clip.width = input.media.width;
    clip.height = input.media.height;
    clip.rateNumerator = input.media.rateNumerator;
    clip.rateDenominator = input.media.rateDenominator;
    clip.frameCount = input.frameCount;
    // Comes before the saved block is loaded, because LoadSettingsBlock keeps the clip's fields
    // from the block it finds.
    if (!host.PlaceClip(clip, Utf8FromWide(input.fullPath), &error)) return Fail(error);
    FilterSettings* settings = host.Settings();
    if (!options.settingsIn.empty() && !LoadSettingsBlock(options.settingsIn, settings, &error)) return Fail(error);
    // The edits go on top of the saved block, so the command line wins over the file.
    for (const SettingsEdit& edit : options.edits) {
        if (!edit.option->apply(edit.value, settings, &error)) {
            return Fail(std::string("--") + edit.option->name + ": " + error);
        }
    }
    if (options.editSettings) {
        // The dialog previews the host's source frame, so that must be filled before it opens.
        if (!ReadFirstFrame(*launcher, input, host, &error) || !host.EditSettings(&error)) return Fail(error);
        settings = host.Settings();  // the dialog's host may have moved the block
    }
    // Saved after the dialog, so the file holds the settings that the frames are stamped with.
    if (!options.settingsOut.empty() &&
        !WriteWholeFile(FullPathOf(options.settingsOut), Utf8FromWide(options.settingsOut), settings,
                        kFilterSettingsSize, &error)) {
        return Fail(error);
    }

    // Declared before the children: it deletes the partial file after they end.
    CTempOutput output;
    if (!output.Begin(outputPath, Utf8FromWide(options.output), &error)) return Fail(error);
    launcher->RegisterTemporary(output.TempPath());
    // The encoder needs the temporary path in the form its own process can open, which under the
    // bridge need not be the Windows one.
    std::string outputForChild;
    if (!launcher->ChildPath(output.TempPath(), &outputForChild)) return Fail("cannot name the output for ffmpeg");
    std::unique_ptr<CChildProcess> decoder =
        launcher->Start(DecoderArguments(input.childPath), ChildStream::kReadOutput, &error);
    if (!decoder) return Fail(error);
    // It is also given the input's path, because the source's audio goes into the output while the
    // pictures arrive through the pipe.
    std::unique_ptr<CChildProcess> encoder = launcher->Start(
        EncoderArguments(input.childPath, input.media, *format, options.codec, outputForChild),
        ChildStream::kWriteInput, &error);
    if (!encoder) return Fail(error);

    PumpTimes times;
    uint32_t frames = 0;
    {
        // The block ends the progress line's life before the messages below are written.
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal());
        if (!PumpFrames(*decoder, *encoder, host, progress, &frames, &times, &error)) {
            // Ends the line on the terminal, so that the error message starts on one of its own.
            progress.Finish();
            const int32_t encoded = encoder->Wait();
            // An error text that begins with "ffmpeg" is taken to mean that the encoder ended
            // early. Changing such a message in PumpFrames would lose the exit code here.
            const bool encoderEnded = error.compare(0, 6, "ffmpeg") == 0;
            return Fail(error + (encoderEnded && encoded > 0 ? " (ffmpeg's exit code " + std::to_string(encoded) + ")" : ""));
        }
    }
    // Both children are waited for before either code is judged, so neither still runs when a
    // failure returns. The decoder's code is judged first, as a broken source can make the encoder
    // fail too.
    const int32_t decoded = decoder->Wait();
    const int32_t encoded = encoder->Wait();
    if (decoded != 0) return Fail("ffmpeg could not decode " + Utf8FromWide(options.input) + " (exit code " +
                                  std::to_string(decoded) + ")");
    if (encoded != 0) return Fail("ffmpeg could not write " + Utf8FromWide(options.output) + " (exit code " +
                                  std::to_string(encoded) + ")");
    // Both children can end with code 0 without a single frame having passed.
    if (frames == 0) return Fail("the decoder delivered no frames");
    // The last step that can fail: until here nothing has appeared under the output's own name.
    if (!output.Commit(&error)) return Fail(error);
    if (options.stats) PrintTimes(times, frames);
    if (!options.quiet) {
        WriteErr("stamped " + std::to_string(frames) + " frames into " + Utf8FromWide(options.output) + "\n");
    }
    return 0;
}
