// ctest: registry
// Target list, registry detection in both views, and the file table.
#include "installer/InstallTargets.h"

#include <gtest/gtest.h>

#include "installer/KronexSetupApp.h"
#include "tests/installer/support/HostRegistry.h"

namespace {

using TargetDetectionTest = CleanHostKeysTest;

// One row writes `value` under `key` in `view`, then probes target `id`, which may read the other
// view; the last three fields are what the probe must leave in the target.
struct DetectCase {
    const char* what;
    UINT id;
    const wchar_t* key;
    RegistryView view;
    const wchar_t* value;  // null: the key exists without the value
    bool found;
    // Ends in a backslash whenever the target is found and stays empty otherwise, so callers can
    // append a name directly.
    const wchar_t* folder;
    // Empty for the hosts that take no preview image.
    const wchar_t* previewFolder;
};

// The expected preview folder is the plug-ins folder with its last component replaced:
// "C:\Hosts\Elements\Plug-ins" loses "Plug-ins" and gains "Common\EffectPreviews\". With no
// backslash to cut at, "Plugins" leaves nothing in front, giving "\Common\EffectPreviews\". A
// separator is added only where none ends the value, so two trailing backslashes come back
// unchanged.
TEST_F(TargetDetectionTest, PluginsFolderAndPreviewFolderFromTheHostKey) {
    const DetectCase cases[] = {
        {"trailing backslash", 133, kPremiereProKey, RegistryView::k32, L"C:\\Hosts\\Pro\\Plug-ins\\", true,
         L"C:\\Hosts\\Pro\\Plug-ins\\", L""},
        {"no trailing backslash", 133, kPremiereProKey, RegistryView::k32, L"C:\\Hosts\\Pro\\Plug-ins", true,
         L"C:\\Hosts\\Pro\\Plug-ins\\", L""},
        {"two trailing backslashes keep one", 132, kPremiereKey, RegistryView::k32, L"C:\\Hosts\\Old\\\\", true,
         L"C:\\Hosts\\Old\\\\", L""},
        {"Elements with separator", 137, kElementsKey, RegistryView::k32, L"C:\\Hosts\\Elements\\Plug-ins\\", true,
         L"C:\\Hosts\\Elements\\Plug-ins\\", L"C:\\Hosts\\Elements\\Common\\EffectPreviews\\"},
        {"Elements without separator", 135, kElementsKey, RegistryView::k32, L"C:\\Hosts\\Elements\\Plug-ins", true,
         L"C:\\Hosts\\Elements\\Plug-ins\\", L"C:\\Hosts\\Elements\\Common\\EffectPreviews\\"},
        {"Elements value without any backslash", 136, kElementsKey, RegistryView::k32, L"Plugins", true,
         L"Plugins\\", L"\\Common\\EffectPreviews\\"},
        {"64-bit Elements", 138, kElementsKey, RegistryView::k64, L"D:\\E64\\Plug-ins\\", true, L"D:\\E64\\Plug-ins\\",
         L"D:\\E64\\Common\\EffectPreviews\\"},
        {"empty value counts as found", 146, kPremiereProKey, RegistryView::k64, L"", true, L"\\", L""},
        {"value missing", 134, kPremiereProKey, RegistryView::k64, nullptr, false, L"", L""},
        {"key in the other view only", 134, kPremiereProKey, RegistryView::k32, L"C:\\Pro32\\", false, L"", L""},
        {"32-bit target, key in the 64-bit view only", 137, kElementsKey, RegistryView::k64, L"C:\\E\\", false, L"",
         L""},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture, so the keys must go between them: the "empty value" row
        // writes the very value that the next row, with the same key and view, needs to be
        // missing.
        TearDown();
        if (c.value) {
            PutPluginsDir(c.key, c.view, c.value);
        } else {
            CreateHostKey(c.key, c.view);
        }
        // The second argument selects the 64-bit registry view, which only targets 134, 146 and
        // 138 read.
        CAppList target(c.id, c.id == 134 || c.id == 146 || c.id == 138);
        EXPECT_EQ(c.found, target.Detect() != FALSE);
        // Holds for the rows that find nothing too: probed records that detection ran, found
        // records its outcome.
        EXPECT_TRUE(target.m_bProbed);
        EXPECT_EQ(c.found, target.m_bFound != FALSE);
        EXPECT_EQ(c.folder, target.m_strFolder);
        EXPECT_EQ(c.previewFolder, target.m_strPreviewFolder);
    }
}

// Unlike the "value missing" row above, here not even the key exists, for any of the eight
// targets.
TEST_F(TargetDetectionTest, NoKeyMeansNotFound) {
    for (UINT id : {132u, 133u, 134u, 146u, 135u, 136u, 137u, 138u}) {
        CAppList target(id, id == 134 || id == 146 || id == 138);
        EXPECT_FALSE(target.Detect()) << id;
        EXPECT_TRUE(target.m_bProbed) << id;
        // A failed probe must not add the separator; a lone "\" is what a present but empty value
        // gives.
        EXPECT_TRUE(target.m_strFolder.empty()) << id;
    }
}

TEST_F(TargetDetectionTest, ValueSizeLimitIs8192Bytes) {
    // 4,095 characters and the terminator fill the buffer exactly; one more does not fit.
    const std::wstring fits(4095, L'a');
    // In bytes: (4,095 + 1) characters of 2 bytes each make 8,192.
    PutPluginsDir(kPremiereKey, RegistryView::k32, fits);
    std::wstring folder;
    EXPECT_TRUE(ReadPluginsDir(kPremiereKey, folder, FALSE));
    // ReadPluginsDir returns the value as stored; the trailing backslash seen in the table above
    // is added by Detect.
    EXPECT_EQ(fits, folder);

    PutPluginsDir(kPremiereKey, RegistryView::k32, std::wstring(4096, L'b'));
    // A marker text, to show that a failed read leaves the caller's string alone.
    folder = L"unchanged";
    EXPECT_FALSE(ReadPluginsDir(kPremiereKey, folder, FALSE));
    EXPECT_EQ(L"unchanged", folder);
    // The oversized value is still in place, so Detect treats it like a missing one: not found,
    // yet probed.
    CAppList target(132, FALSE);
    EXPECT_FALSE(target.Detect());
    EXPECT_TRUE(target.m_bProbed);
}

TEST_F(TargetDetectionTest, ValueIsReadWhateverItsTypeAndWithoutTerminator) {
    // REG_BINARY holding "C:\X" with no terminating zero, and an odd byte count.
    const std::vector<BYTE> bytes = {'C', 0, ':', 0, '\\', 0, 'X', 0, 'Y'};
    // Nine bytes hold four whole UTF-16 characters, low byte first; the ninth, 'Y', is half a
    // character and must be dropped.
    PutPluginsDirBytes(kPremiereKey, RegistryView::k32, REG_BINARY, bytes);
    std::wstring folder;
    EXPECT_TRUE(ReadPluginsDir(kPremiereKey, folder, FALSE));
    EXPECT_EQ(L"C:\\X", folder);
}

// The order is the list's own, not numeric: 146 stands between 134 and 135.
TEST(TargetListTest, RowsInOrderAndThe64BitHostsOnlyOn64BitWindows) {
    struct ListCase {
        BOOL wow64;
        std::vector<UINT> ids;
    };
    const ListCase cases[] = {
        {FALSE, {132, 133, 135, 136, 137}},
        {TRUE, {132, 133, 134, 146, 135, 136, 137, 138}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.wow64);
        CKronexSetupApp app;
        // Set before BuildTargetList, which picks the rows by it, so the result does not depend on
        // the Windows running the test.
        app.m_bWow64 = c.wow64;
        app.BuildTargetList();
        // Stops here on a wrong count, as the loop indexes `c.ids` by list position.
        ASSERT_EQ(static_cast<int>(c.ids.size()), app.m_appList.GetSize());
        for (int i = 0; i < app.m_appList.GetSize(); ++i) {
            const CAppList* target = app.m_appList[i];
            EXPECT_EQ(c.ids[static_cast<size_t>(i)], target->m_nID);
            EXPECT_EQ(target->m_nID == 134 || target->m_nID == 146 || target->m_nID == 138, target->m_bView64 != FALSE);
            // Building the list does not look for hosts; that waits for Detect.
            EXPECT_FALSE(target->m_bProbed);
            EXPECT_FALSE(target->m_bFound);
        }
        app.FreeTargetList();
        EXPECT_EQ(0, app.m_appList.GetSize());
    }
}

TEST(TargetListTest, DisplayTextsComeFromTheStringTable) {
    CKronexSetupApp app;
    // Gives the full list of eight, so that each name in kTargetNames has a row at the same index.
    app.m_bWow64 = TRUE;
    app.BuildTargetList();
    ASSERT_EQ(8, app.m_appList.GetSize());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kTargetNames[i], app.m_appList[i]->m_strName);
}

