/*
 * Copies one piece of a DV input into its output file without re-encoding. CopyPiece first builds
 * the caption file when settings are given, then opens a temporary output, fills it by cutting raw
 * DV bytes or by running ffmpeg, and commits it only once the frames are in. SetUpCaptions runs
 * earlier, and the settings it copies out can serve many pieces. Errors travel as false plus a
 * message in *error, and cleanup is left to destructors.
 */
#include "tools/stamp/StreamCopy.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "tools/stamp/Console.h"
#include "tools/stamp/DvFrameCut.h"
#include "tools/stamp/DvPackReader.h"
#include "tools/stamp/PluginSetup.h"
#include "tools/stamp/ProgressLine.h"
#include "tools/stamp/StampHost.h"
#include "tools/stamp/StreamIo.h"
#include "tools/stamp/SubtitleTrack.h"
#include "tools/stamp/TempOutput.h"
#include "tools/stamp/TextConvert.h"

namespace {

// ffmpeg's -progress report is a few lines every half second.
constexpr size_t kMaxReportLine = 4096;

// Together with the process ID this keeps names apart: the ID between running processes, the
// counter between the caption files of one process. It is raised before use, so the first file
// ends in -1.ass.
std::atomic<unsigned> captionFileCount{0};

// The caption as an ASS file for ffmpeg to take in as a track: in the
// launcher's temporary folder, gone when this object goes (or the run ends).
class CCaptionFile {
public:
    CCaptionFile() = default;
    ~CCaptionFile() {
        // path_ is set only after this object has created the file, so a failed Write never
        // deletes a file that somebody else made.
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    CCaptionFile(const CCaptionFile&) = delete;
    // A copy would hold the same path, and the first of the two to go would delete the file under
    // the other.
    CCaptionFile& operator=(const CCaptionFile&) = delete;

    bool Write(CProcessLauncher& launcher, const std::string& text, std::string* error) {
        const std::wstring path = launcher.TemporaryFolder() + L"\\kronex-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++captionFileCount) + L".ass";
        // Registered before it is created, so there is no moment when the file exists and the
        // launcher does not know of it.
        if (!launcher.RegisterTemporary(path, TemporaryKind::kFile)) {
            *error = "cannot make a temporary file for the subtitle track";
            return false;
        }
        // CREATE_NEW fails on a name that is already taken instead of overwriting it.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            *error = "cannot write the subtitle track's temporary file: " + SystemMessage(GetLastError());
            return false;
        }
        // Set before the write, so that a half-written file is deleted too.
        path_ = path;
        const bool written = WriteFully(file, text.data(), text.size());
        // Taken at once, because CloseHandle may replace the thread's last error. The message then
        // uses this code for a failed write and a fresh one for a failed close.
        const DWORD code = GetLastError();
        // CloseHandle stands first in the condition so that the handle is closed even when the
        // write failed.
        if (!CloseHandle(file) || !written) {
            *error = "cannot write the subtitle track's temporary file: " + SystemMessage(written ? GetLastError() : code);
            return false;
        }
        return true;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// The plug-in's caption of the piece's frames, as the piece would be stamped:
// the clip is the piece.
bool WriteCaptions(CProcessLauncher& launcher, const StampOptions& options, const DvAviInput& input,
                   CDvPackReader& reader, const FilterSettings& settings, const OutputPiece& piece,
                   const std::string& label, CCaptionFile* captions, std::string* error) {
    CaptionTrack track;
    {
        // A count of 0 means the whole input, so the progress total then comes from the reader.
        const uint32_t frames = piece.range.count ? piece.range.count : reader.FrameCount();
        CProgressLine progress(frames, !options.quiet && ErrIsTerminal(), label + "captions: ");
        track = BuildCaptionTrack(input, reader, settings, piece.range, &progress);
    }
    return captions->Write(launcher, SubtitleText(track, SubtitleFormat::kAss), error);
}

// Follows ffmpeg's progress report to its end: the frames written so far.
uint32_t FollowProgress(CChildProcess& copier, CProgressLine& progress) {
    // Reads until the pipe ends, gathering bytes into lines, since one read may stop in the middle
    // of a line. Each "frame=" line replaces the count: "frame=120" is parsed from offset 6 and
    // gives 120, and the last such line gives the result.
    uint32_t frames = 0;
    std::string line;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(copier.Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                // Bytes beyond the limit are dropped until the next line break, so output without
                // line breaks cannot grow the string without end.
                if (line.size() < kMaxReportLine) line += buffer[i];
                continue;
            }
            if (line.compare(0, 6, "frame=") == 0) {
                frames = static_cast<uint32_t>(std::strtoul(line.c_str() + 6, nullptr, 10));
                progress.Update(frames);
            }
            line.clear();
        }
    }
    return frames;
}

// The handle is closed before returning on success and failure alike, since the caller renames or
// deletes the file next.
bool CutIntoFile(const DvAviInput& input, bool raw, const OutputPiece& piece, const std::wstring& path,
                 CProgressLine& progress, uint32_t* frames, std::string* error) {
    // CTempOutput::Begin has already created this file empty, so it must be opened with
    // CREATE_ALWAYS; CREATE_NEW would fail here.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write " + piece.shown + ": " + SystemMessage(GetLastError());
        return false;
    }
    const bool ok = CutDvFrames(input, raw, piece.range, file, piece.shown, progress, frames, error);
    // A failed close counts only when the cut went well; otherwise the cut's own message stays in
    // *error.
    if (!CloseHandle(file) && ok) {
        *error = "cannot write " + piece.shown + ": " + SystemMessage(GetLastError());
        return false;
    }
    return ok;
}

