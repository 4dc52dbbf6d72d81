#include "tools/stamp/run/StreamCopy.h"

#include <windows.h>

#include <cstdlib>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/input/DvFrameCut.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/host/CaptionTrack.h"
#include "tools/stamp/host/ClipCaptions.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/run/PluginSetup.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/ScopedLock.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/output/SubtitleWriters.h"
#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/output/TemporaryText.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// ffmpeg's -progress report is a few lines every half second.
constexpr size_t kMaxReportLine = 4096;
// Pieces that one ffmpeg run copies: it keeps an input and an output open for each.
constexpr size_t kPiecesPerRun = 32;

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
bool WriteCaptions(const PieceCopy& copy, const OutputPiece& piece, const std::string& label, CTemporaryText* captions,
                   CCaptionCutWarning* cutWarning,
                   std::string* error) {
    const CScopedLock turn(LinkedPluginLock());
    CaptionTrack track;
    {
        const uint32_t frames = FramesOf(piece.range, copy.reader.FrameCount());
        CProgressLine progress(frames, !copy.options.quiet && ErrIsTerminal(), label + "captions: ");
        track = BuildCaptionTrack(copy.input, copy.reader, *copy.captions, piece.range, &progress);
    }
    cutWarning->Report(track.cut, copy.input.shownName);
    const bool movText = OutputFormatFor(piece.path)->subtitlesUnescaped;
    return captions->Write(copy.launcher,
                           SubtitleText(track, movText ? SubtitleFormat::kAssForMovText : SubtitleFormat::kAss),
                           L".ass", "the subtitle track", error);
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

// Pieces [first, end) by one ffmpeg run, into outputs of the set; progress follows their frames.
bool CopyWithFfmpeg(const PieceCopy& copy, size_t first, size_t end, const std::string& label, CProgressLine& progress,
                    COutputSet* set, CCaptionCutWarning* cutWarning, std::string* error) {
    CProcessLauncher& launcher = copy.launcher;
    const DvAviInput& input = copy.input;
    const std::vector<OutputPiece>& pieces = copy.pieces;
    std::string inputForChild;
    if (!launcher.ChildPath(input.copySource.empty() ? input.fullPath : input.copySource, &inputForChild)) {
        *error = "cannot name " + input.shownName + " for ffmpeg";
        return false;
    }
    // The captions first, so that they go last, after the outputs that failed.
    std::vector<std::unique_ptr<CTemporaryText>> tracks;
    std::vector<CTempOutput*> outputs;
    std::vector<CopyTarget> targets;
    for (size_t i = first; i < end; ++i) {
        const OutputPiece& piece = pieces[i];
        CopyTarget target;
        target.range = piece.range;
        target.format = OutputFormatFor(piece.path);
        target.tags = piece.tags;
        tracks.push_back(std::unique_ptr<CTemporaryText>(new CTemporaryText));
        if (copy.captions && (!WriteCaptions(copy, piece, label, tracks.back().get(), cutWarning, error) ||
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
    }
    std::unique_ptr<CChildProcess> copier =
        launcher.Start(CopyArguments(inputForChild, input.media, targets), ChildStream::kReadOutput, error);
    if (!copier) return false;
    FollowProgress(*copier, outputs, DvFrameBytes(input.pal), progress);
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
    CCaptionCutWarning cutWarning;
    // One line over all the pieces: many short shots each take less than a
    // line's first showing, and none is reported before all are written.
    uint32_t total = 0;
    for (const OutputPiece& piece : pieces) total += FramesOf(input, piece);
    CProgressLine progress(total, !options.quiet && ErrIsTerminal(), label + (pieces.size() > 1 ? "the shots: " : ""));
    uint32_t before = 0;
    if (!raw) {
        const PieceCopy copy{launcher, options, input, reader, captions, pieces};
        for (size_t first = 0; first < pieces.size(); first += kPiecesPerRun) {
            if (Interrupted()) return Stopped(error);
            const size_t end = pieces.size() - first < kPiecesPerRun ? pieces.size() : first + kPiecesPerRun;
            const std::string about = PiecesLabel(pieces, first, end);
            progress.StartPiece(before);
            if (!CopyWithFfmpeg(copy, first, end, label + about, progress, &set, &cutWarning, error)) {
                *error = about + *error;
                return false;
            }
            for (size_t i = first; i < end; ++i) {
                copied[i] = FramesOf(input, pieces[i]);
                before += copied[i];
            }
        }
    } else {
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (Interrupted()) return Stopped(error);
            const OutputPiece& piece = pieces[i];
            const std::string about = PiecesLabel(pieces, i, i + 1);
            CTempOutput& output = set.Add();
            if (!output.Begin(piece.path, piece.shown, error, &launcher)) return false;
            progress.StartPiece(before);
            if (!CutIntoFile(input, reader, piece, output.TempPath(), progress, &copied[i], error)) {
                *error = about + *error;
                return false;
            }
            before += copied[i];
        }
    }
    progress.Finish();
    if (!set.CommitAll(error)) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        ReportCopied(options, pieces[i], copied[i], captions != nullptr);
        shown->push_back(pieces[i].shown);
        *frames += copied[i];
    }
    return true;
}
