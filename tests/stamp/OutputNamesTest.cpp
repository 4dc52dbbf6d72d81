/*
 * Checks how output files get their names: a pattern is checked, then filled in from the recording
 * time, and a name that is taken gets a numbered suffix. The suffix functions don't look at the
 * disk themselves but ask a callback, so the tests hand them a set of taken paths. An empty result
 * means that no free name was found.
 */
#include "tools/stamp/output/OutputNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// SYSTEMTIME has the day of the week between month and day. 0xFFFF is no weekday, so the expected
// names hold only if nothing is taken from that field.
const SYSTEMTIME kRecorded{2002, 5, 0xFFFF, 7, 9, 3, 7, 0};

TEST(OutputNamesTest, PatternFieldsFromTheRecording) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"%Y-%m-%d_%H-%M-%S", L"2002-05-07_09-03-07"},
        {L"tape 3 %y%m%d", L"tape 3 020507"},
        {L"100%% %H.%M", L"100% 09.03"},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.pattern));
        std::string error;
        // Each pattern passes the check before it is expanded, the order in which a caller needs
        // the two.
        EXPECT_TRUE(CheckNamePattern(c.pattern, &error)) << error;
        EXPECT_EQ(ExpandNamePattern(c.pattern, kRecorded), c.name);
    }
}

// Only a part of each message is compared, so its wording around that part may change. A lone % at
// the end counts as a field without a name.
TEST(OutputNamesTest, PatternsThatNameNoFile) {
    struct Case {
        const wchar_t* pattern;
        const char* message;
    };
    const Case cases[] = {
        {L"", "empty"},
        {L"%Y-%q", "%q is no field"},
        {L"50%", "% is no field"},
        {L"%Y/%m", "cannot hold the character '/'"},
        {L"a:b", "cannot hold the character ':'"},
        {L"%Y.", "cannot end in a dot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string error;
        EXPECT_FALSE(CheckNamePattern(c.pattern, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The plain name counts as the first, so suffixes start at -2. With a.mkv and a-2.mkv taken, the
// answer is a-3.mkv. The suffix goes before the extension.
TEST(OutputNamesTest, ClashGetsTheFirstFreeSuffix) {
    std::set<std::wstring> taken = {L"c:\\out\\a.mkv", L"c:\\out\\a-2.mkv", L"c:\\out.d\\b"};
    const auto isTaken = [&taken](const std::wstring& path) { return taken.count(path) > 0; };
    EXPECT_EQ(FreeName(L"c:\\out\\new.mkv", isTaken), L"c:\\out\\new.mkv");
    EXPECT_EQ(FreeName(L"c:\\out\\a.mkv", isTaken), L"c:\\out\\a-3.mkv");
    // A dot in the folder's name is no extension.
    EXPECT_EQ(FreeName(L"c:\\out.d\\b", isTaken), L"c:\\out.d\\b-2");
    // With everything taken the search has to stop and give an empty name instead of running on.
    EXPECT_EQ(FreeName(L"c:\\out\\a.mkv", [](const std::wstring&) { return true; }), L"");
}

// A group is numbered from 1 and needs all its numbers free in one unbroken row. The width comes
// from the row's last number: ten names starting at 1 would be -01 to -10, but c-08 is taken, so
// the row starts at -09 and ends at -18. A single-digit row for b skips b-1 and takes -2 and -3.
TEST(OutputNamesTest, ClashGroupGetsARowOfEvenlyWideSuffixes) {
    const std::set<std::wstring> taken = {L"c:\\out\\b-1.dv", L"c:\\out\\c-08.dv", L"c:\\out\\d-9999.dv"};
    const auto isTaken = [&taken](const std::wstring& path) { return taken.count(path) > 0; };
    struct Case {
        const wchar_t* path;
        size_t count;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {L"c:\\out\\a.dv", 3, {L"c:\\out\\a-1.dv", L"c:\\out\\a-2.dv", L"c:\\out\\a-3.dv"}},
        // -10 after -09, not after -1.
        {L"c:\\out\\a.dv", 10, {L"c:\\out\\a-01.dv", L"c:\\out\\a-02.dv", L"c:\\out\\a-03.dv",
                                   L"c:\\out\\a-04.dv", L"c:\\out\\a-05.dv", L"c:\\out\\a-06.dv",
                                   L"c:\\out\\a-07.dv", L"c:\\out\\a-08.dv", L"c:\\out\\a-09.dv",
                                   L"c:\\out\\a-10.dv"}},
        // A taken number moves the whole row past it.
        {L"c:\\out\\b.dv", 2, {L"c:\\out\\b-2.dv", L"c:\\out\\b-3.dv"}},
        {L"c:\\out\\c.dv", 10, {L"c:\\out\\c-09.dv", L"c:\\out\\c-10.dv", L"c:\\out\\c-11.dv",
                                   L"c:\\out\\c-12.dv", L"c:\\out\\c-13.dv", L"c:\\out\\c-14.dv",
                                   L"c:\\out\\c-15.dv", L"c:\\out\\c-16.dv", L"c:\\out\\c-17.dv",
                                   L"c:\\out\\c-18.dv"}},
        {L"c:\\out.d\\e", 2, {L"c:\\out.d\\e-1", L"c:\\out.d\\e-2"}},
        // No row left below the largest suffix.
        {L"c:\\out\\a.dv", 10000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count);
        EXPECT_EQ(FreeNameRow(c.path, c.count, isTaken), c.names);
    }
    // Every number up to the last taken in turn: the walk ends.
    const auto every = [](const std::wstring&) { return true; };
    EXPECT_TRUE(FreeNameRow(L"c:\\out\\a.dv", 2, every).empty());
}

TEST(OutputNamesTest, CreationTimeIsTheClockAsRecorded) {
    // The Z is put after the recorded clock time as it stands: 09:03:07 is not shifted by a time
    // zone.
    EXPECT_EQ(CreationTimeText(kRecorded), "2002-05-07T09:03:07Z");
}

}  // namespace
