// ctest: registry
// The format page, driven inside the real settings dialog; the system's font and
// colour pickers are answered as a user would answer them.
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/resources/resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/SettingsDialogFixture.h"

namespace {

using FormatPageTest = SettingsDialogTest;

// Controls of the system colour picker and font picker.
constexpr int kPickerRed = 706;
constexpr int kPickerGreen = 707;
constexpr int kPickerBlue = 708;
constexpr int kPickerAddCustom = 712;
constexpr int kFontFaceList = 1136;

// Opens the settings dialog, switches to the format page and runs the script there. The script has
// to close the dialog itself, with OK or Cancel, as each test here does at its end.
void OpenOnFormatTab(HostSim& host, const std::function<void(HWND dialog)>& script) {
    OpenDialogOf(host, [&](HWND dialog) {
        SelectTab(dialog, 1);
        // Finding the font button proves that tab 1 really is the format page before the script
        // uses its controls.
        ASSERT_NE(PageItem(dialog, IDC_FONT_BUTTON), nullptr);
        script(dialog);
    });
}

// Picks a colour in the colour picker that a click on swatch opens; addCustom
// also adds it to the custom colours first.
void PickColor(HWND dialog, int swatch, COLORREF color, bool addCustom) {
    // Posted, because the picker is modal and a sent click would return only after it had closed.
    PostClick(PageItem(dialog, swatch));
    HWND picker = WaitForWindow("Color");
    ASSERT_NE(picker, nullptr);
    // The colour is typed into the picker's three number fields, as a user would do it, and not
    // clicked in its palette.
    SetDlgItemInt(picker, kPickerRed, GetRValue(color), FALSE);
    SetDlgItemInt(picker, kPickerGreen, GetGValue(color), FALSE);
    SetDlgItemInt(picker, kPickerBlue, GetBValue(color), FALSE);
    // Sent, not posted, so the colour is among the custom colours before the OK below is handled.
    if (addCustom) SendMessageA(picker, WM_COMMAND, kPickerAddCustom, 0);
    PostMessageA(picker, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntilClosed(picker));
    // The picker's window closes before the page has taken over the colour, so wait for the dialog
    // before looking at swatch or preview.
    WaitForIdle(dialog);
}

// What every colour picker was given when it opened: its first custom colour.
std::vector<COLORREF> firstCustomColors;
// A WH_CALLWNDPROC hook sees sent messages before their window does. The system picker gets its
// CHOOSECOLORA as the lParam of WM_INITDIALOG, so its custom colours can be read before anything
// in it changes.
LRESULT CALLBACK RecordPickerStart(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_INITDIALOG && message->lParam) {
        const auto* choice = reinterpret_cast<const CHOOSECOLORA*>(message->lParam);
        // The hook sees the start of other dialogs too; the size field tells the colour picker's
        // structure apart.
        if (choice->lStructSize == sizeof(CHOOSECOLORA) && choice->lpCustColors) {
            firstCustomColors.push_back(choice->lpCustColors[0]);
        }
    }
    // The message is always passed on, so other hooks still get it. CallNextHookEx ignores its
    // first argument, hence the null.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A COLORREF holds blue in the high byte and red in the low one, a captured pixel the reverse:
// RGB(200, 10, 30) is 0x1E0AC8 as a COLORREF and 0xC80A1E as a pixel.
uint32_t ScreenPixel(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

TEST_F(FormatPageTest, FontButtonDescribesTheFont) {
    // Weights 600 and 700 lie on either side of the point where the text changes from Normal to
    // Bold.
    const struct {
        LONG weight;
        BYTE italic;
        const char* text;
    } cases[] = {
        {400, 0, "Arial\n 24, Normal"},
        {600, 0, "Arial\n 24, Normal"},
        {700, 1, "Arial\n 24, Bold, Italic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a host of its own, so no settings carry over from the case before.
        HostSim caseHost;
        StartPluginHost(caseHost, kMissingClip);
        caseHost.Settings()->font.lfWeight = c.weight;
        caseHost.Settings()->font.lfItalic = c.italic;
        OpenOnFormatTab(caseHost, [&](HWND dialog) {
            HWND button = PageItem(dialog, IDC_FONT_BUTTON);
            EXPECT_EQ(TextOf(button), c.text);
            // The description is shown in the face itself, at 8 points.
            LOGFONTA shown{};
            GetObjectA(reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)), sizeof(shown), &shown);
            EXPECT_STREQ(shown.lfFaceName, "Arial");
            // Eight points at 96 dpi are 8 * 96 / 72 = 10.67, which MulDiv rounds to 11. The minus
            // sign asks for character height instead of cell height.
            EXPECT_EQ(shown.lfHeight, -MulDiv(8, 96, 72));
            // The font keeps the exact weight: at 600 the text says Normal, but the button is
            // still drawn with 600.
            EXPECT_EQ(shown.lfWeight, c.weight);
            Click(GetDlgItem(dialog, IDCANCEL));
        });
    }
}

TEST_F(FormatPageTest, LongFaceNamesKeepTheSizeLine) {
    StartHost(kMissingClip);
    std::memset(host.Settings()->font.lfFaceName, 'W', LF_FACESIZE);  // no terminating zero
    host.Settings()->font.lfItalic = 1;
    OpenOnFormatTab(host, [](HWND dialog) {
        const std::string text = TextOf(PageItem(dialog, IDC_FONT_BUTTON));
        // The size line "\n 24, Normal, Italic" takes 20 characters, so 29 of the 32 name
        // characters are left. The name is cut, never the size line.
        EXPECT_EQ(text.size(), 49u);
        EXPECT_EQ(text.substr(text.size() - 20), "\n 24, Normal, Italic");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST_F(FormatPageTest, ControlsShowTheBlockAndEditsLandInTheirFields) {
    StartHost(kMissingClip);
    FilterSettings* block = host.Settings();
    block->align = 3;  // both low bits: "Right" wins
    block->transp = 35;
    // Any value but zero counts as checked. Unchecking must store 0, not clear one bit of the 5.
    block->drawoutline = 5;
    block->drawshadow = 0;
    block->bkground = 1;
    // Taken after the changes above, so the comparison at the end starts from these values.
    const FilterSettings before = Block();
    OpenOnFormatTab(host, [](HWND dialog) {
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_ALIGNMENT), CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(ItemText(PageItem(dialog, IDC_ALIGNMENT), 1), "Center");
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TRANSPARENCY)), "35");
        EXPECT_TRUE(Checked(PageItem(dialog, IDC_OUTLINE)));
        EXPECT_FALSE(Checked(PageItem(dialog, IDC_SHADOW)));
        EXPECT_TRUE(Checked(PageItem(dialog, IDC_BACKGROUND)));
        SaveShot(dialog, "format-page");

        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        const PixelImage start = CaptureClient(preview);
        ChooseItem(PageItem(dialog, IDC_ALIGNMENT), 1);
        // The preview must follow a change at once, before OK. The threshold keeps a few stray
        // pixels from passing as a moved caption.
        EXPECT_GT(DifferingPixels(start, CaptureClient(preview)), 50);
        // Each box is toggled once: outline goes from 5 to 0, shadow from 0 to 1 and background
        // from 1 to 0.
        Click(PageItem(dialog, IDC_OUTLINE));
        Click(PageItem(dialog, IDC_SHADOW));
        Click(PageItem(dialog, IDC_BACKGROUND));
        // Typed values are stored as typed; the up-down steps from what is shown.
        TypeText(PageItem(dialog, IDC_TRANSPARENCY), "40");
        // The key goes to the edit box, but the up-down control attached to it handles the arrow
        // keys and steps 40 to 41.
        SendMessageA(PageItem(dialog, IDC_TRANSPARENCY), WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(TextOf(PageItem(dialog, IDC_TRANSPARENCY)), "41");
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.align = 1;
    expected.transp = 41;
    expected.drawoutline = 0;
    expected.drawshadow = 1;
    expected.bkground = 0;
    EXPECT_EQ(Differences(AfterOk(expected), Block()), "");
}

TEST_F(FormatPageTest, TypedTransparencyIsStoredUnclamped) {
    StartHost(kMissingClip);
    OpenOnFormatTab(host, [](HWND dialog) {
        // The number is read up to the first character that is no digit, so "250%" gives 250, and
        // no upper limit is applied.
        TypeText(PageItem(dialog, IDC_TRANSPARENCY), "250%");
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().transp, 250u);
}

// Each swatch opens the colour picker on its own field; the chosen colour lands
// there and in the swatch at once, and custom colours carry over to the next picker.
TEST_F(FormatPageTest, SwatchesPickTheirColors) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    // The four colours all differ, so one that lands in another swatch's field makes the final
    // comparison fail.
    const struct {
        int swatch;
        COLORREF color;
    } picks[] = {
        {IDC_SWATCH_TEXT, RGB(200, 10, 30)},
        {IDC_SWATCH_OUTLINE, RGB(0, 120, 250)},
        {IDC_SWATCH_SHADOW, RGB(40, 50, 60)},
        {IDC_SWATCH_BACKGROUND, RGB(255, 255, 0)},
    };
    // The list is global, because a hook procedure gets no pointer of its own; it must be emptied
    // before the hook is set.
    firstCustomColors.clear();
    // The hook covers this thread only, so it needs no module handle, and it works because the
    // dialogs run on the test's own thread.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordPickerStart, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    OpenOnFormatTab(host, [&](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        for (const auto& p : picks) {
            SCOPED_TRACE(p.swatch);
            const PixelImage previewBefore = CaptureClient(preview);
            // Only the first pick adds a custom colour. The later pickers must then show it
            // without adding it again.
            PickColor(dialog, p.swatch, p.color, p.swatch == IDC_SWATCH_TEXT);
            const PixelImage swatch = CaptureClient(PageItem(dialog, p.swatch));
            // The middle pixel is compared, since the swatch has a sunken border.
            EXPECT_EQ(swatch.At(swatch.Width() / 2, swatch.Height() / 2), ScreenPixel(p.color));
            // With the background switched off, its colour does not show in the preview, so no
            // change can be asked for there.
            if (p.swatch != IDC_SWATCH_BACKGROUND) {  // the box is off
                EXPECT_GT(DifferingPixels(previewBefore, CaptureClient(preview)), 20);
            }
        }
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.color = RGB(200, 10, 30);
    expected.outlinecolor = RGB(0, 120, 250);
    expected.colorshadow = RGB(40, 50, 60);
    expected.colorbkground = RGB(255, 255, 0);
    // The result is kept in the variable, because the same block must still be there after the
    // dialog has been opened a second time.
    expected = AfterOk(expected);
    EXPECT_EQ(Differences(expected, Block()), "");

    // The next opening of the dialog offers the same custom colours; a cancelled
    // picker changes nothing.
    OpenOnFormatTab(host, [](HWND dialog) {
        PostClick(PageItem(dialog, IDC_SWATCH_SHADOW));
        HWND picker = WaitForWindow("Color");
        ASSERT_NE(picker, nullptr);
        // A changed field followed by Cancel: the swatch must keep the colour of the first round.
        SetDlgItemInt(picker, kPickerRed, 99, FALSE);
        PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitUntilClosed(picker));
        WaitForIdle(dialog);
        const PixelImage swatch = CaptureClient(PageItem(dialog, IDC_SWATCH_SHADOW));
        EXPECT_EQ(swatch.At(swatch.Width() / 2, swatch.Height() / 2), ScreenPixel(RGB(40, 50, 60)));
        Click(GetDlgItem(dialog, IDOK));
    });
    // Removed only now, so that the picker of the second opening is recorded too.
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(Differences(expected, Block()), "");
    // Four pickers in the first dialog and one in the second. The first entry was recorded before
    // any custom colour was added, so it is still black.
    ASSERT_EQ(firstCustomColors.size(), 5u);
    EXPECT_EQ(firstCustomColors[0], RGB(0, 0, 0));
    EXPECT_EQ(firstCustomColors[1], RGB(200, 10, 30));
    EXPECT_EQ(firstCustomColors[3], RGB(200, 10, 30));
    // The picker of the second dialog: the custom colours have outlived the first one.
    EXPECT_EQ(firstCustomColors[4], RGB(200, 10, 30));
}

// The font button paints with the dialog's button font: that font must be alive
// whenever the button may paint, also while a new font replaces it and while
// the page is destroyed with the dialog.
struct ButtonFontWatch {
    // The button's own window procedure. The watcher hands each message on to it, so the button
    // behaves as usual.
    WNDPROC original = nullptr;
    // Shows that the watcher ran at all; without it, a count of zero dead fonts would prove
    // nothing.
    int checks = 0;
    int deadFonts = 0;
};
// Global, because a window procedure gets no pointer of its own. The test resets it before use.
ButtonFontWatch buttonFontWatch;

// Looks at the font before the message is handled, so a font deleted too early is caught at the
// moment the button could still use it.
LRESULT CALLBACK WatchButtonFont(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT || message == WM_PAINT || message == WM_DESTROY) {
        ++buttonFontWatch.checks;
        // Asks the original procedure directly, so the question does not come back through this
        // one.
        const auto font = reinterpret_cast<HGDIOBJ>(CallWindowProcA(buttonFontWatch.original, button, WM_GETFONT, 0, 0));
        // GetObjectType returns 0 for a handle that has been deleted. A null font means the system
        // font and is no fault.
        if (font && GetObjectType(font) != OBJ_FONT) ++buttonFontWatch.deadFonts;
    }
    return CallWindowProcA(buttonFontWatch.original, button, message, wParam, lParam);
}

