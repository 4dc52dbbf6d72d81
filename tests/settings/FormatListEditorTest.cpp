// ctest: registry
// The format list editor, opened from the date and time page of the real
// settings dialog: adding, changing and removing pictures, refusals, OK and
// Cancel, and the lists in the registry afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin/resources/resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeHelpRuntime.h"
#include "tests/support/SettingsDialogFixture.h"

namespace {

using FormatListEditorTest = SettingsDialogTest;

// Clicks the page's button and returns the editor window whose title is caption. The click is
// posted, so control comes straight back here to look for the window. Callers assert that the
// result is not null before they use it; inside their lambdas a failed ASSERT returns from the
// lambda only, not from the test.
HWND OpenEditor(HWND dialog, int button, const char* caption) {
    PostClick(PageItem(dialog, button));
    return WaitForWindow(caption);
}

// Reads the pictures back from the list box in display order. A count of 0, or LB_ERR (-1), skips
// the loop and gives an empty vector.
std::vector<std::string> Lines(HWND editor) {
    HWND box = GetDlgItem(editor, IDC_PICTURE_LIST);
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so this array has to be larger than the longest line.
        // Pictures are cut to 28 characters, which leaves ample room for the terminator.
        char text[64] = "";
        SendMessageA(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// Zero-based line index, or LB_ERR (-1) when no line is selected.
int SelectedLine(HWND editor) {
    return static_cast<int>(SendDlgItemMessageA(editor, IDC_PICTURE_LIST, LB_GETCURSEL, 0, 0));
}

// Replaces the whole picture text, it does not append: typing "yyyy" and then "" leaves the field
// empty.
void Type(HWND editor, const char* picture) {
    TypeText(GetDlgItem(editor, IDC_PICTURE), picture);
}

// For buttons whose effect can be read as soon as the click returns. A disabled button fails the
// test but lets it go on. A click that brings up a message box belongs in PressRefused.
void Press(HWND editor, int id) {
    EXPECT_TRUE(Click(GetDlgItem(editor, id))) << "button " << id << " is disabled";
}

// The picture in the edit field applied to the sample time; empty for an empty picture and for one
// whose result is too long.
std::string Example(HWND editor) {
    return TextOf(GetDlgItem(editor, IDC_EXAMPLE));
}

// Presses a button that must refuse the picture: answers the message box and
// returns its caption and text.
std::string PressRefused(HWND editor, int id) {
    // Posted, because a message box runs its own message loop: a sent click would not return until
    // the box was answered, and the answer is given further down here.
    PostClick(GetDlgItem(editor, id));
    HWND box = WaitForWindow("Error!");
    // A text that no caller expects, so a picture accepted by mistake shows up as a readable
    // mismatch.
    if (!box) return "no message box";
    // 0xFFFF is the control id of the text in a standard message box. It has to be read before
    // IDOK destroys the box.
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntilClosed(box);
    WaitForIdle(editor);
    return "Error!: " + text;
}

// Closes the editor and waits until the page has refilled its combo.
void Close(HWND dialog, HWND editor, int id) {
    // The id is IDOK or IDCANCEL, handed to the editor as the command that button would send.
    PostMessageA(editor, WM_COMMAND, id, 0);
    EXPECT_TRUE(WaitUntilClosed(editor));
    WaitForIdle(dialog);
}

// Counts the two fixed entries, "<empty>" and the built-in picture, as well as the user's. The
// first user picture is therefore combo index 2 and registry value df02 or tf02, and an empty user
// list gives 2.
int ComboCount(HWND dialog, int id) {
    return static_cast<int>(SendMessageA(PageItem(dialog, id), CB_GETCOUNT, 0, 0));
}

TEST_F(FormatListEditorTest, EmptyListShowsExamplesAndRefusesWhatCannotBeApplied) {
    // Without a readable recording the sample time is 7 May 2002, 09:03:07. The expected examples
    // in these tests all derive from it.
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_DATE_FORMATS, "Date Format");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(Lines(editor).empty());
        EXPECT_EQ(Example(editor), "");
        // Add stays enabled with nothing typed, so an empty picture is refused only when the
        // button is pressed. Update and Remove need a line to work on.
        EXPECT_TRUE(Enabled(GetDlgItem(editor, IDC_ADD)));
        EXPECT_FALSE(Enabled(GetDlgItem(editor, IDC_UPDATE)));
        EXPECT_FALSE(Enabled(GetDlgItem(editor, IDC_REMOVE)));

        Type(editor, "yyyy");
        EXPECT_EQ(Example(editor), "2002");
        Type(editor, "");
        EXPECT_EQ(Example(editor), "");
        EXPECT_EQ(PressRefused(editor, IDC_ADD), "Error!: Invalid format. See help.");
        EXPECT_TRUE(Lines(editor).empty());
        Close(dialog, editor, IDCANCEL);
        EXPECT_EQ(ComboCount(dialog, IDC_DATE_FORMAT), 2);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(CountValues(), 0);  // neither dialog was closed with OK
}

TEST_F(FormatListEditorTest, AddUpdateRemoveAndOkSaveBothLists) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_DATE_FORMATS, "Date Format");
        ASSERT_NE(editor, nullptr);
        for (const char* picture : {"yyyy", "dd MMMM", "MM/dd"}) {
            Type(editor, picture);
            Press(editor, IDC_ADD);
        }
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"yyyy", "dd MMMM", "MM/dd"}));
        // Add appends and selects the new line, so the third picture leaves index 2 selected.
        EXPECT_EQ(SelectedLine(editor), 2);

        // Removing the middle line keeps the order; the line that took its place is selected.
        ChooseItem(GetDlgItem(editor, IDC_PICTURE_LIST), 1);
        EXPECT_EQ(TextOf(GetDlgItem(editor, IDC_PICTURE)), "dd MMMM");
        Press(editor, IDC_REMOVE);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"yyyy", "MM/dd"}));
        EXPECT_EQ(SelectedLine(editor), 1);
        EXPECT_EQ(TextOf(GetDlgItem(editor, IDC_PICTURE)), "MM/dd");
        EXPECT_EQ(Example(editor), "05/07");

        ChooseItem(GetDlgItem(editor, IDC_PICTURE_LIST), 0);
        Type(editor, "yy");
        // Update overwrites the selected line in place: "yyyy" at index 0 becomes "yy" and "MM/dd"
        // stays second.
        Press(editor, IDC_UPDATE);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"yy", "MM/dd"}));
        EXPECT_EQ(SelectedLine(editor), 0);
        SaveShot(editor, "format-list-editor");
        Close(dialog, editor, IDOK);

        // The page's combo shows the new pictures applied to the sample.
        HWND combo = PageItem(dialog, IDC_DATE_FORMAT);
        // Two fixed entries plus the two pictures that are left.
        ASSERT_EQ(ComboCount(dialog, IDC_DATE_FORMAT), 4);
        EXPECT_EQ(ItemText(combo, 2), "02");
        EXPECT_EQ(ItemText(combo, 3), "05/07");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    // Saved at the editor's OK, whatever the settings dialog does afterwards.
    EXPECT_EQ(StringValue("df02"), "yy");
    EXPECT_EQ(StringValue("df03"), "MM/dd");
    // Values are numbered without gaps from 02, so two pictures take df02 and df03 although three
    // were added. The time list has no user pictures and therefore no tf02.
    for (const char* gone : {"df04", "df05", "df06", "tf02"}) EXPECT_FALSE(ValueExists(gone)) << gone;
}

