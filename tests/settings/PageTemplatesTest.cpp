// The templates of the settings pages and the format list editor in the built
// DLL: sizes, fonts, control kinds and texts, and Russian twins that hold the
// same controls at the same places.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "plugin/resources/resource.h"
#include "tests/support/DialogTemplate.h"

namespace {

// Reads the dialog templates straight from the built DLL. No dialog is created, so the tests see
// what the resources hold, before any code has changed a control.
class PageTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file, the DLL is only mapped: its DllMain does not run and its imports
        // are not resolved. The name has no path, so the system has to find the file by its normal
        // search.
        module = LoadLibraryExA("fl-Kronex.prm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    // A template that cannot be read fails the test with its id, but the caller still gets an
    // object and goes on.
    DialogTemplate Read(int id) {
        DialogTemplate dialog;
        EXPECT_TRUE(ReadDialogTemplate(module, id, &dialog)) << "template " << id;
        return dialog;
    }
    // A template and its Russian twin.
    struct Twins {
        DialogTemplate english;
        DialogTemplate russian;
    };
    // Defined below kTwins, because it looks the Russian id up in that table.
    Twins ReadTwins(int english);

    HMODULE module = nullptr;
};

struct Twin {
    int english;
    int russian;
    // Sizes are in dialog units, as in the template, so they do not depend on the screen's
    // resolution.
    int16_t cx;
    int16_t cy;
    // The font face decides how large a dialog unit becomes on screen, so a different face would
    // change the real size of the page even with equal numbers.
    const wchar_t* face;
};
// Serves as the list of expected sizes and as the map from English to Russian ids. A new template
// needs a row here before ReadTwins can find its twin.
const Twin kTwins[] = {
    {IDD_DATETIME_PAGE, IDD_DATETIME_PAGE_RU, 183, 164, L"MS Shell Dlg"},
    {IDD_TIMECODE_PAGE, IDD_TIMECODE_PAGE_RU, 184, 175, L"MS Shell Dlg"},
    {IDD_FORMAT_PAGE, IDD_FORMAT_PAGE_RU, 183, 164, L"MS Shell Dlg"},
    {IDD_POSITION_PAGE, IDD_POSITION_PAGE_RU, 183, 164, L"MS Shell Dlg"},
    {IDD_FORMAT_EDITOR, IDD_FORMAT_EDITOR_RU, 175, 154, L"MS Sans Serif"},
};

// Reads the pair for an English id. An id without a row in kTwins leaves the Russian id at 0, so
// callers must pass ids from the table only.
PageTemplatesTest::Twins PageTemplatesTest::ReadTwins(int english) {
    int russian = 0;
    for (const Twin& twin : kTwins) {
        if (twin.english == english) russian = twin.russian;
    }
    return {Read(english), Read(russian)};
}

TEST_F(PageTemplatesTest, TwinsHoldTheSameControlsAtTheSamePlaces) {
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.english);
        const auto [english, russian] = ReadTwins(twin.english);
        // The expected size and font are the same for both languages, so a longer Russian text has
        // to fit into the English layout.
        for (const DialogTemplate* dialog : {&english, &russian}) {
            EXPECT_EQ(dialog->cx, twin.cx);
            EXPECT_EQ(dialog->cy, twin.cy);
            EXPECT_EQ(dialog->face, twin.face);
            EXPECT_EQ(dialog->pointSize, 8);
        }
        EXPECT_EQ(english.style, russian.style);
        // Must stop the test when the counts differ, because the loop below uses one index for
        // both lists.
        ASSERT_EQ(english.items.size(), russian.items.size());
        // Controls are compared by position in the template, which is also their tab order. The
        // same controls in another order would fail.
        for (size_t i = 0; i < english.items.size(); ++i) {
            const DialogItem& a = english.items[i];
            const DialogItem& b = russian.items[i];
            SCOPED_TRACE(a.id);
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.className, b.className);
            // Styles must match in full here, not just in the bits that ControlKinds names.
            EXPECT_EQ(a.style, b.style);
            EXPECT_EQ(a.exStyle, b.exStyle);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.cx, b.cx);
        }
    }
}

