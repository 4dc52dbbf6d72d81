#include "tools/stamp/run/StreamCopy.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/input/DvFrameCut.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/host/CaptionTrack.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/ScopedLock.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/output/SubtitleWriters.h"
#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// ffmpeg's -progress report is a few lines every half second.
constexpr size_t kMaxReportLine = 4096;
// Pieces that one ffmpeg run copies: it keeps an input and an output open for each.
constexpr size_t kPiecesPerRun = 32;

std::atomic<unsigned> captionFileCount{0};

// The caption as an ASS file for ffmpeg to take in as a track: in the
// launcher's temporary folder, gone when this object goes (or the run ends).
class CCaptionFile {
public:
    CCaptionFile() = default;
    ~CCaptionFile() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    CCaptionFile(const CCaptionFile&) = delete;
    CCaptionFile& operator=(const CCaptionFile&) = delete;

    bool Write(CProcessLauncher& launcher, const std::string& text, std::string* error) {
        const std::wstring path = launcher.TemporaryFolder() + L"\\kronex-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++captionFileCount) + L".ass";
        if (!launcher.RegisterTemporary(path, TemporaryKind::kFile)) {
            *error = "cannot make a temporary file for the subtitle track";
            return false;
        }
        CScopedHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) {
            *error = "cannot write the subtitle track's temporary file: " + SystemMessage(GetLastError());
            return false;
        }
        path_ = path;
        const bool written = WriteFully(file.Get(), text.data(), text.size());
        const DWORD code = GetLastError();
        if (!file.Close() || !written) {
            *error = "cannot write the subtitle track's temporary file: " + SystemMessage(written ? GetLastError() : code);
            return false;
        }
        return true;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// What the copies of one input's pieces work from.
struct PieceCopy {
    CProcessLauncher& launcher;
    const StampOptions& options;
    const DvAviInput& input;
    CDvPackReader& reader;                // open on the input's frames
    const FilterSettings* captions;       // for subtitle tracks; null for none
    const std::vector<OutputPiece>& pieces;
};

// The plug-in's caption of the piece's frames, as the piece would be stamped:
// the clip is the piece.
bool WriteCaptions(const PieceCopy& copy, const OutputPiece& piece, const std::string& label, CCaptionFile* captions,
                   std::string* error) {
    const CScopedLock turn(LinkedPluginLock());
    CaptionTrack track;
    {
        const uint32_t frames = FramesOf(piece.range, copy.reader.FrameCount());
        CProgressLine progress(frames, !copy.options.quiet && ErrIsTerminal(), label + "captions: ");
        track = BuildCaptionTrack(copy.input, copy.reader, *copy.captions, piece.range, &progress);
    }
    const bool movText = OutputFormatFor(piece.path)->subtitlesUnescaped;
    return captions->Write(
        copy.launcher, SubtitleText(track, movText ? SubtitleFormat::kAssForMovText : SubtitleFormat::kAss), error);
}

// Follows ffmpeg's progress report to its end. ffmpeg counts the frames of its
// first output only, so the frames done are told by what the outputs hold.
void FollowProgress(CChildProcess& copier, const std::vector<CTempOutput*>& outputs,
                    uint32_t frameBytes, CProgressLine& progress) {
    std::string line;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(copier.Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                if (line.size() < kMaxReportLine) line += buffer[i];
                continue;
            }
            if (line.compare(0, 9, "progress=") == 0) {
                uint64_t bytes = 0;
                for (const CTempOutput* output : outputs) {
                    WIN32_FILE_ATTRIBUTE_DATA file;
                    if (GetFileAttributesExW(output->TempPath().c_str(), GetFileExInfoStandard, &file)) {
                        bytes += (static_cast<uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
                    }
                }
                progress.Update(static_cast<uint32_t>(bytes / frameBytes));
            }
            line.clear();
        }
    }
}

bool CutIntoFile(const DvAviInput& input, CDvPackReader& reader, const OutputPiece& piece, const std::wstring& path,
                 CProgressLine& progress, uint32_t* frames, std::string* error) {
    CScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        *error = WriteFailure(piece.shown, GetLastError());
        return false;
    }
    // A raw DV copy keeps a raw stream's stretches without a whole frame, so that
    // its pieces still join into the source.
    const bool ok = CutDvFrames(input, reader, piece.range, true, file.Get(), piece.shown, progress, frames, error);
    if (!file.Close() && ok) {
        *error = WriteFailure(piece.shown, GetLastError());
        return false;
    }
    return ok;
}

uint32_t FramesOf(const DvAviInput& input, const OutputPiece& piece) {
    return FramesOf(piece.range, input.frameCount);
}

// "shot 2 of 9: ", "shots 1 to 32 of 40: ", or nothing for a whole input.
std::string PiecesLabel(const std::vector<OutputPiece>& pieces, size_t first, size_t end) {
    if (pieces[first].name.empty()) return std::string();
    if (end - first == 1) return pieces[first].name + ": ";
    return "shots " + std::to_string(first + 1) + " to " + std::to_string(end) + " of " +
           std::to_string(pieces.size()) + ": ";
}

void ReportCopied(const StampOptions& options, const OutputPiece& piece, uint32_t frames, bool soft) {
    if (options.quiet) return;
    WriteErr("copied " + CountOf(frames, "frame") + (soft ? " with the caption as subtitles" : "") +
             " into " + piece.shown + "\n");
}