// The examples of the help's page on pictures, as the editor shows them: the
// system names the sample's day from its date, a Tuesday.
TEST_F(FormatListEditorTest, ExamplesAreTheOnesTheHelpGives) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        const struct {
            int button;
            const char* caption;
            std::vector<std::pair<const char*, const char*>> examples;
        } editors[] = {
            {IDC_EDIT_DATE_FORMATS,
             "Date Format",
             {{"ddd", "Tue"},
              {"dddd", "Tuesday"},
              {"MMM", "May"},
              {"dd.MM.yy", "07.05.02"},
              {"dddd, d MMMM yyyy", "Tuesday, 7 May 2002"},
              {"yyyy-MM-dd", "2002-05-07"}}},
            {IDC_EDIT_TIME_FORMATS,
             "Time Format",
             {{"HH':'mm':'ss", "09:03:07"}, {"h':'mm tt", "9:03 AM"}, {"HH'h'mm", "09h03"}}},
        };
        for (const auto& list : editors) {
            HWND editor = OpenEditor(dialog, list.button, list.caption);
            ASSERT_NE(editor, nullptr) << list.caption;
            for (const auto& [picture, shown] : list.examples) {
                SCOPED_TRACE(picture);
                // Typing alone refreshes the example; nothing is added, and the editor is
                // cancelled afterwards.
                Type(editor, picture);
                EXPECT_EQ(Example(editor), shown);
            }
            Close(dialog, editor, IDCANCEL);
        }
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

