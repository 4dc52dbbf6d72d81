#include "tools/stamp/StreamCopy.h"

#include <windows.h>

#include <cstdlib>

#include "tools/stamp/DvFrameCut.h"
#include "tools/stamp/ProgressLine.h"
#include "tools/stamp/TempOutput.h"

namespace {

// ffmpeg's -progress report is a few lines every half second.
constexpr size_t kMaxReportLine = 4096;

// Follows ffmpeg's progress report to its end: the frames written so far.
uint32_t FollowProgress(CChildProcess& copier, CProgressLine& progress) {
    uint32_t frames = 0;
    std::string line;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(copier.Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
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

bool CutIntoFile(const DvAviInput& input, const OutputPiece& piece, const std::wstring& path,
                 CProgressLine& progress, uint32_t* frames, std::string* error) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write " + piece.shown + ": " + SystemMessage(GetLastError());
        return false;
    }
    const bool ok = CutDvFrames(input, piece.range, file, piece.shown, progress, frames, error);
    if (!CloseHandle(file) && ok) {
        *error = "cannot write " + piece.shown + ": " + SystemMessage(GetLastError());
        return false;
    }
    return ok;
}

}  // namespace

bool CopyPiece(CProcessLauncher& launcher, const DvAviInput& input, const OutputPiece& piece,
               const std::wstring& subtitles, bool showProgress, const std::string& label, uint32_t* frames,
               std::string* error) {
    const OutputFormat& format = *OutputFormatFor(piece.path);
    const uint32_t expected = piece.range.count ? piece.range.count : input.frameCount;
    // Declared first, so that it goes last: a child that failed has ended
    // before its partial output is deleted.
    CTempOutput output;
    if (!output.Begin(piece.path, piece.shown, error, &launcher)) return false;
    CProgressLine progress(expected, showProgress, label);
    if (std::string(format.muxer) == "dv") {
        if (!CutIntoFile(input, piece, output.TempPath(), progress, frames, error)) return false;
    } else {
        std::string outputForChild;
        std::string subtitlesForChild;
        if (!launcher.ChildPath(output.TempPath(), &outputForChild) ||
            (!subtitles.empty() && !launcher.ChildPath(subtitles, &subtitlesForChild))) {
            *error = "cannot name the output for ffmpeg";
            return false;
        }
        std::unique_ptr<CChildProcess> copier = launcher.Start(
            CopyArguments(input.sourceChildPath, input.media, piece.range, subtitlesForChild, format, piece.tags,
                          outputForChild),
            ChildStream::kReadOutput, error);
        if (!copier) return false;
        *frames = FollowProgress(*copier, progress);
        const int32_t code = copier->Wait();
        if (code != 0) {
            *error = "ffmpeg could not copy " + input.shownName + " into " + piece.shown + " (exit code " +
                     std::to_string(code) + ")";
            return false;
        }
    }
    progress.Finish();
    // A cut that missed the shot's frames would pass for a good copy.
    if (*frames != expected) {
        *error = "ffmpeg copied " + std::to_string(*frames) + " frames into " + piece.shown + " instead of " +
                 std::to_string(expected);
        return false;
    }
    return output.Commit(error);
}
