/*
 * Edits one list of date or time pictures in a modal dialog that works on its own copy. InitEditor
 * copies the shared list into EditorState, the button handlers change that copy and the list box
 * in step, and Accept writes it back and saves it. The list box shows only the user's slots, so
 * line n stands for slot n + kFirstUserSlot; this mapping holds only while the box keeps its lines
 * in slot order, unsorted. Add and Update check a picture before storing it, while typing only
 * renews the example.
 */
#include "plugin/settings/FormatListEditor.h"

#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/DialogBase.h"
#include "plugin/settings/FormatListStore.h"
#include "plugin/settings/HelpTopics.h"

namespace {

// A picture as typed: the registry load keeps at most 28 characters of a slot.
constexpr int kPictureChars = 28;

// The editor's private copy of one list. Slots below count are in use, and those below
// kFirstUserSlot are never shown or changed here.
struct EditorState {
    PictureList list;
    char slots[kFormatSlots][kFormatSize];
    uint32_t count;
};

// Text beyond 28 characters is cut off, and the result is terminated even when nothing could be
// read.
void ReadPicture(HWND editor, char (&picture)[kPictureChars + 1]) {
    picture[0] = '\0';
    GetDlgItemTextA(editor, IDC_PICTURE, picture, sizeof(picture));
}

// Valid when the system can apply the picture to the sample. An empty picture
// would be dropped by the next registry load, so it is refused too.
bool IsValidPicture(const EditorState& state, const char* picture) {
    char text[kFormattedSize];
    return picture[0] != '\0' && FormatWithPicture(state.list, picture, FixedSampleTime(), text);
}

void ShowExample(HWND editor, const EditorState& state, const char* picture) {
    char text[kFormattedSize];
    FormatWithPicture(state.list, picture, FixedSampleTime(), text);
    SetDlgItemTextA(editor, IDC_EXAMPLE, text);
}

void RefuseInvalid(HWND editor) {
    MessageBoxA(editor, "Invalid format. See help.", "Error!", MB_OK | MB_ICONERROR);
}

HWND ListBox(HWND editor) {
    return GetDlgItem(editor, IDC_PICTURE_LIST);
}

int LineCount(HWND editor) {
    return static_cast<int>(SendMessageA(ListBox(editor), LB_GETCOUNT, 0, 0));
}

// Without a selection this is LB_ERR, which is -1; the callers test for a negative line before
// they turn it into a slot.
int SelectedLine(HWND editor) {
    return static_cast<int>(SendMessageA(ListBox(editor), LB_GETCURSEL, 0, 0));
}

void EnableButton(HWND editor, int id, bool enabled) {
    EnableWindow(GetDlgItem(editor, id), enabled ? TRUE : FALSE);
}

void ShowSelection(HWND editor, const EditorState& state) {
    const int line = SelectedLine(editor);
    if (line < 0 || line >= LineCount(editor)) return;
    const char* picture = state.slots[line + kFirstUserSlot];
    // Setting the text also raises EN_CHANGE on the edit, whose handler in OnCommand shows the
    // example for the text it reads back.
    SetDlgItemTextA(editor, IDC_PICTURE, picture);
    ShowExample(editor, state, picture);
}

void FillListBox(HWND editor, const EditorState& state) {
    HWND box = ListBox(editor);
    // An empty box has no selection to keep: its first line is the one to show.
    int remembered = LineCount(editor) == 0 ? 0 : SelectedLine(editor);
    // The reset drops the selection along with the lines, so the selected line had to be read
    // before it.
    SendMessageA(box, LB_RESETCONTENT, 0, 0);
    for (uint32_t slot = kFirstUserSlot; slot < state.count; ++slot) {
        SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.slots[slot]));
    }
    const int lines = LineCount(editor);
    if (lines == 0) return;
    if (remembered < 0 || remembered >= lines) remembered = lines - 1;
    SendMessageA(box, LB_SETCURSEL, remembered, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the edit and the example are filled by a direct
    // call.
    ShowSelection(editor, state);
}

void InitEditor(HWND editor, EditorState* state) {
    SetWindowTextA(editor, state->list == PictureList::Time ? "Time Format" : "Date Format");
    const PictureListRef source = ListOf(state->list);
    std::memcpy(state->slots, source.slots, sizeof(state->slots));
    state->count = *source.count;
    SetDlgItemTextA(editor, IDC_EXAMPLE, "");
    FillListBox(editor, *state);
    // Add needs a free slot, while Update and Remove need at least one user picture. Add and
    // Remove keep the buttons to this rule as count changes.
    EnableButton(editor, IDC_ADD, state->count < kFormatSlots);
    EnableButton(editor, IDC_UPDATE, state->count > kFirstUserSlot);
    EnableButton(editor, IDC_REMOVE, state->count > kFirstUserSlot);
}

