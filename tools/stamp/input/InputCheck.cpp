#include "tools/stamp/input/InputCheck.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/ffmpeg/MediaProbe.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/input/DvFrameCut.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

std::atomic<unsigned> wrapCount{0};

// The file's size and up to `count` bytes from `position` (got: how many);
// false when the file cannot be read.
bool PeekFile(const std::wstring& fullPath, uint64_t position, uint8_t* buffer, size_t count, uint64_t* size,
              size_t* got) {
    const CScopedHandle file(CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER length;
    *got = 0;
    const bool ok = GetFileSizeEx(file.Get(), &length) && ReadUpTo(file.Get(), position, buffer, count, got);
    *size = static_cast<uint64_t>(length.QuadPart);
    return ok;
}

// The size of a raw DV stream that holds no whole frame, against a frame of the
// system its first header block tells.
bool MeasureShortStream(const std::wstring& fullPath, DvAviInput* input) {
    uint8_t header[4];
    uint64_t size = 0;
    size_t got = 0;
    if (!PeekFile(fullPath, 0, header, sizeof header, &size, &got) || got != sizeof header) return false;
    input->frameBytes = DvFrameBytes((header[3] & 0x80) != 0);  // the header block's 625/50 flag
    if (size >= input->frameBytes) return false;
    input->incompleteBytes = static_cast<uint32_t>(size);
    input->incompleteLastFrame = true;
    return true;
}

uint64_t FileSizeOf(const std::wstring& fullPath) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Whether the AVI file holds less than a frame for its last frame (whose data
// begin at offset), and how much (present): the chunk may declare less (a copy
// of a cut stream) or run past the end of the file (a cut file). A frame the
// index gives no place is not judged.
bool LastFrameIsCut(int64_t offset, const std::wstring& fullPath, uint32_t frameBytes, uint32_t* present) {
    uint8_t declared[4];
    uint64_t size = 0;
    size_t got = 0;
    if (offset < 4 || !PeekFile(fullPath, static_cast<uint64_t>(offset) - 4, declared, sizeof declared, &size, &got)) {
        return false;
    }
    const uint64_t chunk = got == sizeof declared ? LittleEndian32(declared) : 0;
    const uint64_t inFile = size > static_cast<uint64_t>(offset) ? size - static_cast<uint64_t>(offset) : 0;
    const uint64_t held = chunk < inFile ? chunk : inFile;
    if (held >= frameBytes) return false;
    *present = static_cast<uint32_t>(held);
    return true;
}

std::string NoWholeFrame(const DvAviInput& input) {
    return input.shownName + " holds no whole DV frame (only " + std::to_string(input.incompleteBytes) + " of " +
           std::to_string(input.frameBytes) + " bytes)";
}

// An AVI file's last frame cut short is left out (lastOffset: where its data
// begin); false when no whole frame is left.
bool LeaveOutCutFrame(int64_t lastOffset, const std::wstring& fullPath, DvAviInput* input, std::string* error) {
    if (input->frameCount == 0) {
        *error = input->shownName + " holds no DV frame";
        return false;
    }
    if (!input->incompleteLastFrame && input->frameCount > 0) {
        input->frameBytes = DvFrameBytes(input->pal);
        input->incompleteLastFrame = LastFrameIsCut(lastOffset, fullPath, input->frameBytes, &input->incompleteBytes);
        if (input->incompleteLastFrame) --input->frameCount;
    }
    if (input->incompleteLastFrame && input->frameCount == 0) {
        *error = NoWholeFrame(*input);
        return false;
    }
    return true;
}

// The frames and stretches of a raw DV stream, as its reader found them.
void TakeRawFrames(const CDvPackReader& reader, DvAviInput* input) {
    input->frameCount = reader.FrameCount();
    input->pal = reader.Pal();
    input->frameBytes = DvFrameBytes(input->pal);
    input->stretches = reader.Stretches();
    input->incompleteBytes = reader.IncompleteTailBytes();
    input->incompleteLastFrame = input->incompleteBytes != 0;
}

// Opens the reader on an input that ffprobe calls a raw DV stream.
bool OpenRawDv(CDvPackReader* reader, DvAviInput* input, std::string* error) {
    if (reader->Open(input->fullPath, input->progress ? &input->progressLabel : nullptr) && reader->IsRaw()) {
        TakeRawFrames(*reader, input);
        return true;
    }
    if (MeasureShortStream(input->fullPath, input)) {
        *error = NoWholeFrame(*input);
    } else {
        *error = "no DV frame of " + input->shownName + " can be found by its header block";
    }
    return false;
}

// "1.4 GB", "20 MB", "512 KB": a size at a glance.
std::string SizeText(uint64_t bytes) {
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    size_t unit = 0;
    uint64_t tenths = bytes * 10;
    while (unit + 1 < sizeof units / sizeof units[0] && bytes >= 1000) {
        tenths = bytes * 10 / 1000;
        bytes /= 1000;
        ++unit;
    }
    if (unit == 0 || bytes >= 10) return std::to_string(bytes) + " " + units[unit];
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

// What the AVI copy of an input takes on the disk: its DV frames with their
// audio, the chunk headers and the index, a twentieth more than the frames.
uint64_t CopyBytes(const DvAviInput& input, uint64_t inputBytes) {
    const uint64_t frames = input.frameCount != 0 ? uint64_t{input.frameCount} * DvFrameBytes(input.pal) : inputBytes;
    return frames + frames / 20 + (1u << 20);
}

// Fails, naming the folder as the children name it, when the folder cannot hold
// the copy.
bool RoomForCopy(CProcessLauncher& launcher, const std::wstring& folder, uint64_t bytes, std::string* error) {
    std::string shownFolder;
    if (!launcher.ChildPath(folder, &shownFolder)) shownFolder = Utf8FromWide(folder);
    if (!IsFolder(folder)) {
        *error = "there is no folder " + shownFolder + " for the temporary AVI copy";
        return false;
    }
    ULARGE_INTEGER available;
    // A folder whose free space cannot be had is left to the copy itself.
    if (!GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, nullptr, nullptr) ||
        available.QuadPart >= bytes) {
        return true;
    }
    *error = "no space left on " + shownFolder + " for the temporary AVI copy: it needs about " + SizeText(bytes) +
             ", and " + SizeText(available.QuadPart) + " are free; --temp DIR puts it elsewhere";
    return false;
}

// Reads a child's output stream to its end (ffmpeg writing a file says nothing
// there) and returns its exit code.
int32_t RunToEnd(CChildProcess& child) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(child.Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    return child.Wait();
}

// Names the input and checks that it is a file, by its exact name.
bool FindInput(CProcessLauncher& launcher, const std::wstring& path, DvAviInput* input, std::string* error) {
    const std::string shown = Utf8FromWide(path);
    input->shownName = shown;
    input->fullPath = FullPathOf(path);
    *error = UnnameableNote(path);
    if (!error->empty()) {
        *error = "cannot read " + shown + ": " + *error;
        return false;
    }
    const PathKind kind = launcher.KindOf(input->fullPath);
    if (kind == PathKind::kMissing) {
        const std::wstring twin = CaseTwinOf(input->fullPath);
        *error = "cannot find " + shown +
                 (twin.empty() ? std::string() : " (there is " + Utf8FromWide(twin) + ", in other letter case)");
        return false;
    }
    if (kind == PathKind::kFolder) {
        *error = shown + " is a folder, not a DV file";
        return false;
    }
    return true;
}

}  // namespace

CWrappedInput::~CWrappedInput() {
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
}

bool CWrappedInput::Make(CProcessLauncher& launcher, const std::wstring& parentFolder, const DvAviInput& input,
                         CDvPackReader* raw, std::string* error) {
    const std::wstring folder = parentFolder + L"\\kronex-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++wrapCount) + L".tmp";
    const bool registered = launcher.RegisterTemporary(folder, TemporaryKind::kFolder);
    if (!registered || !CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD code = GetLastError();
        // Named as the children name it: on Linux its Linux path.
        std::string shownParent;
        if (!launcher.ChildPath(parentFolder, &shownParent)) shownParent = Utf8FromWide(parentFolder);
        *error = "cannot make a temporary folder in " + shownParent + " for the AVI copy" +
                 (registered ? ": " + SystemMessage(code) : std::string());
        return false;
    }
    folder_ = folder;
    const std::wstring file = folder + L"\\" + FileNameOf(input.fullPath);
    std::string fileForChild;
    if (!launcher.RegisterTemporary(file, TemporaryKind::kFile) || !launcher.ChildPath(file, &fileForChild)) {
        *error = "cannot name the temporary AVI copy for ffmpeg";
        return false;
    }
    file_ = file;
    const std::string copyFrom = raw ? std::string(kRawDvFromInput) : input.childPath;
    std::unique_ptr<CChildProcess> copier =
        launcher.Start(WrapArguments(copyFrom, input.media, fileForChild),
                       raw ? ChildStream::kWriteInput : ChildStream::kReadOutput, error);
    if (!copier) return false;
    bool fed = true;
    if (raw) {
        CProgressLine progress(input.frameCount, input.progress, input.progressLabel + "the AVI copy: ");
        uint32_t copied = 0;
        std::string why;
        fed = CutDvFrames(input, *raw, FrameRange(), false, copier->Stream(), "ffmpeg", progress, &copied, &why);
        if (!fed && why == "interrupted") copier->Kill();
    }
    const int32_t code = raw ? copier->Wait() : RunToEnd(*copier);
    if (code != 0 || !fed) {
        *error = "ffmpeg could not copy the DV video into an AVI file (exit code " + std::to_string(code) + ")";
        return false;
    }
    return true;
}

bool OpenDvInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                 CWrappedInput* wrap, DvAviInput* input, std::string* error) {
    if (!FindInput(launcher, path, input, error)) return false;
    const std::string& shown = input->shownName;
    std::string inputForChild;
    if (!launcher.ChildPath(input->fullPath, &inputForChild)) {
        *error = "cannot name " + shown + " for ffmpeg";
        return false;
    }
    if (!ProbeMedia(launcher, inputForChild, shown, &input->media, error)) return false;
    *error = DescribeIfNotDv(input->media, shown);
    if (!error->empty()) return false;
    if (input->media.width <= 0 || input->media.height <= 0 || input->media.rateNumerator == 0) {
        *error = "ffprobe reports no frame size or rate for " + shown;
        return false;
    }
    std::wstring& readerPath = input->readerPath;
    readerPath = input->fullPath;
    input->childPath = inputForChild;
    input->wrapped = !IsAviContainer(input->media);
    // ffmpeg reads a raw DV stream as frames of the first one's size from the
    // first byte on, and fills a cut last frame up with the frame before it: a
    // raw stream goes to it from this process instead, its whole frames one
    // after another, as fast as ffmpeg reads the file itself.
    CDvPackReader raw;
    const bool feedRaw = IsRawDv(input->media);
    if (feedRaw && !OpenRawDv(&raw, input, error)) return false;
    if (input->wrapped) {
        if (!RoomForCopy(launcher, wrapFolder, CopyBytes(*input, FileSizeOf(input->fullPath)), error) ||
            !wrap->Make(launcher, wrapFolder, *input, feedRaw ? &raw : nullptr, error)) {
            *error = shown + ": " + *error;
            return false;
        }
        readerPath = wrap->FilePath();
        if (!launcher.ChildPath(readerPath, &input->childPath)) {
            *error = "cannot name the AVI copy of " + shown + " for ffmpeg";
            return false;
        }
    }
    if (!AnsiFromUtf8(Utf8FromWide(readerPath), &input->ansiPath)) {
        *error = "the plug-in cannot open " + shown + ": its path has characters outside the system code page";
        return false;
    }
    // The plug-in's reader takes a path of up to 259 characters; the copy's
    // path is the output folder's, which the user can choose shorter.
    if (input->ansiPath.size() >= MAX_PATH) {
        *error = input->wrapped ? "the AVI copy of " + shown + " beside the output would have a path longer than "
                                  "the plug-in's 259 characters; write the output into a shorter folder"
                                : "the full path of " + shown + " is longer than the plug-in's 259 characters";
        return false;
    }
    CDvAviReader reader;
    if (!reader.Open(input->ansiPath.c_str()) || reader.dvtype == 0) {
        *error = "the plug-in's DV reader cannot read " + shown + (input->wrapped ? " (as an AVI copy)" : "") +
                 " (reader error " + std::to_string(reader.lasterror) + ")";
        return false;
    }
    input->pal = reader.ispal == 1;
    // The copy of a raw stream holds exactly its whole frames; a count from an
    // AVI file's own header is bounded by what the file can hold.
    input->frameCount = std::min(reader.framecount, FramesThatFit(FileSizeOf(readerPath), input->pal));
    if (input->wrapped && IsRawDv(input->media)) return true;
    const int64_t lastOffset = reader.framecount > 0 ? reader.FrameOffset(reader.framecount - 1) : -1;
    return LeaveOutCutFrame(lastOffset, readerPath, input, error);
}

