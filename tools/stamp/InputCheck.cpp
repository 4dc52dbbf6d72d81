#include "tools/stamp/InputCheck.h"

#include <windows.h>

#include <atomic>

#include "plugin/dv/DvAviReader.h"
#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/TextConvert.h"

namespace {

std::atomic<unsigned> wrapCount{0};

// Reads a child's output stream to its end (ffmpeg writing a file says nothing
// there) and returns its exit code.
int32_t RunToEnd(CChildProcess& child) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(child.Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    return child.Wait();
}

// Names the input and checks that it is a file.
bool FindInput(const std::wstring& path, DvAviInput* input, std::string* error) {
    const std::string shown = Utf8FromWide(path);
    input->shownName = shown;
    input->fullPath = FullPathOf(path);
    const DWORD attributes = GetFileAttributesW(input->fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = "cannot find " + shown;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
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

std::wstring FolderOf(const std::wstring& fullPath) {
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : fullPath.substr(0, separator);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

CWrappedInput::~CWrappedInput() {
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
}

bool CWrappedInput::Make(CProcessLauncher& launcher, const std::wstring& parentFolder, const std::wstring& fileName,
                         const std::string& inputForChild, const MediaInfo& media, std::string* error) {
    const std::wstring folder = parentFolder + L"\\kronex-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++wrapCount) + L".tmp";
    if (!launcher.RegisterTemporary(folder, TemporaryKind::kFolder) || !CreateDirectoryW(folder.c_str(), nullptr)) {
        *error = "cannot make a temporary folder in " + Utf8FromWide(parentFolder) + " for the AVI copy";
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
        launcher.Start(WrapArguments(inputForChild, media, fileForChild), ChildStream::kReadOutput, error);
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
    if (!FindInput(path, input, error)) return false;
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
    if (input->wrapped) {
        if (!wrap->Make(launcher, wrapFolder, FileNameOf(input->fullPath), inputForChild, input->media, error)) {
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
    CDvAviReader reader;
    if (!reader.Open(input->ansiPath.c_str()) || reader.dvtype == 0) {
        *error = "the plug-in's DV reader cannot read " + shown + (input->wrapped ? " (as an AVI copy)" : "") +
                 " (reader error " + std::to_string(reader.lasterror) + ")";
        return false;
    }
    input->frameCount = reader.framecount;
    input->pal = reader.ispal == 1;
    return true;
}

bool OpenPackInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                   CWrappedInput* wrap, DvAviInput* input, CDvPackReader* reader, std::string* error) {
    if (!FindInput(path, input, error)) return false;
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
    return true;
}
