// ctest: registry
// The whole wizard under Wine, driven as a user would from a second thread:
// pages, buttons, language and licence, target detection, installation into
// a host registered under a temporary folder, the failure runs and the
// privilege check.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "installer/KronexSetupApp.h"
#include "installer/SetupPropertySheet.h"
#include "installer/resources/resource.h"
#include "tests/installer/support/HostRegistry.h"
#include "tests/installer/support/SetupTestFiles.h"
#include "tests/installer/support/WizardRun.h"
#include "tests/support/ImportPatch.h"
#include "tools/stamp/output/WholeFile.h"

namespace {

enum Page { kWelcome, kLanguage, kLicense, kTarget, kConfirm, kInstalling, kSuccess, kFailure };

constexpr wchar_t kNotFound[] = L"Adobe Premiere Application not found!";

// A host laid out as Elements installs itself: <root>\Plug-ins and <root>\Common\EffectPreviews.
struct FakeHost {
    explicit FakeHost(bool withPreviewFolder) {
        CreateDirectoryW(plugins.c_str(), nullptr);
        if (withPreviewFolder) {
            CreateDirectoryW((root / L"Common").c_str(), nullptr);
            CreateDirectoryW(previews.c_str(), nullptr);
        }
    }
    TempFolder root;
    std::wstring plugins = root / L"Plug-ins";
    std::wstring previews = root / L"Common\\EffectPreviews";
    std::wstring kronex = plugins + L"\\Kronex";
};

std::vector<uint8_t> PayloadSourceBytes(int entry) {
    for (const PayloadSource& source : BuiltPayloadListing()) {
        if (source.entry == entry) return ReadWholeFile(source.path);
    }
    return {};
}

std::wstring StartOf(const std::wstring& text, size_t length) { return text.substr(0, length); }

// From the welcome page to the target page with the language and licence
// choices a user makes; checks the buttons of each page on the way.
void WalkToTargetPage(WizardDriver& wizard, bool russian, const char* shotPrefix = nullptr) {
    ASSERT_EQ(kWelcome, wizard.CurrentPage());
    EXPECT_EQ(kNext | kCancel, wizard.WaitForButtons(kNext | kCancel));
    if (shotPrefix) wizard.Shot("1-welcome");
    wizard.Press(PSBTN_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(kLanguage));
    EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
    // Wine's default system locale is English (United States).
    EXPECT_TRUE(wizard.IsChecked(IDC_ENGLISH));
    EXPECT_FALSE(wizard.IsChecked(IDC_RUSSIAN));
    if (russian) wizard.Click(IDC_RUSSIAN);
    if (shotPrefix) wizard.Shot("2-language");
    wizard.Press(PSBTN_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(kLicense));
    EXPECT_EQ(kBack | kCancel, wizard.WaitForButtons(kBack | kCancel));
    EXPECT_TRUE(wizard.IsChecked(IDC_DISAGREE));
    wizard.Click(IDC_AGREE);
    EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
    if (shotPrefix) wizard.Shot("3-license");
    wizard.Press(PSBTN_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(kTarget));
}

// Through confirmation and installation to the closing page the run ends on.
void InstallFromTargetPage(WizardDriver& wizard, Page expectedEnd, std::vector<AnsweredBox>* boxes = nullptr,
                           bool shots = false) {
    EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
    if (shots) wizard.Shot("4-target");
    wizard.Press(PSBTN_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(kConfirm));
    // The confirmation page keeps the target page's buttons.
    EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
    if (shots) wizard.Shot("5-confirm");
    wizard.Press(PSBTN_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(kInstalling));
    EXPECT_EQ(kCancel, wizard.WaitForButtons(kCancel));
    if (shots) wizard.Shot("6-installing");
    if (boxes) {
        for (;;) {
            AnsweredBox box = wizard.AnswerMessageBox(expectedEnd == kFailure ? 10000 : 500);
            if (box.text.empty()) break;
            boxes->push_back(box);
        }
    }
    ASSERT_TRUE(wizard.WaitForPage(expectedEnd, 20000));
}

struct ProgressState {
    int high;
    int position;
};

ProgressState InstallationProgress(const WizardDriver& wizard) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(wizard.Sheet(), PSM_INDEXTOHWND, kInstalling, 0));
    HWND bar = GetDlgItem(page, IDC_PROGRESS);
    return {static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)),
            static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0))};
}