TEST(FileTableTest, EntriesAndNamesPerTargetAndLanguage) {
    struct TableCase {
        UINT id;
        bool russian;
        // Payload entry number and the name the file is installed under.
        std::vector<std::pair<DWORD, std::wstring>> files;
        bool preview;
    };
    const std::vector<std::pair<DWORD, std::wstring>> english = {
        {1, L"fl-Kronex.prm"}, {3, L"Kronex.chm"}, {5, L"license.txt"}};
    // Same installed names as in English but from the even entries, so the language changes the
    // contents and not the file names.
    const std::vector<std::pair<DWORD, std::wstring>> russian = {
        {2, L"fl-Kronex.prm"}, {4, L"Kronex.chm"}, {6, L"license.txt"}};
    // These targets receive both languages at once, so the chosen language makes no difference to
    // their rows.
    const std::vector<std::pair<DWORD, std::wstring>> elements32 = {
        {7, L"Kronex.prm"}, {8, L"409.lng"}, {9, L"419.lng"}, {10, L"Kronex409.chm"}, {11, L"Kronex419.chm"}};
    const std::vector<std::pair<DWORD, std::wstring>> host64 = {
        {12, L"Kronex.prm"}, {13, L"409.lng"}, {14, L"419.lng"}, {15, L"Kronex409.chm"}, {16, L"Kronex419.chm"}};
    // Target 146 differs from the other 64-bit hosts in the plug-in alone: entry 18 replaces 12,
    // still installed as Kronex.prm.
    std::vector<std::pair<DWORD, std::wstring>> cs6 = host64;
    cs6[0].first = 18;
    const TableCase cases[] = {
        {132, false, english, false}, {132, true, russian, false},   {133, false, english, false},
        {133, true, russian, false},  {135, false, english, true},   {135, true, russian, true},
        {136, false, elements32, true}, {136, true, elements32, true}, {137, false, elements32, true},
        {137, true, elements32, true}, {138, false, host64, true},   {138, true, host64, true},
        {134, false, host64, false},  {134, true, host64, false},    {146, false, cs6, false},
        {146, true, cs6, false},      {999, false, {}, false},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.russian ? " Russian" : " English"));
        // Null for an unknown id such as 999, which the lines below turn into an empty list and no
        // preview image.
        const InstallTarget* target = FindInstallTarget(c.id);
        // Files is called once for each end of the range, so both calls have to refer to the same
        // storage.
        const std::vector<InstallFile> files =
            target ? std::vector<InstallFile>(target->Files(c.russian).begin(), target->Files(c.russian).end())
                   : std::vector<InstallFile>();
        ASSERT_EQ(c.files.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(c.files[i].first, files[i].entry);
            EXPECT_EQ(c.files[i].second, files[i].name);
        }
        EXPECT_EQ(c.preview, target && target->previewImage);
    }
}

}  // namespace
