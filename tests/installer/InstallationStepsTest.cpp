// The installation page's steps without its window: folder creation, the
// error boxes and what an interrupted installation leaves on disk.
#include "installer/InstalationPage.h"

#include <gtest/gtest.h>

#include "installer/SetupError.h"
#include "tests/installer/support/SetupTestFiles.h"
#include "tests/installer/support/ZipBuilder.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/MessageBoxWatcher.h"

namespace {

// The sheet as the installation page sees it: a chosen target and language.
class ChosenTarget : public CSetupWizard {
public:
    ChosenTarget(UINT nID, const std::wstring& pluginsFolder, const std::wstring& previewFolder = L"")
        : target_(nID, FALSE) {
        target_.m_strFolder = pluginsFolder;
        target_.m_strPreviewFolder = previewFolder;
        target_.m_bProbed = target_.m_bFound = TRUE;
    }

    bool IsRussianChosen() const override { return false; }
    const CAppList* GetChosenTarget() const override { return &target_; }
    const CPropertyPage* GetFinishPage(bool) const override { return nullptr; }

private:
    CAppList target_;
};

// The program's payload resource reads as `archive` while this lives: the
// archive behind the program's resource calls is turned, as Wine's resources
// cannot be swapped.
class PayloadStandIn {
public:
    explicit PayloadStandIn(const std::vector<uint8_t>& archive)
        : lock_("kernel32.dll", "LockResource", reinterpret_cast<void*>(&Lock)),
          size_("kernel32.dll", "SizeofResource", reinterpret_cast<void*>(&Size)) {
        archive_ = &archive;
        EXPECT_NE(nullptr, lock_.Original());
        EXPECT_NE(nullptr, size_.Original());
    }
    ~PayloadStandIn() { archive_ = nullptr; }

private:
    static LPVOID WINAPI Lock(HGLOBAL) { return const_cast<uint8_t*>(archive_->data()); }
    static DWORD WINAPI Size(HMODULE, HRSRC) { return static_cast<DWORD>(archive_->size()); }

