#include "tools/stamp/util/SystemMessage.h"

#include <windows.h>

#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Below this much free space a failed write found the disk full: a writer that
// meets a full disk has filled it to the last block.
constexpr ULONGLONG kNearlyFullBytes = 1u << 20;

std::string ShownFolderOf(const std::string& shownName) {
    const std::string folder = Utf8FromWide(FolderOf(WideFromUtf8(shownName)));
    return folder == "." ? "the current folder" : "the folder " + folder;
}

}  // namespace

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return Utf8FromWide(message);
}

std::string WriteFailure(const std::string& shownName, unsigned long code) {
    const std::string head = "cannot write " + shownName + ": ";
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return head + "no space left on the device";
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return head + "no permission to write in " + ShownFolderOf(shownName);
        default: return head + SystemMessage(code);
    }
}

std::string ChildWriteFailure(const std::wstring& fullPath, const std::string& shownName,
                              const std::string& otherwise) {
    ULARGE_INTEGER available;
    const bool full = GetDiskFreeSpaceExW(FolderOf(fullPath).c_str(), &available, nullptr, nullptr) &&
                      available.QuadPart < kNearlyFullBytes;
    return full ? WriteFailure(shownName, ERROR_DISK_FULL) : otherwise;
}