TEST_F(FormatPageTest, FontButtonNeverPaintsWithADeletedFont) {
    StartHost(kMissingClip);
    buttonFontWatch = ButtonFontWatch{};
    OpenOnFormatTab(host, [](HWND dialog) {
        HWND button = PageItem(dialog, IDC_FONT_BUTTON);
        // Put in place before the picker opens, so the watcher sees the whole exchange of the font
        // and, later, the end of the page.
        buttonFontWatch.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchButtonFont)));
        PostClick(button);
        HWND picker = WaitForWindow("Font");
        ASSERT_NE(picker, nullptr);
        PostMessageA(picker, WM_COMMAND, IDOK, 0);  // the same font: the button is built again
        EXPECT_TRUE(WaitUntilClosed(picker));
        WaitForIdle(dialog);
        // RDW_UPDATENOW paints before the call returns, so at least one paint with the new font is
        // checked.
        RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Click(GetDlgItem(dialog, IDOK));
    });
    // At least one check each for the new text, the forced paint and the destruction of the
    // button.
    EXPECT_GE(buttonFontWatch.checks, 3);
    EXPECT_EQ(buttonFontWatch.deadFonts, 0);
}

TEST_F(FormatPageTest, FontPickerSetsTheFontAndCancelKeepsIt) {
    StartHost(kMissingClip);
    const FilterSettings before = Block();
    OpenOnFormatTab(host, [](HWND dialog) {
        HWND button = PageItem(dialog, IDC_FONT_BUTTON);
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        PostClick(button);
        HWND picker = WaitForWindow("Font");
        ASSERT_NE(picker, nullptr);
        // Cancel comes first, while the font is still the initial one, so the unchanged text shows
        // that nothing was taken over.
        PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitUntilClosed(picker));
        WaitForIdle(dialog);
        EXPECT_EQ(TextOf(button), "Arial\n 24, Normal");

        const PixelImage arial = CaptureClient(preview);
        PostClick(button);
        picker = WaitForWindow("Font");
        ASSERT_NE(picker, nullptr);
        HWND faces = GetDlgItem(picker, kFontFaceList);
        // CB_SELECTSTRING searches from the top when given -1. It selects the face but does not
        // notify the picker, so the CBN_SELCHANGE below is sent by hand; without it the picker
        // would not learn of the new face.
        ASSERT_NE(SendMessageA(faces, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("Liberation Serif")), CB_ERR);
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(kFontFaceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
        PostMessageA(picker, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntilClosed(picker));
        WaitForIdle(dialog);
        // Sixteen letters and the line break make 17 characters. The size line is left out of the
        // comparison.
        EXPECT_EQ(TextOf(button).substr(0, 17), "Liberation Serif\n");
        EXPECT_GT(DifferingPixels(arial, CaptureClient(preview)), 50);
        Click(GetDlgItem(dialog, IDOK));
    });
    const FilterSettings after = Block();
    EXPECT_STREQ(after.font.lfFaceName, "Liberation Serif");
    // Only the font changed.
    FilterSettings expected = AfterOk(before);
    // The picker may fill in other font fields besides the name, so the whole font is taken from
    // the result and the comparison covers the rest of the block.
    std::memcpy(&expected.font, &after.font, sizeof(expected.font));
    EXPECT_EQ(Differences(expected, after), "");
}

}  // namespace