    static const std::vector<uint8_t>* archive_;
    ImportPatch lock_;
    ImportPatch size_;
};

const std::vector<uint8_t>* PayloadStandIn::archive_ = nullptr;

using Step = CInstalationPage::StepResult;

// Runs the steps until one does not ask for the next; their results in order.
std::vector<Step> RunSteps(CInstalationPage& page) {
    std::vector<Step> results;
    do {
        results.push_back(page.InstallStep());
    } while (results.back() == CInstalationPage::kStepNext && results.size() < 20);
    return results;
}

std::vector<std::wstring> Texts(const std::vector<AnsweredBox>& boxes) {
    std::vector<std::wstring> texts;
    for (const AnsweredBox& box : boxes) {
        EXPECT_EQ(L"Setup", box.caption);
        texts.push_back(box.text);
    }
    return texts;
}

// An English run for Premiere Pro whose archive lacks entry "05": the third
// file stops the run with error 32, then error 10; the first two stay.
TEST(InstallationStepsTest, MissingEntryStopsTheRunAndKeepsTheFilesBeforeIt) {
    const std::vector<uint8_t> plugin = SampleBytes(40000, 1);
    const std::vector<uint8_t> help = SampleBytes(9000, 2);
    const BuiltZip zip = BuildZip({ZipEntry{"01", plugin}, ZipEntry{"03", help}, ZipEntry{"17", {1, 2}, false}});
    TempFolder folder;
    const ChosenTarget wizard(133, folder.path() + L"\\");
    CInstalationPage page(wizard);
    ASSERT_TRUE(page.PrepareFileList());
    std::vector<Step> steps;
    std::vector<std::wstring> shown;
    {
        PayloadStandIn payload(zip.bytes);
        MessageBoxWatcher boxes;
        steps = RunSteps(page);
        shown = Texts(boxes.Shown());
    }
    // The folder, two files, then the third file fails.
    using P = CInstalationPage;
    EXPECT_EQ((std::vector<Step>{P::kStepNext, P::kStepNext, P::kStepNext, P::kStepFailed}), steps);
    EXPECT_EQ((std::vector<std::wstring>{L"Error #32.", L"Error #10."}), shown);
    const std::wstring kronex = folder / L"Kronex";
    EXPECT_TRUE(plugin == ReadWholeFile(kronex + L"\\fl-Kronex.prm"));
    EXPECT_TRUE(help == ReadWholeFile(kronex + L"\\Kronex.chm"));
    EXPECT_EQ((std::vector<std::wstring>{L"Kronex.chm", L"fl-Kronex.prm"}), FolderNames(kronex));
}

// The preview image of an Elements target comes after the files; when it
// cannot be written the run ends with error 33, then error 11.
TEST(InstallationStepsTest, PreviewImageIsTheLastStep) {
    struct PreviewCase {
        const char* what;
        bool previewFolder;
        std::vector<std::wstring> boxes;
    };
    const PreviewCase cases[] = {
        {"preview folder present", true, {}},
        {"preview folder missing", false, {L"Error #33.", L"Error #11."}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BuiltZip zip = BuildZip({ZipEntry{"07", {7}}, ZipEntry{"08", {8}}, ZipEntry{"09", {9}},
                                       ZipEntry{"10", {10}}, ZipEntry{"11", {11}},
                                       ZipEntry{"17", {0x89, 'P', 'N', 'G'}, false}});
        TempFolder folder;
        if (c.previewFolder) CreateDirectoryW((folder / L"Previews").c_str(), nullptr);
        const ChosenTarget wizard(137, folder.path() + L"\\", folder / L"Previews\\");
        CInstalationPage page(wizard);
        ASSERT_TRUE(page.PrepareFileList());
        std::vector<Step> steps;
        std::vector<std::wstring> shown;
        Step pastTheEnd = CInstalationPage::kStepFailed;
        {
            PayloadStandIn payload(zip.bytes);
            MessageBoxWatcher boxes;
            steps = RunSteps(page);
            // Steps past the end do nothing.
            if (c.previewFolder) pastTheEnd = page.InstallStep();
            shown = Texts(boxes.Shown());
        }
        // The folder and five files, then the image.
        ASSERT_EQ(7u, steps.size());
        EXPECT_EQ(c.previewFolder ? CInstalationPage::kStepDone : CInstalationPage::kStepFailed, steps.back());
        EXPECT_EQ(c.boxes, shown);
        EXPECT_EQ(c.previewFolder, FileExists(folder / L"Previews\\PR.Kronex.png"));
        EXPECT_EQ(5u, FolderNames(folder / L"Kronex").size());
        EXPECT_TRUE(FileExists(folder / L"Kronex\\Kronex.prm"));
        if (c.previewFolder) {
            EXPECT_EQ(CInstalationPage::kStepDone, pastTheEnd);
        }
    }
}

TEST(InstallationStepsTest, KronexFolderIsCreatedOrReused) {
    TempFolder folder;
    struct FolderCase {
        const char* what;
        std::wstring pluginsFolder;  // as detection leaves it, ending in "\"
        bool created;
    };
    const FolderCase cases[] = {
        {"new folder", folder.path() + L"\\", true},
        {"existing folder", folder.path() + L"\\", true},
        {"plug-ins folder missing", folder / L"gone\\", false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChosenTarget wizard(132, c.pluginsFolder);
        CInstalationPage page(wizard);
        ASSERT_TRUE(page.PrepareFileList());
        std::vector<std::wstring> shown;
        BOOL created = FALSE;
        {
            MessageBoxWatcher boxes;
            created = page.CreateTargetFolder();
            shown = Texts(boxes.Shown());
        }
        EXPECT_EQ(c.created, created != FALSE);
        const std::wstring kronex = c.pluginsFolder + L"Kronex";
        if (c.created) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(GetFileAttributesW(kronex.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        } else {
            EXPECT_EQ(std::vector<std::wstring>{L"Unable to create folder '" + kronex + L"'."}, shown);
        }
    }
}

// The copy is the program's whole resource: every entry comes out as the
// build packed it, and a second load replaces the copy.
TEST(InstallationStepsTest, PayloadIsCopiedFromTheProgramsResource) {
    const ChosenTarget wizard(132, L"");
    CInstalationPage page(wizard);
    ASSERT_TRUE(page.LoadPayload());
    ASSERT_TRUE(page.LoadPayload());
    TempFolder folder;
    const std::vector<PayloadSource> sources = BuiltPayloadListing();
    ASSERT_EQ(18u, sources.size());
    for (const PayloadSource& source : sources) {
        SCOPED_TRACE(source.entry);
        const std::wstring path = folder / std::to_wstring(source.entry);
        ASSERT_TRUE(page.ExtractEntry(path, static_cast<DWORD>(source.entry)));
        EXPECT_TRUE(ReadWholeFile(source.path) == ReadWholeFile(path));
    }
}

TEST(InstallationStepsTest, ErrorTextsTakeTheirArgumentAsPlainText) {
    std::vector<std::wstring> shown;
    {
        MessageBoxWatcher boxes;
        ShowSetupError(139, L"C:\\100%s\\%d\\Kronex");
        ShowSetupError(141);
        ShowSetupError(9999, L"ignored");
        shown = Texts(boxes.Shown());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Unable to create folder 'C:\\100%s\\%d\\Kronex'.", L"Memory error.", L""}),
              shown);
}

}  // namespace
