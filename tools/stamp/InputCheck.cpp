#include "tools/stamp/InputCheck.h"

#include <windows.h>

#include <atomic>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/TempOutput.h"
#include "tools/stamp/TextConvert.h"

namespace {

std::atomic<unsigned> wrapCount{0};

// The file's size and up to `count` bytes from `position` (got: how many);
// false when the file cannot be read.
bool PeekFile(const std::wstring& fullPath, uint64_t position, uint8_t* buffer, DWORD count, uint64_t* size,
              DWORD* got) {
    HANDLE file = CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position);
    *got = 0;
    const bool ok = GetFileSizeEx(file, &length) && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                    ReadFile(file, buffer, count, got, nullptr);
    CloseHandle(file);
    *size = static_cast<uint64_t>(length.QuadPart);
    return ok;
}

// A raw DV stream is a row of whole frames, the first one's header block telling
// their size; what follows the last whole frame is a frame cut short.
bool MeasureRawDv(const std::wstring& fullPath, DvAviInput* input, uint64_t* wholeFrames) {
    uint8_t header[4];
    uint64_t size = 0;
    DWORD got = 0;
    if (!PeekFile(fullPath, 0, header, sizeof header, &size, &got) || got != sizeof header) return false;
    input->frameBytes = DvFrameBytes((header[3] & 0x80) != 0);  // the header block's 625/50 flag
    *wholeFrames = size / input->frameBytes;
    input->incompleteBytes = static_cast<uint32_t>(size % input->frameBytes);
    input->incompleteLastFrame = input->incompleteBytes != 0;
    return true;
}

// Whether the AVI file holds less than a frame for its last frame (whose data
// begin at offset), and how much (present): the chunk may declare less (a copy
// of a cut stream) or run past the end of the file (a cut file). A frame the
// index gives no place is not judged.
bool LastFrameIsCut(int64_t offset, const std::wstring& fullPath, uint32_t frameBytes, uint32_t* present) {
    uint8_t declared[4];
    uint64_t size = 0;
    DWORD got = 0;
    if (offset < 4 || !PeekFile(fullPath, static_cast<uint64_t>(offset) - 4, declared, sizeof declared, &size, &got)) {
        return false;
    }
    const uint64_t chunk =
        got == sizeof declared
            ? declared[0] | declared[1] << 8 | declared[2] << 16 | static_cast<uint64_t>(declared[3]) << 24
            : 0;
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

std::wstring FullPathOf(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

std::string UnnameableNote(const std::wstring& path) {
    const size_t at = path.find_first_of(L"\"*?<>|");
    if (at == std::wstring::npos) return std::string();
    return "its name has the character '" + std::string(1, static_cast<char>(path[at])) +
           "', which no Windows program can name (the plug-in reads and writes on the Windows side)";
}

std::wstring CaseTwinOf(const std::wstring& fullPath) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(fullPath.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::wstring();
    FindClose(search);
    const std::wstring name = found.cFileName;
    return name == FileNameOf(fullPath) ? std::wstring() : name;
}

std::wstring FolderOf(const std::wstring& fullPath) {
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : fullPath.substr(0, separator);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring ExtensionOf(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

CWrappedInput::~CWrappedInput() {
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
}

bool CWrappedInput::Make(CProcessLauncher& launcher, const std::wstring& parentFolder, const std::wstring& fileName,
                         const std::string& inputForChild, const MediaInfo& media, uint32_t frames,
                         std::string* error) {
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
    const std::wstring file = folder + L"\\" + fileName;
    std::string fileForChild;
    if (!launcher.RegisterTemporary(file, TemporaryKind::kFile) || !launcher.ChildPath(file, &fileForChild)) {
        *error = "cannot name the temporary AVI copy for ffmpeg";
        return false;
    }
    file_ = file;
    std::unique_ptr<CChildProcess> copier =
        launcher.Start(WrapArguments(inputForChild, media, frames, fileForChild), ChildStream::kReadOutput, error);
    if (!copier) return false;
    const int32_t code = RunToEnd(*copier);
    if (code != 0) {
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
    // ffmpeg's copy of a raw DV stream fills a cut last frame up with the frame
    // before it, so only the whole frames are copied.
    uint32_t framesToCopy = 0;
    uint64_t wholeFrames = 0;
    if (IsRawDv(input->media) && MeasureRawDv(input->fullPath, input, &wholeFrames) && input->incompleteLastFrame) {
        if (wholeFrames == 0) {
            *error = NoWholeFrame(*input);
            return false;
        }
        framesToCopy = wholeFrames < UINT32_MAX ? static_cast<uint32_t>(wholeFrames) : 0;
    }
    if (input->wrapped) {
        if (!wrap->Make(launcher, wrapFolder, FileNameOf(input->fullPath), inputForChild, input->media, framesToCopy,
                        error)) {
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
    input->frameCount = reader.framecount;
    input->pal = reader.ispal == 1;
    const int64_t lastOffset = reader.framecount > 0 ? reader.FrameOffset(reader.framecount - 1) : -1;
    return LeaveOutCutFrame(lastOffset, readerPath, input, error);
}

bool OpenPackInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                   CWrappedInput* wrap, DvAviInput* input, CDvPackReader* reader, std::string* error) {
    if (!FindInput(launcher, path, input, error)) return false;
    if (!reader->Open(input->fullPath)) {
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
    // A raw stream's bytes after its last whole frame are a frame cut short.
    input->frameBytes = DvFrameBytes(input->pal);
    input->incompleteBytes = reader->IncompleteTailBytes();
    input->incompleteLastFrame = input->incompleteBytes != 0;
    return true;
}

std::string IncompleteFrameNote(const DvAviInput& input) {
    return "the last frame of " + input.shownName + " is incomplete (" + std::to_string(input.incompleteBytes) +
           " of " + std::to_string(input.frameBytes) + " bytes)";
}
