// Why an installation stopped, and the one error box that tells the user.
#pragma once

#include <windows.h>

#include <string>

// The numbered errors are shown as "Error #<number>." (string 140), with the
// enumerator's value as the number.
enum SetupError : int {
    kSetupOk = 0,
    kCreateFolderFailed = 1,  // string 139, with the folder's path
    kOutOfMemory = 2,         // string 141
    kFileFailed = 10,         // after the cause, when a file of the table was not installed
    kPreviewFailed = 11,      // after the cause, when the preview image was not installed
    kPayloadNotFound = 20,
    kPayloadNotLoaded = 21,
    kPayloadNotLocked = 22,
    kNoArchive = 30,
    kArchiveUnreadable = 31,
    kEntryMissing = 32,
    kWriteFailed = 33,
};

// One error box captioned "Setup", without owner: string `id` of the string
// table, formatted with `argument` as its "%s" when one is given.
void ShowSetupError(UINT id, const wchar_t* argument = nullptr);

// The box for `error`; `folder` is the path a folder error names.
void ReportSetupError(SetupError error, const std::wstring& folder = std::wstring());
