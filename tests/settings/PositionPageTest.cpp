// ctest: registry
// The position page, driven inside the real settings dialog of a 720 x 576 project.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <limits>

#include "plugin/resources/resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/SettingsDialogFixture.h"

namespace {

using PositionPageTest = SettingsDialogTest;

// Position is the third tab.
void OpenOnPositionTab(HostSim& host, const std::function<void(HWND dialog)>& script) {
    OpenDialogOf(host, [&](HWND dialog) {
        SelectTab(dialog, 2);
        ASSERT_NE(PageItem(dialog, IDC_POS_X), nullptr);
        script(dialog);
    });
}

void ExpectRange(HWND spin, int low, int high) {
    int shownLow = 0;
    int shownHigh = 0;
    SendMessageA(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&shownLow), reinterpret_cast<LPARAM>(&shownHigh));
    EXPECT_EQ(shownLow, low);
    EXPECT_EQ(shownHigh, high);
}

void PressArrow(HWND edit, UINT key, int times) {
    for (int i = 0; i < times; ++i) {
        SendMessageA(edit, WM_KEYDOWN, key, 0);
        SendMessageA(edit, WM_KEYUP, key, 0);
    }
}

TEST_F(PositionPageTest, ShowsPixelsOfTheProjectFrame) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    ASSERT_EQ(before.framerect.right, 720);
    OpenOnPositionTab(host, [](HWND dialog) {
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), "57");  // 0.08 of 720
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_Y)), "432");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_ANGLE)), "0");
        ExpectRange(PageItem(dialog, IDC_POS_X_SPIN), 0, 719);
        ExpectRange(PageItem(dialog, IDC_POS_Y_SPIN), 0, 575);
        ExpectRange(PageItem(dialog, IDC_ANGLE_SPIN), -180, 180);
        EXPECT_TRUE(Checked(PageItem(dialog, IDC_TIME_ABOVE)));
        EXPECT_FALSE(Checked(PageItem(dialog, IDC_DATE_ABOVE)));
        EXPECT_FALSE(Checked(PageItem(dialog, IDC_SINGLE_LINE)));
        SaveShot(dialog, "position-page");
        Click(GetDlgItem(dialog, IDOK));
    });
    // Showing the position as pixels does not round the stored fractions.
    EXPECT_EQ(Differences(before, Block()), "");
}

TEST_F(PositionPageTest, EditsAndButtonsLandInTheirFields) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    OpenOnPositionTab(host, [](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        const PixelImage start = CaptureClient(preview);
        TypeText(PageItem(dialog, IDC_POS_X), "360");
        EXPECT_GT(DifferingPixels(start, CaptureClient(preview)), 50);
        // Outside the frame: the last accepted pixel comes back, here the one
        // of the keystrokes before the last.
        PasteText(PageItem(dialog, IDC_POS_X), "720");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), "360");
        TypeText(PageItem(dialog, IDC_POS_X), "720");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), "72");
        TypeText(PageItem(dialog, IDC_POS_Y), "100");
        PressArrow(PageItem(dialog, IDC_POS_Y), VK_UP, 2);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_Y)), "102");

        TypeText(PageItem(dialog, IDC_ANGLE), "200");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_ANGLE)), "180");
        TypeText(PageItem(dialog, IDC_ANGLE), "3");
        PressArrow(PageItem(dialog, IDC_ANGLE), VK_DOWN, 190);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_ANGLE)), "-180");

        Click(PageItem(dialog, IDC_DATE_ABOVE));
        Click(PageItem(dialog, IDC_SINGLE_LINE));
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.x = 72.0 / 720;
    expected.y = 102.0 / 576;
    expected.angle = -180;
    expected.timeup = 0;
    expected.lines = 1;
    EXPECT_EQ(Differences(AfterOk(expected), Block()), "");
}

// Typed pixels are stored as fractions of the frame: the page shows them back
// as typed when it is built again, and OK stores exactly their fractions.
TEST_F(PositionPageTest, TypedPixelsComeBackWhenThePageIsShownAgain) {
    StartHost(kMissingClip);
    const struct {
        const char* x;
        const char* y;
    } cases[] = {{"3", "100"}, {"355", "1"}, {"719", "575"}, {"0", "0"}};
    OpenOnPositionTab(host, [&](HWND dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
            TypeText(PageItem(dialog, IDC_POS_X), c.x);
            TypeText(PageItem(dialog, IDC_POS_Y), c.y);
            SelectTab(dialog, 0);
            SelectTab(dialog, 2);
            EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), c.x);
            EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_Y)), c.y);
        }
        TypeText(PageItem(dialog, IDC_POS_Y), "100");
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().x, 0.0);
    EXPECT_EQ(Block().y, 100.0 / 576);
}