void Add(HWND editor, EditorState& state) {
    if (state.count >= kFormatSlots) return;
    char picture[kPictureChars + 1];
    ReadPicture(editor, picture);
    if (!IsValidPicture(state, picture)) {
        RefuseInvalid(editor);
        return;
    }
    // The list box holds one line per user slot, so the new line's slot is count.
    std::memcpy(state.slots[state.count], picture, sizeof(picture));
    // The box returns the position of the new line, which is selected so that a following Update
    // or Remove acts on the picture just added.
    const LRESULT line = SendMessageA(ListBox(editor), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(picture));
    SendMessageA(ListBox(editor), LB_SETCURSEL, line, 0);
    ++state.count;
    if (state.count >= kFormatSlots) EnableButton(editor, IDC_ADD, false);
    EnableButton(editor, IDC_UPDATE, true);
    EnableButton(editor, IDC_REMOVE, true);
}

void Update(HWND editor, EditorState& state) {
    const int line = SelectedLine(editor);
    if (state.count <= kFirstUserSlot || line < 0 || line >= LineCount(editor)) return;
    char picture[kPictureChars + 1];
    ReadPicture(editor, picture);
    if (!IsValidPicture(state, picture)) {
        RefuseInvalid(editor);
        return;
    }
    std::memcpy(state.slots[line + kFirstUserSlot], picture, sizeof(picture));
    HWND box = ListBox(editor);
    // A list box has no message to replace a line's text, so the line is deleted and inserted at
    // the same place. This loses the selection, which is set again afterwards.
    SendMessageA(box, LB_DELETESTRING, line, 0);
    SendMessageA(box, LB_INSERTSTRING, line, reinterpret_cast<LPARAM>(picture));
    SendMessageA(box, LB_SETCURSEL, line, 0);
}

void Remove(HWND editor, EditorState& state) {
    const int line = SelectedLine(editor);
    if (state.count <= kFirstUserSlot || line < 0 || line >= LineCount(editor)) return;
    SendMessageA(ListBox(editor), LB_DELETESTRING, line, 0);
    for (uint32_t slot = line + kFirstUserSlot; slot + 1 < state.count; ++slot) {
        std::memcpy(state.slots[slot], state.slots[slot + 1], kFormatSize);
    }
    std::memset(state.slots[state.count - 1], 0, kFormatSize);
    --state.count;
    // After the last user picture is gone there is no line to select. The edit keeps its text, so
    // the same picture can be added again.
    if (state.count <= kFirstUserSlot) {
        EnableButton(editor, IDC_UPDATE, false);
        EnableButton(editor, IDC_REMOVE, false);
        EnableButton(editor, IDC_ADD, true);
        return;
    }
    const int lines = LineCount(editor);
    SendMessageA(ListBox(editor), LB_SETCURSEL, line < lines ? line : lines - 1, 0);
    ShowSelection(editor, state);
    EnableButton(editor, IDC_ADD, true);
}

void Accept(HWND editor, const EditorState& state) {
    const PictureListRef target = ListOf(state.list);
    // The whole array is copied, cleared slots included, so no removed picture stays behind in the
    // shared list. This must come before SaveFormatLists, which is given no list and writes the
    // current ones.
    std::memcpy(target.slots, state.slots, sizeof(state.slots));
    *target.count = state.count;
    SaveFormatLists();
    EndDialog(editor, IDOK);
}

class CFormatListEditor : public CDialogBase {
public:
    // The list must be known before the dialog runs, because InitEditor uses it to choose the
    // title and the pictures to copy.
    explicit CFormatListEditor(PictureList list) { state_.list = list; }

    INT_PTR Run(HWND owner) { return RunModal(owner, IDD_FORMAT_EDITOR); }

private:
    BOOL OnInitDialog() override {
        InitEditor(window_, &state_);
        return TRUE;  // let the system set the focus
    }
    bool OnCommand(int id, int code) override;

    EditorState state_{};
};

bool CFormatListEditor::OnCommand(int id, int code) {
    switch (id) {
        case IDC_ADD:
            Add(window_, state_);
            return true;
        case IDC_UPDATE:
            Update(window_, state_);
            return true;
        case IDC_REMOVE:
            Remove(window_, state_);
            return true;
        case IDC_FORMAT_HELP:
            ShowHelpTopic(window_, "Format.htm");
            return true;
        case IDC_PICTURE:
            // An unfinished picture is normal while typing, so no error box appears here; the
            // check waits for Add or Update.
            if (code == EN_CHANGE) {
                char picture[kPictureChars + 1];
                ReadPicture(window_, picture);
                ShowExample(window_, state_, picture);
            }
            return true;
        case IDC_PICTURE_LIST:
            if (code == LBN_SELCHANGE) ShowSelection(window_, state_);
            return true;
        case IDOK:
            Accept(window_, state_);
            return true;
        case IDCANCEL:
            // Nothing has to be undone, since the changes so far were made only to state_.
            EndDialog(window_, IDCANCEL);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The editor can live on the stack because the modal run returns only after the dialog has ended.
INT_PTR RunFormatListEditor(HWND owner, PictureList list) {
    CFormatListEditor editor(list);
    return editor.Run(owner);
}