// The editor opens on its first line, with that picture and its example shown.
TEST_F(FormatListEditorTest, OpensOnTheFirstLine) {
    // Written before the host starts, so the values are in place whenever the lists are read.
    PutStringValue("df02", "yyyy");
    PutStringValue("df03", "MM");
    PutStringValue("df04", "dd");
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_DATE_FORMATS, "Date Format");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"yyyy", "MM", "dd"}));
        EXPECT_EQ(SelectedLine(editor), 0);
        EXPECT_EQ(TextOf(GetDlgItem(editor, IDC_PICTURE)), "yyyy");
        EXPECT_EQ(Example(editor), "2002");
        Close(dialog, editor, IDCANCEL);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST_F(FormatListEditorTest, FiveUserPicturesFillTheList) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_TIME_FORMATS, "Time Format");
        ASSERT_NE(editor, nullptr);
        for (const char* picture : {"HH", "HH:mm", "mm:ss", "h tt", "ss"}) {
            Type(editor, picture);
            Press(editor, IDC_ADD);
        }
        // Five is the limit; the values 02 to 06 are then all taken.
        EXPECT_FALSE(Enabled(GetDlgItem(editor, IDC_ADD)));
        EXPECT_EQ(Lines(editor).size(), 5u);

        // Removing the last line selects the new last line and opens Add again.
        Press(editor, IDC_REMOVE);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"HH", "HH:mm", "mm:ss", "h tt"}));
        EXPECT_EQ(SelectedLine(editor), 3);
        EXPECT_EQ(Example(editor), "9 AM");
        EXPECT_TRUE(Enabled(GetDlgItem(editor, IDC_ADD)));

        // Each removal has to leave a line selected, or Remove would be disabled for the next
        // press. The selection moves from 3 to 2, 1 and 0 until the list is empty.
        for (int i = 0; i < 4; ++i) Press(editor, IDC_REMOVE);
        EXPECT_TRUE(Lines(editor).empty());
        EXPECT_FALSE(Enabled(GetDlgItem(editor, IDC_UPDATE)));
        EXPECT_FALSE(Enabled(GetDlgItem(editor, IDC_REMOVE)));
        Close(dialog, editor, IDOK);
        EXPECT_EQ(ComboCount(dialog, IDC_TIME_FORMAT), 2);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    // OK on an emptied list leaves no value behind.
    EXPECT_FALSE(ValueExists("tf02"));
}

TEST_F(FormatListEditorTest, OnlyTheFirst28CharactersCountAndOverlongResultsAreRefused) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_TIME_FORMATS, "Time Format");
        ASSERT_NE(editor, nullptr);
        // Fourteen minute counts give "90+453" each: more than a caption can hold.
        Type(editor, "%9%9%9%9%9%9%9%9%9%9%9%9%9%9");
        // The picture is exactly 14 x 2 = 28 characters, so nothing is cut from it. It is refused
        // for its result, 14 x 6 = 84 characters.
        EXPECT_EQ(Example(editor), "");
        EXPECT_EQ(PressRefused(editor, IDC_ADD), "Error!: Invalid format. See help.");
        // A refused picture stays in the field, where it can be corrected.
        EXPECT_EQ(TextOf(GetDlgItem(editor, IDC_PICTURE)), "%9%9%9%9%9%9%9%9%9%9%9%9%9%9");

        // A longer picture whose first 28 characters are valid is stored cut.
        Type(editor, "HH:mm:ss' and a quoted tail' that runs on");
        // The 28th character is the closing quote: 8 for the time, 1 for the opening quote, 18 for
        // the quoted words and 1 for the closing quote. One character fewer would leave the quote
        // open.
        Press(editor, IDC_ADD);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"HH:mm:ss' and a quoted tail'"}));
        Close(dialog, editor, IDOK);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(StringValue("tf02"), "HH:mm:ss' and a quoted tail'");
}