// A value that is put back leaves the caret at the end, so the next keystroke
// lands after what is shown, not before it.
TEST_F(PositionPageTest, PutBackValuesKeepTheCaretAtTheEnd) {
    StartHost(kMissingClip);
    const struct {
        int edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_POS_X, "7205", "72"},  // 720 is put back as 72, then 725 too
        {IDC_POS_Y, "6001", "60"},
        {IDC_ANGLE, "200", "180"},
    };
    OpenOnPositionTab(host, [&](HWND dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            HWND edit = PageItem(dialog, c.edit);
            TypeText(edit, c.typed);
            EXPECT_EQ(TextOf(edit), c.shown);
            DWORD start = 0;
            DWORD end = 0;
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, std::strlen(c.shown));
            EXPECT_EQ(end, std::strlen(c.shown));
        }
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().x, 72.0 / 720);
    EXPECT_EQ(Block().y, 60.0 / 576);
}

TEST_F(PositionPageTest, UpDownStopsAtTheFrameEdge) {
    StartHost(kMissingClip);
    OpenOnPositionTab(host, [](HWND dialog) {
        TypeText(PageItem(dialog, IDC_POS_X), "717");
        PressArrow(PageItem(dialog, IDC_POS_X), VK_UP, 5);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), "719");
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_DOUBLE_EQ(Block().x, 719.0 / 720);
}

TEST_F(PositionPageTest, TimecodeModeKeepsTheOrderButtonsButDisablesThem) {
    StartHost(kMissingClip);
    host.Settings()->mode = kModeTimecode;
    host.Settings()->timeup = 0;
    OpenOnPositionTab(host, [](HWND dialog) {
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_TIME_ABOVE)));
        EXPECT_FALSE(Enabled(PageItem(dialog, IDC_DATE_ABOVE)));
        EXPECT_TRUE(Checked(PageItem(dialog, IDC_DATE_ABOVE)));
        EXPECT_FALSE(Click(PageItem(dialog, IDC_TIME_ABOVE)));
        EXPECT_TRUE(Click(PageItem(dialog, IDC_SINGLE_LINE)));
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().timeup, 0);
    EXPECT_EQ(Block().lines, 1);
}

// A click in the preview moves the anchor; with this page shown its X and Y
// edits follow as if typed.
TEST_F(PositionPageTest, ClickInThePreviewFillsTheEdits) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    OpenOnPositionTab(host, [](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        RECT frame{};
        GetWindowRect(preview, &frame);
        // The middle of the area inside the control's 2-pixel edge.
        MoveCursor(dialog, frame.left + 2 + (frame.right - frame.left - 4) / 2,
                   frame.top + 2 + (frame.bottom - frame.top - 4) / 2);
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        WaitForIdle(dialog);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), "360");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_Y)), "288");
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.x = 0.5;
    expected.y = 0.5;
    EXPECT_EQ(Differences(AfterOk(expected), Block()), "");
}

// A block from elsewhere may hold positions outside the frame, or no frame at
// all: the page shows a pixel inside the frame, never loops on putting values
// back, and stores only values inside the frame.
TEST_F(PositionPageTest, PositionsOutsideTheFrameNeverLoop) {
    const struct {
        double x;
        int32_t width;
        const char* shown;
        const char* typed;
        double stored;
    } cases[] = {
        {3.0, 720, "719", "9999", 719.0 / 720},
        {-0.5, 720, "0", "800", 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 720, "0", "10", 10.0 / 720},
        {1e300, 720, "719", "1", 1.0 / 720},
        {0.5, 0, "0", "5", 0.5},  // no frame: nothing can be stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SCOPED_TRACE(c.x);
        HostSim caseHost;
        StartPluginHost(caseHost, kMissingClip);
        caseHost.Settings()->x = c.x;
        caseHost.Settings()->framerect.right = c.width;
        OpenOnPositionTab(caseHost, [&](HWND dialog) {
            EXPECT_EQ(TextOf(PageItem(dialog, IDC_POS_X)), c.shown);
            PasteText(PageItem(dialog, IDC_POS_X), c.typed);
            Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_DOUBLE_EQ(BlockOf(caseHost).x, c.stored);
    }
}

}  // namespace
