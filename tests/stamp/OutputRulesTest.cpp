/*
 * Checks which paths COutputRules lets a run write to, using real files, because the rules depend
 * on what is on the disk. An input is registered first, and each path is then checked against it
 * and against existing files and folders. A file that merely exists is free once overwriting is
 * asked for, while a refusal stands even then. Messages name the path as the user typed it, which
 * is why the full path and the shown one are passed separately.
 */
#include "tools/stamp/output/OutputRules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFile.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"
#include "tools/stamp/ffmpeg/Win32Launcher.h"

namespace {

std::wstring Full(const char* path) { return FullPathOf(WideFromUtf8(path)); }

TEST(OutputRulesTest, NeverAnInputAndAnExistingFileOnlyWhenAsked) {
    TempFile input(".dv");
    TempFile existing(".mkv");
    TempFile link(".dv");
    // Nothing is written under this name, since a new file has to be free without -y. The link's
    // name has to be unused too: CreateHardLinkA fails when its target name exists.
    TempFile fresh(".mkv");
    ASSERT_TRUE(WriteFileBytes(input.path(), {1, 2, 3}));
    ASSERT_TRUE(WriteFileBytes(existing.path(), {4}));
    // A hard link is a second directory entry for the same file. Comparing paths can't reveal
    // that, so this case needs the files themselves to be compared.
    ASSERT_TRUE(CreateHardLinkA(link.path(), input.path(), nullptr));
    std::wstring otherCase = Full(input.path());
    // Changes the letters in place. Windows file names don't normally depend on case, so the path
    // still leads to the input.
    CharUpperBuffW(&otherCase[0], static_cast<DWORD>(otherCase.size()));
    const std::wstring folder = FolderOf(Full(input.path()));

    struct Case {
        const char* what;
        std::wstring path;
        const char* shown;
        bool overwrite;
        OutputCheck check;
        const char* message;
    };
    // The cases for the input and the folder have overwrite set, which shows that -y doesn't lift
    // those refusals.
    const Case cases[] = {
        {"a new file", Full(fresh.path()), "new.mkv", false, OutputCheck::kFree, ""},
        {"a file that exists", Full(existing.path()), "old.mkv", false, OutputCheck::kExists,
         "old.mkv exists; -y to replace"},
        {"a file that exists, with -y", Full(existing.path()), "old.mkv", true, OutputCheck::kFree, ""},
        {"the input", Full(input.path()), "tape.dv", true, OutputCheck::kRefused,
         "cannot write tape.dv: it is an input of this run"},
        {"the input in other letters", otherCase, "TAPE.DV", true, OutputCheck::kRefused,
         "cannot write TAPE.DV: it is an input of this run"},
        {"another name of the input", Full(link.path()), "link.dv", true, OutputCheck::kRefused,
         "cannot write link.dv: it is an input of this run"},
        {"a folder", folder, "tmp", true, OutputCheck::kRefused, "cannot write tmp: it is a folder"},
        // Named as typed, not by the full path.
        {"in a folder that is missing", folder + L"\\no-such\\out.mkv", "no-such/out.mkv", false,
         OutputCheck::kRefused, "cannot write no-such/out.mkv: the folder no-such does not exist"},
        {"in a folder that is a file", Full(existing.path()) + L"\\out.mkv", "old.mkv/out.mkv", false,
         OutputCheck::kRefused, "cannot write old.mkv/out.mkv: old.mkv is a file, not a folder"},
        {"a name Windows cannot hold", folder + L"\\star*.mkv", "star*.mkv", false, OutputCheck::kRefused,
         "cannot write star*.mkv: its name has the character '*', which no Windows program can name (the "
         "plug-in reads and writes on the Windows side)"},
    };
    CWin32Launcher launcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set of rules for each case keeps the overwrite choice and anything a check may
        // remember from reaching the next one. The input has to be added before Check.
        COutputRules rules(c.overwrite, launcher);
        rules.AddInput(WideFromUtf8(input.path()));
        std::string why;
        EXPECT_EQ(rules.Check(c.path, c.shown, &why), c.check);
        // A free path must leave the reason empty.
        EXPECT_EQ(why, c.message);
    }
}

}  // namespace
