// The installation page's steps without its window: folder creation, the
// error boxes and what an interrupted installation leaves on disk.
#include "installer/InstalationPage.h"

#include <gtest/gtest.h>

#include "installer/KronexSetupApp.h"
#include "tests/installer/support/SetupTestFiles.h"
#include "tests/installer/support/ZipBuilder.h"
#include "tests/support/MessageBoxWatcher.h"

namespace {

// The page as the timer leaves it after step 0, with the archive given.
void PrepareSteps(CInstalationPage& page, const std::wstring& kronexFolder, const std::vector<uint8_t>& archive,
                  const std::vector<std::pair<DWORD, std::wstring>>& files) {
    for (const auto& file : files) {
        page.m_entries.Add(file.first);
        page.m_names.Add(file.second);
    }
    page.m_strDestFolder = kronexFolder;
    page.m_pArchive = static_cast<BYTE*>(GlobalAlloc(GPTR, archive.size()));
    CopyMemory(page.m_pArchive, archive.data(), archive.size());
    page.m_cbArchive = static_cast<DWORD>(archive.size());
    page.m_nStep = 1;
}

std::vector<std::wstring> Texts(const std::vector<ShownMessageBox>& boxes) {
    std::vector<std::wstring> texts;
    for (const ShownMessageBox& box : boxes) {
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
    CInstalationPage page;
    PrepareSteps(page, folder.path(), zip.bytes, {{1, L"fl-Kronex.prm"}, {3, L"Kronex.chm"}, {5, L"license.txt"}});
    std::vector<std::wstring> shown;
    {
        MessageBoxWatcher boxes;
        EXPECT_TRUE(page.InstallStep());
        EXPECT_TRUE(page.InstallStep());
        EXPECT_FALSE(page.InstallStep());
        EXPECT_EQ(3, page.m_nStep);
        shown = Texts(boxes.Shown());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Error #32.", L"Error #10."}), shown);
    EXPECT_TRUE(plugin == ReadWholeFile(folder / L"fl-Kronex.prm"));
    EXPECT_TRUE(help == ReadWholeFile(folder / L"Kronex.chm"));
    EXPECT_EQ((std::vector<std::wstring>{L"Kronex.chm", L"fl-Kronex.prm"}), FolderNames(folder.path()));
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
        const BuiltZip zip = BuildZip({ZipEntry{"07", {7}}, ZipEntry{"17", {0x89, 'P', 'N', 'G'}, false}});
        TempFolder folder;
        if (c.previewFolder) CreateDirectoryW((folder / L"Previews").c_str(), nullptr);
        CKronexSetupApp app;
        app.m_appList.Add(new CAppList(137, FALSE));
        CInstalationPage page;
        PrepareSteps(page, folder.path(), zip.bytes, {{7, L"Kronex.prm"}});
        page.m_nTarget = 0;
        page.m_strPreviewPath = folder / L"Previews\\PR.Kronex.png";
        std::vector<std::wstring> shown;
        bool last = false;
        {
            MessageBoxWatcher boxes;
            EXPECT_TRUE(page.InstallStep());
            last = page.InstallStep() != FALSE;
            shown = Texts(boxes.Shown());
        }
        EXPECT_EQ(c.previewFolder, last);
        EXPECT_EQ(c.boxes, shown);
        EXPECT_EQ(c.previewFolder ? 3 : 2, page.m_nStep);
        EXPECT_EQ(c.previewFolder, FileExists(page.m_strPreviewPath));
        EXPECT_TRUE(FileExists(folder / L"Kronex.prm"));
        // Steps past the end do nothing.
        if (c.previewFolder) {
            EXPECT_TRUE(page.InstallStep());
            EXPECT_EQ(3, page.m_nStep);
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
        CInstalationPage page;
        page.m_strDestFolder = c.pluginsFolder;
        std::vector<std::wstring> shown;
        BOOL created = FALSE;
        {
            MessageBoxWatcher boxes;
            created = page.CreateTargetFolder();
            shown = Texts(boxes.Shown());
        }
        EXPECT_EQ(c.created, created != FALSE);
        EXPECT_EQ(c.pluginsFolder + L"Kronex", page.m_strDestFolder);
        if (c.created) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(GetFileAttributesW(page.m_strDestFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        } else {
            EXPECT_EQ(std::vector<std::wstring>{L"Unable to create folder '" + page.m_strDestFolder + L"'."}, shown);
        }
    }
}

TEST(InstallationStepsTest, PayloadIsCopiedFromTheProgramsResource) {
    CInstalationPage page;
    ASSERT_TRUE(page.LoadPayload());
    const std::vector<uint8_t> resource = BuiltPayload();
    ASSERT_EQ(resource.size(), page.m_cbArchive);
    EXPECT_TRUE(std::equal(resource.begin(), resource.end(), page.m_pArchive));
    // A second load replaces the copy.
    ASSERT_TRUE(page.LoadPayload());
    EXPECT_EQ(resource.size(), page.m_cbArchive);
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