// Pieces [first, end) by one ffmpeg run, into outputs of the set.
bool CopyWithFfmpeg(const PieceCopy& copy, size_t first, size_t end, const std::string& label, COutputSet* set,
                    std::string* error) {
    CProcessLauncher& launcher = copy.launcher;
    const DvAviInput& input = copy.input;
    const std::vector<OutputPiece>& pieces = copy.pieces;
    std::string inputForChild;
    if (!launcher.ChildPath(input.copySource.empty() ? input.fullPath : input.copySource, &inputForChild)) {
        *error = "cannot name " + input.shownName + " for ffmpeg";
        return false;
    }
    // The captions first, so that they go last, after the outputs that failed.
    std::vector<std::unique_ptr<CCaptionFile>> tracks;
    std::vector<CTempOutput*> outputs;
    std::vector<CopyTarget> targets;
    uint32_t total = 0;
    for (size_t i = first; i < end; ++i) {
        const OutputPiece& piece = pieces[i];
        CopyTarget target;
        target.range = piece.range;
        target.format = OutputFormatFor(piece.path);
        target.tags = piece.tags;
        tracks.push_back(std::unique_ptr<CCaptionFile>(new CCaptionFile));
        if (copy.captions && (!WriteCaptions(copy, piece, label, tracks.back().get(), error) ||
                              !launcher.ChildPath(tracks.back()->Path(), &target.subtitles))) {
            return false;
        }
        outputs.push_back(&set->Add());
        if (!outputs.back()->Begin(piece.path, piece.shown, error, &launcher)) return false;
        if (!launcher.ChildPath(outputs.back()->TempPath(), &target.output)) {
            *error = "cannot name " + piece.shown + " for ffmpeg";
            return false;
        }
        targets.push_back(target);
        total += FramesOf(input, piece);
    }
    std::unique_ptr<CChildProcess> copier =
        launcher.Start(CopyArguments(inputForChild, input.media, targets), ChildStream::kReadOutput, error);
    if (!copier) return false;
    {
        CProgressLine progress(total, !copy.options.quiet && ErrIsTerminal(), label);
        FollowProgress(*copier, outputs, DvFrameBytes(input.pal), progress);
    }
    const int32_t code = copier->Wait();
    if (code != 0) {
        const std::string into = end - first == 1 ? pieces[first].shown
                                                  : pieces[first].shown + " .. " + pieces[end - 1].shown;
        *error = ChildWriteFailure(pieces[first].path, into, "ffmpeg could not copy " + input.shownName + " into " +
                                                                 into) +
                 " (exit code " + std::to_string(code) + ")";
        return false;
    }
    return true;
}

// The outputs not begun when the run is interrupted.
bool Stopped(std::string* error) {
    *error = "interrupted";
    return false;
}

}  // namespace

bool SetUpCaptions(const StampOptions& options, CProcessLauncher& launcher, const DvAviInput& input,
                   FilterSettings* settings, std::string* error) {
    // The plug-in's settings leave the clip's place to the caption builder, so
    // that one set-up serves every shot.
    CStampHost host;
    if (!SetUpPlugin(options, input, FrameRange(), &host, error) ||
        !SaveSettingsBlock(options, launcher, *host.Settings(), error)) {
        return false;
    }
    *settings = *host.Settings();
    const CScopedLock turn(LinkedPluginLock());
    UseLinkedPlugin(CStampHost::kInterfaceVersion);
    return true;
}

bool CopyPieces(CProcessLauncher& launcher, const StampOptions& options, const DvAviInput& input,
                CDvPackReader& reader, const FilterSettings* captions, const std::vector<OutputPiece>& pieces,
                const std::string& label, std::vector<std::string>* shown, uint32_t* frames, std::string* error) {
    const bool raw = !pieces.empty() && OutputFormatFor(pieces[0].path)->container == OutputContainer::kRawDv;
    // Every piece is complete before any is put in place: an input that fails
    // leaves none of its pieces, so that a second run does not skip it.
    COutputSet set;
    std::vector<uint32_t> copied(pieces.size(), 0);
    if (!raw) {
        const PieceCopy copy{launcher, options, input, reader, captions, pieces};
        for (size_t first = 0; first < pieces.size(); first += kPiecesPerRun) {
            if (Interrupted()) return Stopped(error);
            const size_t end = pieces.size() - first < kPiecesPerRun ? pieces.size() : first + kPiecesPerRun;
            const std::string about = PiecesLabel(pieces, first, end);
            if (!CopyWithFfmpeg(copy, first, end, label + about, &set, error)) {
                *error = about + *error;
                return false;
            }
            for (size_t i = first; i < end; ++i) copied[i] = FramesOf(input, pieces[i]);
        }
    } else {
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (Interrupted()) return Stopped(error);
            const OutputPiece& piece = pieces[i];
            const std::string about = PiecesLabel(pieces, i, i + 1);
            CTempOutput& output = set.Add();
            if (!output.Begin(piece.path, piece.shown, error, &launcher)) return false;
            CProgressLine progress(FramesOf(input, piece), !options.quiet && ErrIsTerminal(), label + about);
            if (!CutIntoFile(input, reader, piece, output.TempPath(), progress, &copied[i], error)) {
                *error = about + *error;
                return false;
            }
        }
    }
    if (!set.CommitAll(error)) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        ReportCopied(options, pieces[i], copied[i], captions != nullptr);
        shown->push_back(pieces[i].shown);
        *frames += copied[i];
    }
    return true;
}
