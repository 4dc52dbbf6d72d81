#include "installer/SetupError.h"

#include "installer/framework/WinApp.h"
#include "installer/resources/resource.h"

namespace {

// The string with its single "%s" replaced by the argument; the argument is
// inserted as it is, never read as a format.
std::wstring FormatWithArgument(const std::wstring& text, const wchar_t* argument) {
    const size_t marker = text.find(L"%s");
    if (marker == std::wstring::npos) return text;
    return text.substr(0, marker) + argument + text.substr(marker + 2);
}

}  // namespace

void ShowSetupError(UINT id, const wchar_t* argument) {
    const std::wstring text = LoadResourceString(id);
    const std::wstring message = argument ? FormatWithArgument(text, argument) : text;
    MessageBoxW(nullptr, message.c_str(), LoadResourceString(IDS_ERROR_CAPTION).c_str(), MB_ICONERROR | MB_OK);
}

void ReportSetupError(SetupError error, const std::wstring& folder) {
    switch (error) {
    case kSetupOk:
        return;
    case kCreateFolderFailed:
        ShowSetupError(IDS_CREATE_FOLDER_ERROR, folder.c_str());
        return;
    case kOutOfMemory:
        ShowSetupError(IDS_MEMORY_ERROR);
        return;
    default:
        ShowSetupError(IDS_ERROR_NUMBER, std::to_wstring(static_cast<int>(error)).c_str());
        return;
    }
}
