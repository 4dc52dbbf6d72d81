// SetupCheck: runs KronexSetup.exe as a user would, from the welcome page to
// the success page, into a fake Elements host registered under a work folder,
// and prints one line per observation: pages, buttons, texts, and whether each
// installed file has the bytes and the time of the file the build packed (the
// listing the payload step writes). The 32-bit installer under emulated 32-bit
// Wine and the 64-bit build under Wine give the same lines.
//
//   SetupCheck <KronexSetup.exe> <payload listing> <work folder> [patience factor]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/resources/resource.h"
#include "tools/setupcheck/PayloadListing.h"
#include "tools/wizarddriver/WizardDriver.h"

namespace {

constexpr wchar_t kElementsKey[] = L"Software\\Adobe\\Premiere Elements\\CurrentVersion";

void Print(const std::wstring& line) {
    // With -1 the length includes the terminating zero, so the second call fits text exactly and
    // printf stops at that zero.
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &text[0], size, nullptr, nullptr);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

bool RegisterHost(const std::wstring& plugins) {
    HKEY key = nullptr;
    // KEY_WOW64_32KEY picks the 32-bit registry view whatever the bitness of this program;
    // UnregisterHost must name the same view.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kElementsKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size is in bytes with the terminating zero: a path of 13 characters gives (13 + 1) * 2 =
    // 28.
    const LSTATUS status = RegSetValueExW(key, L"Plug-InsDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(plugins.c_str()),
                                          static_cast<DWORD>((plugins.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void UnregisterHost() {
    // The inner key goes first, because a key that has subkeys is not deleted; for the same reason
    // the outer key stays when it holds others.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kElementsKey, KEY_WOW64_32KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Adobe\\Premiere Elements", KEY_WOW64_32KEY, 0);
}

// True when the installed file has its source's bytes and stored time.
bool PrintFile(const std::wstring& root, const std::wstring& relative, const PayloadSource& source) {
    const std::wstring path = root + L"\\" + relative;
    const std::vector<BYTE> installed = ReadWholeFile(path);
    const std::vector<BYTE> expected = ReadWholeFile(source.path);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    FILETIME stored = {};
    // The stamp holds the DOS date in its high word and the time in its low word. No time-zone
    // shift is applied, so the installed file must carry exactly the converted value.
    DosDateTimeToFileTime(HIWORD(source.dosDateTime), LOWORD(source.dosDateTime), &stored);
    const bool exists = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE;
    const bool sameTime = exists && CompareFileTime(&stored, &data.ftLastWriteTime) == 0;
    // An unreadable source reads as empty, so an empty expectation counts as a failure and cannot
    // match an empty installed file.
    const bool sameBytes = exists && !expected.empty() && installed == expected;
    Print(L"file " + relative + (!exists ? L": missing"
                                         : std::wstring(L": bytes of its source ") + (sameBytes ? L"yes" : L"NO") +
                                               L", stored time " + (sameTime ? L"yes" : L"NO")));
    return sameBytes && sameTime;
}

void PrintPage(WizardDriver& wizard, const wchar_t* name) {
    wchar_t line[96];
    std::swprintf(line, 96, L"page %d %ls: buttons %d", wizard.CurrentPage(), name,
                  wizard.WaitForButtons(wizard.Buttons()));
    Print(line);
}

// Walks the pages in order and gives up at the first one that does not appear. The wizard runs in
// another process, so a page is awaited before it is read or pressed. True means that Finish was
// pressed.
bool Drive(WizardDriver& wizard, const std::wstring& plugins) {
    if (!wizard.WaitForSheet()) return false;
    PrintPage(wizard, L"welcome");
    wizard.Press(PSBTN_NEXT);
    if (!wizard.WaitForPage(1)) return false;
    wizard.WaitForButtons(1 | 2 | 16);
    PrintPage(wizard, L"language");
    Print(std::wstring(L"English checked: ") + (wizard.IsChecked(IDC_ENGLISH) ? L"yes" : L"no"));
    wizard.Press(PSBTN_NEXT);
    if (!wizard.WaitForPage(2)) return false;
    // The mask is 1 | 16 = 17 until the licence is agreed to; the click adds 2, and Next is
    // pressed only after that mask of 19 was awaited.
    wizard.WaitForButtons(1 | 16);
    PrintPage(wizard, L"licence");
    Print(L"licence: " + wizard.Text(IDC_LICENSE_TEXT).substr(0, 33));
    wizard.Click(IDC_AGREE);
    wizard.WaitForButtons(1 | 2 | 16);
    PrintPage(wizard, L"licence agreed");
    wizard.Press(PSBTN_NEXT);
    if (!wizard.WaitForPage(3)) return false;
    wizard.WaitForButtons(1 | 2 | 16);
    PrintPage(wizard, L"target");
    const int selected = static_cast<int>(SendMessageW(wizard.Control(IDC_TARGET_COMBO), CB_GETCURSEL, 0, 0));
    const std::vector<std::wstring> lines = wizard.ComboLines(IDC_TARGET_COMBO);
    Print(L"target: " + (selected >= 0 && selected < static_cast<int>(lines.size()) ? lines[selected] : L"none"));
    const std::wstring folder = wizard.Text(IDC_FOLDER);
    Print(std::wstring(L"folder is the host's plug-ins folder: ") + (folder == plugins + L"\\" ? L"yes" : L"no"));
    wizard.Press(PSBTN_NEXT);
    if (!wizard.WaitForPage(4)) return false;
    PrintPage(wizard, L"confirmation");
    wizard.Press(PSBTN_NEXT);
    if (!wizard.WaitForPage(5)) return false;
    // Page 5 is left without a press here: the wizard goes on by itself, with a longer wait. When
    // page 6 does not come, a message box may hold the reason, so its text is printed before
    // giving up.
    if (!wizard.WaitForPage(6, 60000)) {
        const AnsweredBox box = wizard.AnswerMessageBox(1000);
        if (!box.text.empty()) Print(L"message: " + box.text);
        return false;
    }
    wizard.WaitForButtons(4 | 16);
    PrintPage(wizard, L"success");
    wizard.Press(PSBTN_FINISH);
    return true;
}

}  // namespace

// Exits with 2 for missing arguments, 1 for any failure and 0 only when the success page was
// reached and all files match.
int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: SetupCheck <KronexSetup.exe> <payload listing> <work folder> [patience factor]\n");
        return 2;
    }
    const std::wstring setup = argv[1];
    const std::vector<PayloadSource> sources = ReadPayloadListing(argv[2]);
    const std::wstring root = argv[3];
    const std::wstring plugins = root + L"\\Plug-ins";
    // CreateDirectoryW makes one level at a time, so parents come first, and the parent of the
    // work folder must exist. Plug-ins\Kronex is not made here: the installer has to.
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(plugins.c_str(), nullptr);
    CreateDirectoryW((root + L"\\Common").c_str(), nullptr);
    CreateDirectoryW((root + L"\\Common\\EffectPreviews").c_str(), nullptr);
    // The Elements 10 and 11 (32-bit) row of the file table.
    const std::pair<const wchar_t*, int> files[] = {
        {L"Plug-ins\\Kronex\\Kronex.prm", 7},          {L"Plug-ins\\Kronex\\409.lng", 8},
        {L"Plug-ins\\Kronex\\419.lng", 9},             {L"Plug-ins\\Kronex\\Kronex409.chm", 10},
        {L"Plug-ins\\Kronex\\Kronex419.chm", 11},      {L"Common\\EffectPreviews\\PR.Kronex.png", 17},
    };
    // Files of an earlier run must not pass for this run's.
    for (const auto& file : files) DeleteFileW((root + L"\\" + file.first).c_str());
    if (!RegisterHost(plugins)) {
        Print(L"cannot register the fake host");
        return 1;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring command = L"\"" + setup + L"\"";
    // CreateProcessW may write to its command line, so it gets the string's own buffer; the quotes
    // keep a path with spaces in one piece.
    if (!CreateProcessW(setup.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Print(L"cannot start " + setup);
        UnregisterHost();
        return 1;
    }
    WizardDriver wizard(process.dwProcessId);
    if (argc > 4) wizard.SetPatience(static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
    const bool finished = Drive(wizard, plugins);
    // After a broken-off run the sheet must be closed, or the installer would stay open and the
    // wait below would last its full 600000 ms, ten minutes.
    if (!finished) wizard.CloseSheet();
    WaitForSingleObject(process.hProcess, 600000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    UnregisterHost();

    Print(std::wstring(L"reached the success page: ") + (finished ? L"yes" : L"no"));
    bool allInstalled = finished;
    for (const auto& file : files) {
        const auto source = std::find_if(sources.begin(), sources.end(),
                                         [&](const PayloadSource& s) { return s.entry == file.second; });
        if (source == sources.end()) {
            Print(std::wstring(L"entry of ") + file.first + L" not in the listing");
            allInstalled = false;
            continue;
        }
        // PrintFile stands first so that it runs for each file; with allInstalled in front, the
        // first failure would silence the rest.
        allInstalled = PrintFile(root, file.first, *source) && allInstalled;
    }
    return allInstalled ? 0 : 1;
}
