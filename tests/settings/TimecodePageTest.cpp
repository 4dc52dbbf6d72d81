// ctest: registry
// The content page in timecode mode, driven inside the real settings dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/resources/resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/SampleClips.h"
#include "tests/support/SettingsDialogFixture.h"

namespace {

// Opens the dialog on a block of settings, clicks and types in its timecode page, then compares
// the block that OK stores. Each test starts the host first, changes settings through it where
// needed, and passes OpenDialog a callback that ends by clicking OK. What the page shows is
// checked inside the callback, while the stored result is checked after OpenDialog returns. Where
// a copy of the block is taken beforehand, the expected block is built from it, so a change to a
// field the test did not touch also fails.
class TimecodePageTest : public SettingsDialogTest {
protected:
    // The host has to be started before its settings can be written, and the mode has to be set
    // before the dialog opens.
    void StartInTimecodeMode(const std::string& source) {
        StartHost(source);
        host.Settings()->mode = kModeTimecode;
    }
};

TEST_F(TimecodePageTest, DefaultsOpenAsStored) {
    StartInTimecodeMode(kMissingClip);
    // Copied after the mode is set, so the mode does not count as a difference at the end.
    const FilterSettings before = Block();
    // The table of boxes below holds only for these stored values, so the test stops here if the
    // defaults differ.
    ASSERT_EQ(before.timecodemode, 11u);
    ASSERT_EQ(before.flags, 7u);
    OpenDialog([](HWND dialog) {
        const struct {
            int id;
            bool checked;
        } boxes[] = {{IDC_FORM_SMPTE, true},       {IDC_FORM_TIME, false},     {IDC_FORM_FRAMES, false},
                     {IDC_TIMECODE_TIMELINE, true}, {IDC_TIMECODE_CLIP, true}, {IDC_TIMECODE_FILE, false},
                     {IDC_TIMECODE_TAPE, true},     {IDC_SHOW_PREFIX, true},   {IDC_SHOW_HOURS, true},
                     {IDC_SHOW_FRAMES, true}};
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.id);
            EXPECT_EQ(Checked(PageItem(dialog, b.id)), b.checked);
        }
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_INITIAL_LABEL)), "Initial value of timecode (Timeline)");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_SHOW_FRAMES)), "Show frames");
        // Not a DV source: the tape's timecode cannot be had, its bit stays stored.
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_TIMECODE_TAPE)));
        for (int id : {IDC_START_HOURS, IDC_START_MINUTES, IDC_START_SECONDS, IDC_START_FRAMES}) {
            EXPECT_EQ(TextOf(PageItem(dialog, id)), "0");
        }
        SaveShot(dialog, "timecode-page");
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Differences(before, Block()), "");  // OK without an edit changes nothing
}

TEST_F(TimecodePageTest, TapeBoxIsOpenForDvSources) {
    StartInTimecodeMode(SamplePath("pal.avi"));
    OpenDialog([](HWND dialog) {
        EXPECT_TRUE(Enabled(PageItem(dialog, IDC_TIMECODE_TAPE)));
        // The tape bit is stored as set, so this click clears it: 11 - 8 = 3.
        Click(PageItem(dialog, IDC_TIMECODE_TAPE));
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().timecodemode, 3u);
}

// Each box and radio button sets only its own bits; the form rules follow the
// clicks, and the label keeps its last text when neither timeline nor clip is chosen.
TEST_F(TimecodePageTest, ClicksSetTheirOwnBitsAndTheRulesFollow) {
    StartInTimecodeMode(kMissingClip);
    // 0x40 and 0x100 belong to none of the controls clicked here. They are set so the test can
    // show that OK carries such bits through.
    host.Settings()->timecodemode = 0x40 | 11;
    host.Settings()->flags = 0x100 | 7;
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        // Taken before the first click, as the picture to compare with. The preview must follow a
        // click at once, without waiting for OK.
        const PixelImage smpte = CaptureClient(preview);
        Click(PageItem(dialog, IDC_SHOW_FRAMES));
        EXPECT_GT(DifferingPixels(smpte, CaptureClient(preview)), 20);
        Click(PageItem(dialog, IDC_SHOW_PREFIX));
        Click(PageItem(dialog, IDC_TIMECODE_FILE));

        Click(PageItem(dialog, IDC_FORM_TIME));
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_SHOW_FRAMES)), "Show ticks");
        Click(PageItem(dialog, IDC_FORM_FRAMES));
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_SHOW_FRAMES)));
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_SHOW_HOURS)));
        // Greying a box must not clear its tick, because OK still stores the hours flag from it.
        EXPECT_TRUE(Checked(PageItem(dialog, IDC_SHOW_HOURS)));
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_SHOW_FRAMES)), "Show frames");

        Click(PageItem(dialog, IDC_TIMECODE_TIMELINE));
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_INITIAL_LABEL)), "Initial value of timecode (clip)");
        // With the timeline box already cleared, this leaves neither source that uses the initial
        // value.
        Click(PageItem(dialog, IDC_TIMECODE_CLIP));
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_INITIAL_LABEL)), "Initial value of timecode (clip)");
        // The initial value is used by the timeline and clip timecodes only.
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_START_FRAMES)));
        Click(PageItem(dialog, IDC_TIMECODE_CLIP));
        EXPECT_TRUE(Enabled(PageItem(dialog, IDC_START_FRAMES)));
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    // The tape bit was set from the start and is never clicked, the file bit was added, the
    // timeline bit was removed, and clip went off and on again.
    expected.timecodemode = 0x40 | kTimecodeFormFrames | kTimecodeTape | kTimecodeFile | kTimecodeClip;
    // Of the three flags in 7, the prefix and frames flags were clicked away and hours remains.
    expected.flags = 0x100 | kFlagShowHours;
    ExpectStoredByOk(expected);
}

TEST_F(TimecodePageTest, InitialValueAndTitleLandInTheirBytes) {
    StartInTimecodeMode(kMissingClip);
    const FilterSettings before = Block();
    const struct {
        int id;
        const char* typed;
    } typing[] = {
        {IDC_START_HOURS, "-1"},
        {IDC_START_MINUTES, "1000"},  // "100"
        {IDC_START_SECONDS, "abc"},   // 0
        {IDC_START_FRAMES, "25"},     // stored as typed even at 25 frames per second
        {IDC_TITLE, "TC "},
    };
    OpenDialog([&](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        const PixelImage zero = CaptureClient(preview);
        // The title is typed last, after the four start fields, and the preview is compared once
        // for all five.
        for (const auto& t : typing) TypeText(PageItem(dialog, t.id), t.typed);
        EXPECT_GT(DifferingPixels(zero, CaptureClient(preview)), 20);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    // The start values are stored in reverse of their order on the page: hours at index 3 down to
    // frames at index 0. The minus sign must survive, so -1 is expected rather than 1 or 0.
    expected.timecodestart[3] = -1;
    expected.timecodestart[2] = 100;
    expected.timecodestart[1] = 0;
    expected.timecodestart[0] = 25;
    // Four bytes are the three characters, including the trailing space, and the terminating zero.
    // The rest of the title is expected as it was before.
    std::memcpy(expected.title, "TC ", 4);
    ExpectStoredByOk(expected);
}

}  // namespace