TEST_F(FormatListEditorTest, CancelLeavesListsComboAndRegistryAsTheyWere) {
    PutStringValue("df02", "yyyy");
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_DATE_FORMATS, "Date Format");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Lines(editor), (std::vector<std::string>{"yyyy"}));
        EXPECT_EQ(TextOf(GetDlgItem(editor, IDC_PICTURE)), "yyyy");
        Type(editor, "MM");
        Press(editor, IDC_ADD);
        // The first removal takes the "MM" just added, the second the stored "yyyy", so the
        // editor's list is empty when it is cancelled.
        Press(editor, IDC_REMOVE);
        Press(editor, IDC_REMOVE);
        Close(dialog, editor, IDCANCEL);
        EXPECT_EQ(ComboCount(dialog, IDC_DATE_FORMAT), 3);
        EXPECT_EQ(ItemText(PageItem(dialog, IDC_DATE_FORMAT), 2), "2002");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(StringValue("df02"), "yyyy");
    EXPECT_FALSE(ValueExists("df03"));
}

// Settings keep list indexes: after the chosen last picture is removed the
// page falls back to the new last entry, and OK stores that index.
TEST_F(FormatListEditorTest, RemovingTheChosenPictureMovesTheIndexBack) {
    PutStringValue("df02", "yyyy");
    PutStringValue("df03", "MMMM");
    StartHost(kMissingClip);
    host.Settings()->dateformat = 3;
    // Taken after the index is set, so the index is the only difference expected at the end.
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_DATE_FORMAT), CB_GETCURSEL, 0, 0), 3);
        HWND editor = OpenEditor(dialog, IDC_EDIT_DATE_FORMATS, "Date Format");
        ASSERT_NE(editor, nullptr);
        ChooseItem(GetDlgItem(editor, IDC_PICTURE_LIST), 1);
        Press(editor, IDC_REMOVE);
        Close(dialog, editor, IDOK);
        // Three entries are left with indexes 0 to 2, so the stored 3 no longer exists and becomes
        // 2.
        EXPECT_EQ(SendMessageA(PageItem(dialog, IDC_DATE_FORMAT), CB_GETCURSEL, 0, 0), 2);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.dateformat = 2;
    ExpectStoredByOk(expected);
    EXPECT_EQ(StringValue("df02"), "yyyy");
    EXPECT_FALSE(ValueExists("df03"));
}

TEST_F(FormatListEditorTest, HelpOpensTheFormatTopic) {
    // Declared before the host starts and outside the lambda, so it is in place for the whole
    // dialog run and its requests can be read afterwards.
    FakeHelpRuntime help;
    ASSERT_TRUE(help.Installed());
    StartHost(kMissingClip);
    HWND shownEditor = nullptr;
    OpenDialog([&](HWND dialog) {
        HWND editor = OpenEditor(dialog, IDC_EDIT_TIME_FORMATS, "Time Format");
        ASSERT_NE(editor, nullptr);
        // Kept for comparison only; the window is already closed when the owner is checked.
        shownEditor = editor;
        Press(editor, IDC_FORMAT_HELP);
        Close(dialog, editor, IDCANCEL);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    const std::vector<HelpRequest> requests = help.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& path = requests[0].path;
    // Compares from the last backslash on, because the directory before it depends on where the
    // tests run.
    EXPECT_EQ(path.substr(path.rfind('\\')), "\\Kronex.chm::/Format.htm");
    EXPECT_EQ(requests[0].command, 0u);  // display topic
    EXPECT_EQ(requests[0].owner, shownEditor);
}

}  // namespace
