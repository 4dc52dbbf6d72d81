// ctest: registry
// The content page in date-and-time mode, driven inside the real settings dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/resources/resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/SampleClips.h"
#include "tests/support/SettingsDialogFixture.h"

namespace {

using DateTimePageTest = SettingsDialogTest;

void SetYears(FilterSettings& block, int16_t years) {
    std::memcpy(&block.dateadjust[2], &years, sizeof(years));
}

TEST_F(DateTimePageTest, ControlsShowTheBlock) {
    StartHost(kMissingClip);
    FilterSettings* block = host.Settings();
    std::strcpy(block->title, "Day\\n");
    SetYears(*block, -12);
    block->dateadjust[1] = 3;
    block->dateadjust[0] = -56;
    block->timeadjust[2] = 23;
    block->timeadjust[1] = -1;
    block->timeadjust[0] = 59;
    block->timeformat = 0;
    block->dateformat = 1;
    const FilterSettings before = Block();

    OpenDialog([](HWND dialog) {
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TITLE)), "Day\\n");
        const struct {
            int id;
            const char* text;
        } adjustments[] = {{IDC_ADJUST_YEARS, "-12"}, {IDC_ADJUST_MONTHS, "3"},   {IDC_ADJUST_DAYS, "-56"},
                           {IDC_ADJUST_HOURS, "23"},  {IDC_ADJUST_MINUTES, "-1"}, {IDC_ADJUST_SECONDS, "59"}};
        for (const auto& a : adjustments) {
            SCOPED_TRACE(a.id);
            EXPECT_EQ(TextOf(PageItem(dialog, a.id)), a.text);
        }
        // The lists at their minimum: the empty entry and the built-in picture
        // applied to the sample time of a clip without a readable recording.
        HWND time = PageItem(dialog, IDC_TIME_FORMAT);
        HWND date = PageItem(dialog, IDC_DATE_FORMAT);
        ASSERT_EQ(SendMessageA(time, CB_GETCOUNT, 0, 0), 2);
        ASSERT_EQ(SendMessageA(date, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(ItemText(time, 0), "<empty>");
        EXPECT_EQ(ItemText(time, 1), "09:03:07");
        EXPECT_EQ(ItemText(date, 1), "07.05.02");
        EXPECT_EQ(SendMessageA(time, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessageA(date, CB_GETCURSEL, 0, 0), 1);
        SaveShot(dialog, "date-time-page");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(Differences(before, Block()), "");
}

// Each typed text lands, parsed and cut to its field's width, in its own bytes.
TEST_F(DateTimePageTest, TypedFieldsLandInTheirBytes) {
    StartHost(kMissingClip);
    host.Settings()->timeadjust[2] = 5;
    host.Settings()->timeadjust[0] = 9;
    const FilterSettings before = Block();
    const struct {
        int id;
        const char* typed;
    } typing[] = {
        {IDC_TITLE, "At %f\\n and a long tail beyond 31"},
        {IDC_ADJUST_YEARS, "-1"},       // FF FF
        {IDC_ADJUST_MONTHS, "200"},     // low byte: -56
        {IDC_ADJUST_DAYS, " +7days"},   // blanks, sign, digits up to the first letter
        {IDC_ADJUST_HOURS, "-"},        // a lone sign is 0
        {IDC_ADJUST_MINUTES, "-1000"},  // only "-10" is read
        {IDC_ADJUST_SECONDS, "x5"},     // no leading digits: 0
    };
    OpenDialog([&](HWND dialog) {
        for (const auto& t : typing) TypeText(PageItem(dialog, t.id), t.typed);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    std::memcpy(expected.title, "At %f\\n and a long tail beyond ", 31);
    expected.title[31] = '\0';
    SetYears(expected, -1);
    expected.dateadjust[1] = -56;
    expected.dateadjust[0] = 7;
    expected.timeadjust[2] = 0;
    expected.timeadjust[1] = -10;
    expected.timeadjust[0] = 0;
    ExpectStoredByOk(expected);
}

TEST_F(DateTimePageTest, StoredValuesPassTheParseRuleWhenShown) {
    StartHost(kMissingClip);
    // Months -100 read back through a 3-character field become -10; a title
    // without its zero is shown and kept at 31 characters.
    host.Settings()->dateadjust[1] = -100;
    std::memset(host.Settings()->title, 'T', sizeof(host.Settings()->title));
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TITLE)), std::string(31, 'T'));
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.dateadjust[1] = -10;
    expected.title[31] = '\0';
    ExpectStoredByOk(expected);
}

TEST_F(DateTimePageTest, ChoosingPicturesStoresIndexesAndRedrawsThePreview) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        const PixelImage withBoth = CaptureClient(preview);
        ChooseItem(PageItem(dialog, IDC_TIME_FORMAT), 0);
        EXPECT_GT(DifferingPixels(withBoth, CaptureClient(preview)), 50);
        ChooseItem(PageItem(dialog, IDC_DATE_FORMAT), 0);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.timeformat = 0;
    expected.dateformat = 0;
    ExpectStoredByOk(expected);
}

TEST_F(DateTimePageTest, IndexesBeyondTheListsAreBroughtBack) {
    StartHost(kMissingClip);
    host.Settings()->dateformat = 4;
    host.Settings()->timeformat = 0xFFFFFFFF;
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_DATE_FORMAT), CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_TIME_FORMAT), CB_GETCURSEL, 0, 0), 1);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.dateformat = 1;
    expected.timeformat = 1;
    ExpectStoredByOk(expected);
}

// Pages keep nothing of their own: what was typed comes back from the working
// copy after a tab switch and after two mode switches, and Cancel drops it all.
TEST_F(DateTimePageTest, TabAndModeSwitchesKeepEditsInTheWorkingCopyOnly) {
    StartHost(SamplePath("pal.avi"));  // the mode can be switched only for a DV source
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        TypeText(PageItem(dialog, IDC_TITLE), "Kept");
        TypeText(PageItem(dialog, IDC_ADJUST_DAYS), "-3");
        ChooseItem(PageItem(dialog, IDC_DATE_FORMAT), 0);

        SelectTab(dialog, 1);
        SelectTab(dialog, 0);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_ADJUST_DAYS)), "-3");
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_DATE_FORMAT), CB_GETCURSEL, 0, 0), 0);

        ChooseItem(GetDlgItem(dialog, IDC_MODE), 1);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TITLE)), "Kept");
        EXPECT_NE(PageItem(dialog, IDC_TIMECODE_TIMELINE), nullptr);
        ChooseItem(GetDlgItem(dialog, IDC_MODE), 0);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TITLE)), "Kept");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_ADJUST_DAYS)), "-3");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(Differences(before, Block()), "");
}

}  // namespace