// The program's SetTimer calls, counted from 1; the one numbered
// failingTimerCall fails, the others reach the real function.
std::atomic<int> timerCalls{0};
std::atomic<int> failingTimerCall{0};
void* realSetTimer = nullptr;

UINT_PTR WINAPI SetTimerFailingOnce(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    if (++timerCalls == failingTimerCall) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return reinterpret_cast<decltype(&SetTimer)>(realSetTimer)(window, id, elapse, callback);
}

using WizardTest = CleanHostKeysTest;

// Elements registered in the 32-bit view and Premiere Pro in the 64-bit view:
// the last Elements line is preselected, and the run installs its five files
// and the preview image. The README's screenshots come from this run.
TEST_F(WizardTest, InstallsIntoAnElementsHostFromWelcomeToSuccess) {
    FakeHost host(true);
    FakeHost pro(false);
    PutPluginsDir(kElementsKey, RegistryView::k32, host.plugins + L"\\");
    PutPluginsDir(kPremiereProKey, RegistryView::k64, pro.plugins);
    CKronexSetupApp app;
    RunWizard(app, [&](WizardDriver& wizard) {
        WalkToTargetPage(wizard, false, "shots");
        EXPECT_EQ(std::vector<std::wstring>(std::begin(kTargetNames), std::end(kTargetNames)),
                  wizard.ComboLines(IDC_TARGET_COMBO));
        EXPECT_EQ(6, SendMessageW(wizard.Control(IDC_TARGET_COMBO), CB_GETCURSEL, 0, 0));
        EXPECT_EQ(host.plugins + L"\\", wizard.Text(IDC_FOLDER));
        // The Browse button stays hidden and disabled.
        EXPECT_FALSE(IsWindowVisible(wizard.Control(IDC_BROWSE)));
        EXPECT_FALSE(IsWindowEnabled(wizard.Control(IDC_BROWSE)));

        // A host that is not registered: no folder, no Next. The older
        // Elements line shares the key of the preselected one.
        wizard.SelectLine(IDC_TARGET_COMBO, 0);
        EXPECT_EQ(kNotFound, wizard.Text(IDC_FOLDER));
        EXPECT_EQ(kBack | kCancel, wizard.WaitForButtons(kBack | kCancel));
        wizard.SelectLine(IDC_TARGET_COMBO, 3);
        EXPECT_EQ(pro.plugins + L"\\", wizard.Text(IDC_FOLDER));
        EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
        wizard.SelectLine(IDC_TARGET_COMBO, 4);
        EXPECT_EQ(host.plugins + L"\\", wizard.Text(IDC_FOLDER));
        wizard.SelectLine(IDC_TARGET_COMBO, 6);

        // Back from the confirmation page and forward again keeps the choice.
        wizard.Press(PSBTN_NEXT);
        ASSERT_TRUE(wizard.WaitForPage(kConfirm));
        wizard.Press(PSBTN_BACK);
        ASSERT_TRUE(wizard.WaitForPage(kTarget));
        EXPECT_EQ(6, SendMessageW(wizard.Control(IDC_TARGET_COMBO), CB_GETCURSEL, 0, 0));

        InstallFromTargetPage(wizard, kSuccess, nullptr, true);
        EXPECT_EQ(kFinish | kCancel, wizard.WaitForButtons(kFinish | kCancel));
        const ProgressState progress = InstallationProgress(wizard);
        EXPECT_EQ(6, progress.high);
        EXPECT_EQ(6, progress.position);
        wizard.Shot("7-success");
        wizard.Press(PSBTN_FINISH);
    });

    const std::pair<const wchar_t*, int> installed[] = {
        {L"Kronex.prm", 7}, {L"409.lng", 8}, {L"419.lng", 9}, {L"Kronex409.chm", 10}, {L"Kronex419.chm", 11}};
    std::vector<std::wstring> names;
    for (const auto& file : installed) {
        SCOPED_TRACE(file.second);
        names.push_back(file.first);
        const std::vector<uint8_t> expected = PayloadSourceBytes(file.second);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(expected == ReadWholeFile(host.kronex + L"\\" + file.first));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, FolderNames(host.kronex));
    EXPECT_TRUE(PayloadSourceBytes(17) == ReadWholeFile(host.previews + L"\\PR.Kronex.png"));
    EXPECT_TRUE(FolderNames(pro.plugins).empty());
}