bool OpenPackInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                   CWrappedInput* wrap, DvAviInput* input, CDvPackReader* reader, std::string* error) {
    if (!FindInput(launcher, path, input, error)) return false;
    if (!reader->Open(input->fullPath, input->progress ? &input->progressLabel : nullptr)) {
        if (!OpenDvInput(launcher, path, wrapFolder, wrap, input, error)) return false;
        if (!reader->Open(input->readerPath)) {
            *error = "the plug-in's DV reader cannot read " + input->shownName;
            return false;
        }
        return true;
    }
    // DV's two systems: 720 x 576 at 25 frames a second, 720 x 480 at 30000/1001.
    input->readerPath = input->fullPath;
    input->frameCount = reader->FrameCount();
    input->pal = reader->Pal();
    input->media.width = 720;
    input->media.height = input->pal ? 576 : 480;
    input->media.rateNumerator = input->pal ? 25 : 30000;
    input->media.rateDenominator = input->pal ? 1 : 1001;
    input->media.formatName = reader->IsRaw() ? "dv" : "avi";
    if (!reader->IsRaw()) {
        return LeaveOutCutFrame(reader->FrameOffset(input->frameCount - 1), input->fullPath, input, error);
    }
    TakeRawFrames(*reader, input);
    return true;
}