TEST_F(PageTemplatesTest, PagesAreChildrenAndTheEditorIsAModalPopUp) {
    for (int id : {IDD_DATETIME_PAGE, IDD_TIMECODE_PAGE, IDD_FORMAT_PAGE, IDD_POSITION_PAGE}) {
        SCOPED_TRACE(id);
        const DialogTemplate page = Read(id);
        EXPECT_TRUE(page.style & WS_CHILD);
        // None of the three bits may be set: a page sits inside the settings dialog, without a
        // caption, and stays hidden until it is shown.
        EXPECT_FALSE(page.style & (WS_CAPTION | WS_POPUP | WS_VISIBLE));
    }
    const DialogTemplate editor = Read(IDD_FORMAT_EDITOR);
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Compared with the whole mask, because a test for non-zero would pass with a single one of
    // the bits set.
    EXPECT_EQ(editor.style & wanted, wanted);
}

// What kind of control each id is: its class and the style bits it must and
// must not carry.
TEST_F(PageTemplatesTest, ControlKinds) {
    // UDS_AUTOBUDDY attaches the spin control to the control just before it in the template, so
    // their order matters. UDS_SETBUDDYINT writes the number into that edit box, and
    // UDS_NOTHOUSANDS keeps separators out of it.
    const DWORD spin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    // All bits in "with" must be set and none of those in "without"; a 0 asks for nothing. The
    // format lists must not be sorted, since the settings store the index of an entry. The time
    // adjustment fields must not have ES_NUMBER, which would keep the user from typing a minus
    // sign.
    const struct {
        int dialog;
        int id;
        const wchar_t* className;
        DWORD with;
        DWORD without;
    } kinds[] = {
        {IDD_DATETIME_PAGE, IDC_TITLE, L"Edit", ES_AUTOHSCROLL, ES_NUMBER},
        {IDD_DATETIME_PAGE, IDC_TIME_FORMAT, L"ComboBox", CBS_DROPDOWNLIST, CBS_SORT},
        {IDD_DATETIME_PAGE, IDC_DATE_FORMAT, L"ComboBox", CBS_DROPDOWNLIST, CBS_SORT},
        {IDD_DATETIME_PAGE, IDC_EDIT_TIME_FORMATS, L"Button", 0, BS_DEFPUSHBUTTON},
        {IDD_DATETIME_PAGE, IDC_ADJUST_YEARS, L"Edit", ES_CENTER, ES_NUMBER},
        {IDD_DATETIME_PAGE, IDC_ADJUST_SECONDS, L"Edit", ES_CENTER, ES_NUMBER},
        {IDD_TIMECODE_PAGE, IDC_FORM_SMPTE, L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {IDD_TIMECODE_PAGE, IDC_TIMECODE_TAPE, L"Button", BS_AUTOCHECKBOX, 0},
        {IDD_TIMECODE_PAGE, IDC_START_FRAMES, L"Edit", ES_CENTER, ES_NUMBER},
        {IDD_FORMAT_PAGE, IDC_FONT_BUTTON, L"Button", BS_MULTILINE, 0},
        {IDD_FORMAT_PAGE, IDC_SWATCH_TEXT, L"Static", SS_NOTIFY | SS_SUNKEN, 0},
        {IDD_FORMAT_PAGE, IDC_SWATCH_BACKGROUND, L"Static", SS_NOTIFY | SS_SUNKEN, 0},
        {IDD_FORMAT_PAGE, IDC_TRANSPARENCY_SPIN, L"msctls_updown32", spin, 0},
        {IDD_FORMAT_PAGE, IDC_ALIGNMENT, L"ComboBox", CBS_DROPDOWNLIST, CBS_SORT},
        {IDD_POSITION_PAGE, IDC_POS_X, L"Edit", ES_NUMBER | ES_AUTOHSCROLL, 0},
        {IDD_POSITION_PAGE, IDC_POS_Y_SPIN, L"msctls_updown32", spin, 0},
        {IDD_POSITION_PAGE, IDC_ANGLE, L"Edit", ES_NUMBER, 0},
        {IDD_POSITION_PAGE, IDC_TIME_ABOVE, L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {IDD_POSITION_PAGE, IDC_SINGLE_LINE, L"Button", BS_AUTOCHECKBOX, 0},
        {IDD_FORMAT_EDITOR, IDC_PICTURE, L"Edit", ES_AUTOHSCROLL, 0},
        {IDD_FORMAT_EDITOR, IDC_PICTURE_LIST, L"ListBox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, LBS_SORT},
        {IDD_FORMAT_EDITOR, IDOK, L"Button", BS_DEFPUSHBUTTON, 0},
        {IDD_FORMAT_EDITOR, IDC_EXAMPLE, L"Static", 0, 0},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        const DialogTemplate dialog = Read(k.dialog);
        const DialogItem* item = dialog.Item(k.id);
        ASSERT_NE(item, nullptr);
        // Window class names do not depend on case, so "Edit" and "EDIT" count as the same class.
        EXPECT_EQ(_wcsicmp(item->className.c_str(), k.className), 0) << "class " << testing::PrintToString(item->className);
        // Some styles are made of several bits: CBS_DROPDOWNLIST is 3, while CBS_DROPDOWN is 2.
        // Comparing with the full mask tells them apart.
        EXPECT_EQ(item->style & k.with, k.with);
        EXPECT_EQ(item->style & k.without, 0u);
    }
    const DialogItem* example = Read(IDD_FORMAT_EDITOR).Item(IDC_EXAMPLE);
    ASSERT_NE(example, nullptr);
    EXPECT_TRUE(example->exStyle & WS_EX_STATICEDGE);
}

// Texts of both languages. Controls without an id are found by their English
// text; the twin holds the Russian one at the same place.
TEST_F(PageTemplatesTest, TextsInBothLanguages) {
    // The file name and line break marks are shown to the user literally, so the backslash is
    // doubled in the source. The rows "M" and "m" differ only in case, and the lookup by text must
    // keep them apart. The example control holds "Static" in the template, but the open editor
    // shows an example or nothing there.
    const struct {
        int dialog;
        // A label that the code never addresses has no id of its own to search for, so its English
        // text serves as the key.
        int id;  // -1: found by its English text
        const wchar_t* english;
        const wchar_t* russian;
    } texts[] = {
        {IDD_DATETIME_PAGE, -1, L"Text (%f - filename, \\n - line break)", L"Текст (%f - имя файла, \\n - новая строка)"},
        {IDD_DATETIME_PAGE, -1, L"Time format", L"Формат времени"},
        {IDD_DATETIME_PAGE, IDC_EDIT_TIME_FORMATS, L"Edit time formats", L"Редактировать формат времени"},
        {IDD_DATETIME_PAGE, -1, L"Date format", L"Формат даты"},
        {IDD_DATETIME_PAGE, IDC_EDIT_DATE_FORMATS, L"Edit date formats", L"Редактировать формат даты"},
        {IDD_DATETIME_PAGE, -1, L"Time adjustment (+/-)", L"Коррекция времени (+/-)"},
        {IDD_DATETIME_PAGE, -1, L"Y", L"Г"},
        {IDD_DATETIME_PAGE, -1, L"M", L"М"},
        {IDD_DATETIME_PAGE, -1, L"D", L"Д"},
        {IDD_DATETIME_PAGE, -1, L"H", L"Ч"},
        {IDD_DATETIME_PAGE, -1, L"m", L"м"},
        {IDD_DATETIME_PAGE, -1, L"s", L"с"},
        {IDD_TIMECODE_PAGE, IDC_FORM_SMPTE, L"SMPTE", L"SMPTE"},
        {IDD_TIMECODE_PAGE, IDC_FORM_TIME, L"Time", L"Время"},
        {IDD_TIMECODE_PAGE, IDC_FORM_FRAMES, L"Frames", L"Кадры"},
        {IDD_TIMECODE_PAGE, -1, L"Text (%f - filename, \\n - line break)", L"Текст (%f - имя файла, \\n - новая строка)"},
        {IDD_TIMECODE_PAGE, IDC_TIMECODE_TIMELINE, L"Timecode through Timeline", L"Сквозной таймкод Timeline"},
        {IDD_TIMECODE_PAGE, IDC_TIMECODE_CLIP, L"Timecode of clip", L"Таймкод клипа"},
        {IDD_TIMECODE_PAGE, IDC_TIMECODE_FILE, L"Timecode of source file", L"Таймкод исходного файла"},
        {IDD_TIMECODE_PAGE, IDC_TIMECODE_TAPE, L"Timecode of source tape", L"Таймкод исходной ленты (кассеты)"},
        {IDD_TIMECODE_PAGE, IDC_INITIAL_LABEL, L"Initial", L"Начальное"},
        {IDD_TIMECODE_PAGE, -1, L"hours.minute.seconds.frames", L"часы.минуты.секунды.кадры"},
        {IDD_TIMECODE_PAGE, IDC_SHOW_PREFIX, L"Show prefix", L"Отображать префикс"},
        {IDD_TIMECODE_PAGE, IDC_SHOW_HOURS, L"Show hours", L"Отображать часы"},
        {IDD_TIMECODE_PAGE, IDC_SHOW_FRAMES, L"Show frames", L"Отображать кадры"},
        {IDD_FORMAT_PAGE, -1, L"Font", L"Шрифт"},
        {IDD_FORMAT_PAGE, IDC_FONT_BUTTON, L"Font...", L"Font..."},
        {IDD_FORMAT_PAGE, -1, L"Text color", L"Цвет текста"},
        {IDD_FORMAT_PAGE, -1, L"Transparency", L"Прозрачность"},
        {IDD_FORMAT_PAGE, -1, L"Alignment", L"Выравнивание"},
        {IDD_FORMAT_PAGE, IDC_OUTLINE, L"Outline", L"Контур"},
        {IDD_FORMAT_PAGE, -1, L"Outline color", L"Цвет контура"},
        {IDD_FORMAT_PAGE, IDC_SHADOW, L"Shadow", L"Тень"},
        {IDD_FORMAT_PAGE, -1, L"Shadow color", L"Цвет тени"},
        {IDD_FORMAT_PAGE, IDC_BACKGROUND, L"Background", L"Фон"},
        {IDD_FORMAT_PAGE, -1, L"Background color", L"Цвет фона"},
        {IDD_POSITION_PAGE, -1, L"Position", L"Положение"},
        {IDD_POSITION_PAGE, -1, L"X =", L"X ="},
        {IDD_POSITION_PAGE, -1, L"Y =", L"Y ="},
        {IDD_POSITION_PAGE, IDC_TIME_ABOVE, L"Time above Date", L"время над датой"},
        {IDD_POSITION_PAGE, IDC_DATE_ABOVE, L"Date above Time", L"дата над временем"},
        {IDD_POSITION_PAGE, IDC_SINGLE_LINE, L"In single line", L"в одну строку"},
        {IDD_POSITION_PAGE, -1, L"Angle", L"Угол"},
        {IDD_POSITION_PAGE, -1, L"o", L"o"},
        {IDD_FORMAT_EDITOR, IDC_ADD, L"Add", L"Добавить"},
        {IDD_FORMAT_EDITOR, IDC_UPDATE, L"Update", L"Изменить"},
        {IDD_FORMAT_EDITOR, IDC_REMOVE, L"Remove", L"Удалить"},
        {IDD_FORMAT_EDITOR, IDC_FORMAT_HELP, L"Help", L"Справка"},
        {IDD_FORMAT_EDITOR, IDCANCEL, L"Cancel", L"Отмена"},
        {IDD_FORMAT_EDITOR, IDOK, L"OK", L"OK"},
        {IDD_FORMAT_EDITOR, -1, L"Example for Saturday, May 07 2002, 09:03:07 AM",
         L"Пример для Суббота, 7 мая 2002, 09:03:07 AM"},
        {IDD_FORMAT_EDITOR, IDC_EXAMPLE, L"Static", L"Static"},
    };
    for (const auto& t : texts) {
        // Both numbers go into the trace, because many rows share the id -1 and several share a
        // dialog.
        SCOPED_TRACE(testing::Message() << t.dialog << " " << t.id);
        const auto [english, russian] = ReadTwins(t.dialog);
        const DialogItem* item = t.id < 0 ? english.ItemWithText(t.english) : english.Item(t.id);
        ASSERT_NE(item, nullptr);
        // This matters for controls found by id; for those found by text it confirms that the
        // lookup hit the exact wording.
        EXPECT_EQ(item->text, t.english);
        // The item points into english.items, so subtracting the start of the list gives its
        // index. That index finds the Russian control, which has no key of its own in the table.
        const size_t place = static_cast<size_t>(item - english.items.data());
        // Stops before reading past the end, should the Russian template hold fewer controls.
        ASSERT_LT(place, russian.items.size());
        EXPECT_EQ(russian.items[place].text, t.russian);
    }
}

}  // namespace