// Success needs both exit code 0 and the expected number of frames. An empty subtitles path means
// no subtitle track, and its child path then stays empty as well. The output format is
// dereferenced unchecked, so piece.path must have one that OutputFormatFor knows.
bool CopyWithFfmpeg(CProcessLauncher& launcher, const DvAviInput& input, const OutputPiece& piece,
                    const std::wstring& subtitles, const std::wstring& outputPath, CProgressLine& progress,
                    uint32_t* frames, std::string* error) {
    std::string inputForChild;
    std::string outputForChild;
    std::string subtitlesForChild;
    if (!launcher.ChildPath(input.fullPath, &inputForChild) || !launcher.ChildPath(outputPath, &outputForChild) ||
        (!subtitles.empty() && !launcher.ChildPath(subtitles, &subtitlesForChild))) {
        *error = "cannot name the files for ffmpeg";
        return false;
    }
    const OutputFormat& format = *OutputFormatFor(piece.path);
    std::unique_ptr<CChildProcess> copier =
        launcher.Start(CopyArguments(inputForChild, input.media, piece.range, subtitlesForChild, format, piece.tags,
                                     outputForChild),
                       ChildStream::kReadOutput, error);
    if (!copier) return false;
    *frames = FollowProgress(*copier, progress);
    // Waits only after the output has been read to its end: a child blocked on a full pipe would
    // never exit.
    const int32_t code = copier->Wait();
    if (code != 0) {
        *error = "ffmpeg could not copy " + input.shownName + " into " + piece.shown + " (exit code " +
                 std::to_string(code) + ")";
        return false;
    }
    // A cut that missed the piece's frames would pass for a good copy.
    const uint32_t expected = piece.range.count ? piece.range.count : input.frameCount;
    // For a range of 250 frames, a last report of 248 fails here even with exit code 0, and the
    // caller then leaves the output uncommitted.
    if (*frames != expected) {
        *error = "ffmpeg copied " + std::to_string(*frames) + " frames into " + piece.shown + " instead of " +
                 std::to_string(expected);
        return false;
    }
    return true;
}

}  // namespace

bool SetUpCaptions(const StampOptions& options, const DvAviInput& input, FilterSettings* settings,
                   std::string* error) {
    // The plug-in's settings leave the clip's place to the caption builder, so
    // that one set-up serves every shot.
    CStampHost host;
    // The order matters: the settings block is saved from what SetUpPlugin left in the host. The
    // settings are copied out afterwards because the host goes when this function returns.
    if (!SetUpPlugin(options, input, FrameRange(), &host, error) ||
        !SaveSettingsBlock(options, *host.Settings(), error)) {
        return false;
    }
    *settings = *host.Settings();
    UseLinkedPlugin(CStampHost::kInterfaceVersion);
    return true;
}

// The caption file is made before the output is begun, so a caption failure creates no output. It
// is declared in this scope because it must still exist while ffmpeg reads it.
bool CopyPiece(CProcessLauncher& launcher, const StampOptions& options, const DvAviInput& input,
               CDvPackReader& reader, const FilterSettings* captions, const OutputPiece& piece,
               const std::string& label, uint32_t* frames, std::string* error) {
    CCaptionFile track;
    if (captions && !WriteCaptions(launcher, options, input, reader, *captions, piece, label, &track, error)) {
        return false;
    }
    CTempOutput output;
    if (!output.Begin(piece.path, piece.shown, error, &launcher)) return false;
    {
        CProgressLine progress(piece.range.count ? piece.range.count : input.frameCount,
                               !options.quiet && ErrIsTerminal(), label);
        // The "dv" muxer takes the direct byte cut, which has no place for a subtitle path. The
        // other formats go through ffmpeg, with an empty track path when no captions were asked
        // for.
        const bool copied =
            std::string(OutputFormatFor(piece.path)->muxer) == "dv"
                ? CutIntoFile(input, reader.IsRaw(), piece, output.TempPath(), progress, frames, error)
                : CopyWithFfmpeg(launcher, input, piece, track.Path(), output.TempPath(), progress, frames, error);
        // Returning without Commit leaves the temporary file to the destructor of output, which
        // deletes it.
        if (!copied) return false;
    }
    // By now the cut has closed its handle or ffmpeg has exited, so the file can be renamed.
    // Success is reported only after this.
    if (!output.Commit(error)) return false;
    if (!options.quiet) {
        WriteErr("copied " + std::to_string(*frames) + " frames" + (captions ? " with the caption as subtitles" : "") +
                 " into " + piece.shown + "\n");
    }
    return true;
}