// Premiere Pro in Russian: the licence follows the language, the Russian
// plug-in, help and licence are installed, and a read-only plug-in of an
// earlier installation is replaced.
TEST_F(WizardTest, InstallsTheRussianBuildIntoPremierePro) {
    FakeHost host(false);
    PutPluginsDir(kPremiereProKey, RegistryView::k32, host.plugins);
    CreateDirectoryW(host.kronex.c_str(), nullptr);
    const std::wstring oldPlugin = host.kronex + L"\\fl-Kronex.prm";
    ASSERT_TRUE(WriteWholeFile(oldPlugin, {'o', 'l', 'd'}));
    SetFileAttributesW(oldPlugin.c_str(), FILE_ATTRIBUTE_READONLY);

    CKronexSetupApp app;
    RunWizard(app, [&](WizardDriver& wizard) {
        WalkToTargetPage(wizard, false);
        // Back to the language page, on to the licence: it follows the language
        // and keeps the agreement.
        wizard.Press(PSBTN_BACK);
        ASSERT_TRUE(wizard.WaitForPage(kLicense));
        EXPECT_EQ(L"KRONEX END-USER LICENSE AGREEMENT", StartOf(wizard.Text(IDC_LICENSE_TEXT), 33));
        wizard.Press(PSBTN_BACK);
        ASSERT_TRUE(wizard.WaitForPage(kLanguage));
        wizard.Click(IDC_RUSSIAN);
        EXPECT_FALSE(wizard.IsChecked(IDC_ENGLISH));
        wizard.Press(PSBTN_NEXT);
        ASSERT_TRUE(wizard.WaitForPage(kLicense));
        EXPECT_EQ(L"ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ", StartOf(wizard.Text(IDC_LICENSE_TEXT), 23));
        EXPECT_TRUE(wizard.IsChecked(IDC_AGREE));
        EXPECT_EQ(kBack | kNext | kCancel, wizard.WaitForButtons(kBack | kNext | kCancel));
        wizard.Click(IDC_DISAGREE);
        EXPECT_EQ(kBack | kCancel, wizard.WaitForButtons(kBack | kCancel));
        wizard.Click(IDC_AGREE);
        wizard.Press(PSBTN_NEXT);
        ASSERT_TRUE(wizard.WaitForPage(kTarget));
        EXPECT_EQ(1, SendMessageW(wizard.Control(IDC_TARGET_COMBO), CB_GETCURSEL, 0, 0));
        InstallFromTargetPage(wizard, kSuccess);
        // Three files: the bar's range is 0 to 4 and it ends on 3.
        const ProgressState progress = InstallationProgress(wizard);
        EXPECT_EQ(4, progress.high);
        EXPECT_EQ(3, progress.position);
        wizard.Press(PSBTN_FINISH);
    });

    EXPECT_TRUE(PayloadSourceBytes(2) == ReadWholeFile(oldPlugin));
    EXPECT_TRUE(PayloadSourceBytes(4) == ReadWholeFile(host.kronex + L"\\Kronex.chm"));
    EXPECT_TRUE(PayloadSourceBytes(6) == ReadWholeFile(host.kronex + L"\\license.txt"));
    EXPECT_EQ(0u, GetFileAttributesW(oldPlugin.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ((std::vector<std::wstring>{L"Kronex.chm", L"fl-Kronex.prm", L"license.txt"}), FolderNames(host.kronex));
}

// Runs that end on the failure page, with the boxes the user sees and what
// stays on disk.
TEST_F(WizardTest, FailedInstallationsEndOnTheFailurePage) {
    struct FailureCase {
        const char* what;
        bool previewFolder;
        bool pluginsFolder;
        std::vector<std::wstring> boxes;  // filled in below for the folder case
        size_t filesLeft;
    };
    FailureCase cases[] = {
        {"preview folder missing", false, true, {L"Error #33.", L"Error #11."}, 5},
        {"plug-ins folder missing", true, false, {}, 0},
    };
    for (FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        FakeHost host(c.previewFolder);
        if (!c.pluginsFolder) {
            RemoveDirectoryW(host.plugins.c_str());
            c.boxes = {L"Unable to create folder '" + host.kronex + L"'."};
        }
        PutPluginsDir(kElementsKey, RegistryView::k32, host.plugins);
        std::vector<AnsweredBox> boxes;
        CKronexSetupApp app;
        RunWizard(app, [&](WizardDriver& wizard) {
            WalkToTargetPage(wizard, false);
            InstallFromTargetPage(wizard, kFailure, &boxes);
            EXPECT_EQ(kDisabledFinish | kCancel, wizard.WaitForButtons(kDisabledFinish | kCancel));
            if (!c.previewFolder) wizard.Shot("8-failure");
            wizard.Press(PSBTN_CANCEL);
        });
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(L"Setup", boxes[i].caption);
            EXPECT_EQ(c.boxes[i], boxes[i].text);
        }
        EXPECT_EQ(c.filesLeft, FolderNames(host.kronex).size());
        EXPECT_FALSE(FileExists(host.previews + L"\\PR.Kronex.png"));
    }
}

// The installation page cannot run: no target is selected (the target page's
// Next rule prevents that, so the test clears the selection behind the user's
// back), or its timer cannot be started, or restarted after the first step.
// Only Cancel is enabled then; each run ends on the failure page without an
// error box, and never on the success page.
TEST_F(WizardTest, InstallationThatCannotRunEndsOnTheFailurePage) {
    struct CannotRunCase {
        const char* what;
        bool clearSelection;
        int failingTimerCall;  // 0: every call succeeds
        bool kronexFolder;     // the first step creates it
    };
    const CannotRunCase cases[] = {
        {"no target selected", true, 0, false},
        {"timer cannot start", false, 1, false},
        {"timer cannot restart", false, 2, true},
    };
    for (const CannotRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        FakeHost host(false);
        PutPluginsDir(kPremiereProKey, RegistryView::k32, host.plugins);
        // Wine's timers do not fail, so the program's import is turned.
        ImportPatch setTimer("user32.dll", "SetTimer", reinterpret_cast<void*>(&SetTimerFailingOnce));
        ASSERT_NE(nullptr, setTimer.Original());
        realSetTimer = setTimer.Original();
        timerCalls = 0;
        failingTimerCall = c.failingTimerCall;
        CKronexSetupApp app;
        RunWizard(app, [&](WizardDriver& wizard) {
            WalkToTargetPage(wizard, false);
            wizard.Press(PSBTN_NEXT);
            ASSERT_TRUE(wizard.WaitForPage(kConfirm));
            if (c.clearSelection) {
                HWND targetPage = reinterpret_cast<HWND>(SendMessageW(wizard.Sheet(), PSM_INDEXTOHWND, kTarget, 0));
                SendMessageW(GetDlgItem(targetPage, IDC_TARGET_COMBO), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            }
            wizard.Press(PSBTN_NEXT);
            ASSERT_TRUE(wizard.WaitForPage(kFailure)) << c.what << ": page " << wizard.CurrentPage();
            EXPECT_EQ(kDisabledFinish | kCancel, wizard.WaitForButtons(kDisabledFinish | kCancel));
            EXPECT_TRUE(wizard.AnswerMessageBox(500).text.empty());
            wizard.Press(PSBTN_CANCEL);
        });
        EXPECT_EQ(c.kronexFolder, FileExists(host.kronex));
        EXPECT_TRUE(FolderNames(host.kronex).empty());
    }
}

// No host registered: nothing is selected, the folder field says so, and
// Next stays off; Cancel leaves the disk untouched.
TEST_F(WizardTest, WithoutAHostNextStaysDisabledAndCancelChangesNothing) {
    FakeHost host(true);
    CKronexSetupApp app;
    RunWizard(app, [&](WizardDriver& wizard) {
        WalkToTargetPage(wizard, false);
        EXPECT_EQ(-1, SendMessageW(wizard.Control(IDC_TARGET_COMBO), CB_GETCURSEL, 0, 0));
        EXPECT_EQ(kNotFound, wizard.Text(IDC_FOLDER));
        EXPECT_EQ(kBack | kCancel, wizard.WaitForButtons(kBack | kCancel));
        // Every line was probed while looking for one to preselect, and a
        // line is detected once per run: a host registered now stays unseen.
        PutPluginsDir(kPremiereKey, RegistryView::k32, host.plugins);
        wizard.SelectLine(IDC_TARGET_COMBO, 0);
        EXPECT_EQ(kNotFound, wizard.Text(IDC_FOLDER));
        EXPECT_EQ(kBack | kCancel, wizard.WaitForButtons(kBack | kCancel));
        wizard.Press(PSBTN_CANCEL);
    });
    EXPECT_TRUE(FolderNames(host.plugins).empty());
}

// Stand-ins for the membership check: not a member, or no answer at all.
BOOL WINAPI NotAMember(HANDLE, PSID, PBOOL isMember) {
    *isMember = FALSE;
    return TRUE;
}

BOOL WINAPI CheckImpossible(HANDLE, PSID, PBOOL isMember) {
    *isMember = TRUE;
    return FALSE;
}

// Wine runs every program as an administrator, so the program's import of
// the membership check is turned.
TEST(PrivilegeTest, WithoutAdministratorRightsOnlyTheMessageShows) {
    struct PrivilegeCase {
        const char* what;
        BOOL(WINAPI* check)(HANDLE, PSID, PBOOL);
    };
    const PrivilegeCase cases[] = {
        {"not a member", NotAMember},
        {"check impossible", CheckImpossible},
    };
    for (const PrivilegeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ImportPatch membership("advapi32.dll", "CheckTokenMembership", reinterpret_cast<void*>(c.check));
        ASSERT_NE(nullptr, membership.Original());
        std::vector<AnsweredBox> boxes;
        std::atomic<bool> done{false};
        std::atomic<bool> sheetSeen{false};
        std::thread watcher([&] {
            WizardDriver wizard;
            while (!done) {
                AnsweredBox box = wizard.AnswerMessageBox(50);
                if (!box.text.empty()) boxes.push_back(box);
                if (FindWindowW(nullptr, L"Kronex Setup")) sheetSeen = true;
            }
        });
        CKronexSetupApp app;
        app.RunApplication();
        done = true;
        watcher.join();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"WizardTest", boxes[0].caption);
        EXPECT_EQ(L"This application require administrative privilege.\nCheck UAC settings.", boxes[0].text);
        EXPECT_FALSE(sheetSeen);
        EXPECT_EQ(0, app.m_appList.GetSize());
    }
}

TEST(PrivilegeTest, WineRunsTheCallerAsAnAdministrator) {
    BOOL isMember = FALSE;
    EXPECT_TRUE(IsUserAdmin(&isMember));
    EXPECT_TRUE(isMember);
}

}  // namespace