bool UseAviCopyForStreamCopies(CProcessLauncher& launcher, const std::wstring& wrapFolder, CWrappedInput* wrap,
                               DvAviInput* input, CDvPackReader* reader, std::string* error) {
    const bool inside = std::any_of(input->stretches.begin(), input->stretches.end(),
                                    [input](const DvStretch& s) { return s.beforeFrame < input->frameCount; });
    if (!reader->IsRaw() || !inside) return true;
    if (!RoomForCopy(launcher, wrapFolder, CopyBytes(*input, reader->FileSize()), error) ||
        !wrap->Make(launcher, wrapFolder, *input, reader, error)) {
        *error = input->shownName + ": " + *error;
        return false;
    }
    if (!reader->Open(wrap->FilePath()) || reader->FrameCount() != input->frameCount) {
        *error = "the plug-in's DV reader cannot read the AVI copy of " + input->shownName;
        return false;
    }
    input->copySource = wrap->FilePath();
    input->media.formatName = "avi";
    return true;
}

std::string IncompleteFrameNote(const DvAviInput& input) {
    return "the last frame of " + input.shownName + " is incomplete (" + std::to_string(input.incompleteBytes) +
           " of " + std::to_string(input.frameBytes) + " bytes)";
}

namespace {

// Warnings beyond these are only counted: a stream of noise has a stretch at
// every few frames.
constexpr size_t kMaxStretchNotes = 10;

std::string StretchNote(const DvAviInput& input, const DvStretch& stretch) {
    const bool atEnd = stretch.beforeFrame == input.frameCount;
    if (atEnd && stretch.cutFrame && stretch.otherSystemFrames == 0 && stretch.bytes < input.frameBytes) {
        return IncompleteFrameNote(input);
    }
    const std::string where = "bytes " + std::to_string(stretch.offset) + " to " +
                              std::to_string(stretch.offset + stretch.bytes - 1) + " of " + input.shownName;
    std::string what;
    if (stretch.otherSystemFrames != 0) {
        what = " hold " + CountOf(stretch.otherSystemFrames, "frame") + " of " + (input.pal ? "525/60" : "625/50") +
               " DV in a " + (input.pal ? "625/50" : "525/60") + " tape";
    } else if (stretch.cutFrame && stretch.bytes < input.frameBytes) {
        what = " hold a frame cut short (" + std::to_string(stretch.bytes) + " of " +
               std::to_string(input.frameBytes) + " bytes)";
    } else {
        what = " (" + std::to_string(stretch.bytes) + " bytes) hold no whole DV frame";
    }
    std::string place;
    if (stretch.beforeFrame == 0) {
        place = ", before frame 0";
    } else if (atEnd) {
        place = ", after the last frame (" + std::to_string(stretch.beforeFrame - 1) + ")";
    } else {
        place = ", between frames " + std::to_string(stretch.beforeFrame - 1) + " and " +
                std::to_string(stretch.beforeFrame);
    }
    return where + what + place;
}

}  // namespace

void ReportStretches(const DvAviInput& input, const std::string& fate) {
    if (input.stretches.empty()) {
        if (input.incompleteLastFrame) ReportWarning(IncompleteFrameNote(input) + fate);
        return;
    }
    for (size_t i = 0; i < input.stretches.size() && i < kMaxStretchNotes; ++i) {
        ReportWarning(StretchNote(input, input.stretches[i]) + fate);
    }
    if (input.stretches.size() > kMaxStretchNotes) {
        ReportWarning(input.shownName + " has " + std::to_string(input.stretches.size() - kMaxStretchNotes) +
                      " more stretches without a whole frame");
    }
}
