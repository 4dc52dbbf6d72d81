/*
 * Runs the modal settings dialog on a working copy of the host's settings block. RunSettingsDialog
 * starts it, InitDialog fills the shared globals and the controls, and BuildPages sets up the
 * three tabs and shows one page at a time. The mode, the duration and clicks on the preview change
 * workingSettings, from which the preview is drawn. OK copies it back to the host and saves the
 * defaults; Cancel drops it. The state is global, so one dialog can run at a time, and OnDestroy
 * releases what it holds.
 */
#include "plugin/settings/SettingsDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/host/PluginModule.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/AboutBox.h"
#include "plugin/settings/DialogState.h"
#include "plugin/settings/HelpTopics.h"
#include "plugin/settings/RegistryStore.h"
#include "plugin/settings/SettingsPreview.h"

// Filled from the host's block in InitDialog and copied back by AcceptSettings, so edits reach the
// host with OK alone.
FilterSettings workingSettings = {};
SYSTEMTIME sampleTime = {};
// Owned here. Null when the source is not DV; otherwise it may still have failed to open, so test
// opened before reading.
CDvAviReader* previewReader = nullptr;
// Set by InitDialog and cleared by OnDestroy; DrawPreview draws nothing while it is null.
HostRecordHandle hostRecordRef = nullptr;
HFONT formatPageButtonFont = nullptr;
HCURSOR previewCursor = nullptr;

namespace {

constexpr int kPageCount = 3;
// Index of "Position" in kTabNames and of its entry in PageTable's arrays; the three must stay in
// step.
constexpr int kPositionTab = 2;
constexpr int32_t kPreviewClientWidth = kPreviewWidth;
constexpr int32_t kPreviewWindowHeight = 270;
constexpr int kShowDurationChars = 8;
// Saturday, 7 May 2002, 09:03:07.000: the sample of every format example.
constexpr SYSTEMTIME kFixedSample = {2002, 5, 6, 7, 9, 3, 7, 0};
// The list index is stored as workingSettings.mode and the mode selects the entry, so the order
// must match the mode values.
constexpr const char* kModeNames[] = {"Date and Time of shooting", "Timecode"};
constexpr const char* kTabNames[kPageCount] = {"Content", "Format", "Position"};

// The tabs' pages of one dialog, kept in the dialog's user data.
struct PageTable {
    HWND tabs;
    // Null while no page is shown, and also while a new one is still being created.
    HWND currentPage;
    RECT pageRect;  // dialog client coordinates
    // A null entry leaves its tab without a page.
    LPCDLGTEMPLATEA templates[kPageCount];
    DLGPROC handlers[kPageCount];
};

// Open holds of RefreshPreview (CPreviewHold).
int previewHolds = 0;

// Null until BuildPages attaches a table and again after DestroyPageTable, so callers have to
// check it.
PageTable* PageTableOf(HWND dialog) { return reinterpret_cast<PageTable*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A page template of the plug-in's resources, in memory for the life of the module.
LPCDLGTEMPLATEA PageTemplate(int id) {
    HMODULE module = ModuleHandle();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    return loaded ? static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)) : nullptr;
}

// The page window goes while the table is still attached; the pointer is then cleared before the
// memory is freed, so that no later message reaches a freed table.
void DestroyPageTable(HWND dialog) {
    PageTable* table = PageTableOf(dialog);
    if (!table) return;
    if (table->currentPage) DestroyWindow(table->currentPage);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    std::free(table);
}

// Replaces the page window by that of the selected tab. The old one is destroyed first, so
// anything a page shows must already be in the shared settings. With no selection (-1) or no
// template the area stays empty.
void ShowSelectedPage(HWND dialog) {
    PageTable* table = PageTableOf(dialog);
    if (!table) return;
    const int index = static_cast<int>(SendMessageA(table->tabs, TCM_GETCURSEL, 0, 0));
    if (table->currentPage) DestroyWindow(table->currentPage);
    table->currentPage = nullptr;
    if (index < 0 || index >= kPageCount || !table->templates[index]) return;
    table->currentPage =
        CreateDialogIndirectParamA(ModuleHandle(), table->templates[index], dialog, table->handlers[index], 0);
}

// Rebuilds tabs and pages from scratch, at the start and after a mode change, as the mode decides
// which page stands behind the first tab. The selected tab is remembered across the rebuild.
void BuildPages(HWND dialog) {
    int selected = 0;
    if (PageTable* old = PageTableOf(dialog)) {
        selected = static_cast<int>(SendMessageA(old->tabs, TCM_GETCURSEL, 0, 0));
        DestroyPageTable(dialog);
    }
    // Zeroed memory: currentPage must start as null, because ShowSelectedPage destroys whatever it
    // finds there.
    auto* table = static_cast<PageTable*>(std::calloc(1, sizeof(PageTable)));
    if (!table) return;  // the dialog goes on without pages
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(table));

    table->tabs = GetDlgItem(dialog, IDC_PAGE_TABS);
    SendMessageA(table->tabs, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < kPageCount; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kTabNames[i]);
        SendMessageA(table->tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    const bool timecode = workingSettings.mode == kModeTimecode;
    table->templates[0] = PageTemplate(timecode ? IDD_TIMECODE_PAGE : IDD_DATETIME_PAGE);
    table->handlers[0] = timecode ? TimecodePageProc : DateTimePageProc;
    table->templates[1] = PageTemplate(IDD_FORMAT_PAGE);
    table->handlers[1] = FormatPageProc;
    table->templates[2] = PageTemplate(IDD_POSITION_PAGE);
    table->handlers[2] = PositionPageProc;

    RECT area = {};
    GetClientRect(table->tabs, &area);
    MapWindowPoints(table->tabs, dialog, reinterpret_cast<POINT*>(&area), 2);
    // With FALSE the tab control shrinks its window rectangle to the area below the tabs. The
    // rectangle is mapped to dialog coordinates first, since the pages are children of the dialog
    // and not of the tab control.
    SendMessageA(table->tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 2;
    table->pageRect = area;

    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be shown explicitly afterwards.
    SendMessageA(table->tabs, TCM_SETCURSEL, selected < 0 ? 0 : selected, 0);
    ShowSelectedPage(dialog);
}

// The recording time of the clip's first frame, when the source is an open DV file.
SYSTEMTIME FirstFrameTime() {
    SYSTEMTIME recorded = {};
    // The tests run left to right: the reader is dereferenced only once it is known to exist and
    // to be open.
    if (workingSettings.sourceisdv && previewReader && previewReader->opened &&
        ReadRecordingTime(*previewReader, static_cast<uint32_t>(workingSettings.location.sourcestart), &recorded,
                          nullptr)) {
        return recorded;
    }
    return kFixedSample;
}

void OpenPreviewReader() {
    delete previewReader;
    previewReader = nullptr;
    if (!workingSettings.sourceisdv) return;
    char path[MAX_PATH];
    // The stored path need not carry its terminator.
    lstrcpynA(path, workingSettings.location.sourcepath, sizeof(path));
    // A reader that fails to open is kept; it counts as not open.
    previewReader = new CDvAviReader(path);
}

// The preview's client area is 360 pixels wide, its window 270 pixels high.
void SizePreview(HWND preview, HWND dialog) {
    RECT window = {};
    RECT client = {};
    GetWindowRect(preview, &window);
    GetClientRect(preview, &client);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
    // Borders are the window's width less the client's: a window of 204 with a client of 200 gives
    // 4, so the new width is 360 + 4 = 364.
    const int frameWidth = (window.right - window.left) - client.right;
    SetWindowPos(preview, nullptr, window.left, window.top, kPreviewClientWidth + frameWidth, kPreviewWindowHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitDialog(HWND dialog, HostRecordHandle record) {
    hostRecordRef = record;
    // PageTableOf must read null here, or BuildPages would take a leftover value for an old table.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    previewCursor = static_cast<HCURSOR>(LoadImageA(ModuleHandle(), MAKEINTRESOURCEA(IDC_PREVIEW_CURSOR),
                                                    IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    std::memcpy(&workingSettings, SettingsOf(record), sizeof(workingSettings));
    // Needs the working copy above, and must come before FirstFrameTime, which reads through the
    // reader.
    OpenPreviewReader();
    char duration[16];
    std::snprintf(duration, sizeof(duration), "%d", static_cast<int>(workingSettings.showduration));
    SetDlgItemTextA(dialog, IDC_SHOW_DURATION, duration);
    sampleTime = FirstFrameTime();

    HWND mode = GetDlgItem(dialog, IDC_MODE);
    for (const char* name : kModeNames) SendMessageA(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(mode, CB_SETCURSEL, static_cast<WPARAM>(workingSettings.mode), 0);
    // Without a DV source the mode cannot be changed.
    EnableWindow(mode, workingSettings.sourceisdv != 0);

    BuildPages(dialog);
    // A missing "sad" value counts as 1, so the box starts out checked.
    CheckDlgButton(dialog, IDC_SAVE_AS_DEFAULT, ReadDword("sad", 1) != 0 ? BST_CHECKED : BST_UNCHECKED);

    HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
    SizePreview(preview, dialog);
    const LONG_PTR style = GetWindowLongPtrA(preview, GWL_STYLE);
    // The static control's type is a number in the SS_TYPEMASK bits, not a set of flags, so the
    // old type is cleared first. From then on the control asks for its picture with WM_DRAWITEM.
    SetWindowLongPtrA(preview, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_OWNERDRAW);
}

// At most 8 characters as a signed decimal: leading blanks, a sign, digits up
// to the first other character; no digits gives 0.
int32_t ReadShowDuration(HWND dialog) {
    // The size passed includes the terminator, hence the extra character. "12ab" gives 12 and an
    // empty field 0; eight digits, at most 99999999, always fit in 32 bits.
    char text[kShowDurationChars + 1] = {};
    GetDlgItemTextA(dialog, IDC_SHOW_DURATION, text, sizeof(text));
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

void AcceptSettings(HWND dialog) {
    // Reached through the handle now: the host may have moved the block.
    if (FilterSettings* settings = SettingsOf(hostRecordRef)) {
        std::memcpy(settings, &workingSettings, sizeof(workingSettings));
    }
    // Runs after the copy to the host because it trims the title in workingSettings; the host's
    // block keeps the title as typed.
    SaveDefaults(&workingSettings, IsDlgButtonChecked(dialog, IDC_SAVE_AS_DEFAULT) == BST_CHECKED ? 1 : 0);
    EndDialog(dialog, IDOK);
}

// Null unless the position tab is selected and its page exists; PlaceCaptionAtCursor then moves
// the caption without filling any edits.
HWND PositionPageShown(HWND dialog) {
    const PageTable* table = PageTableOf(dialog);
    if (!table || SendMessageA(table->tabs, TCM_GETCURSEL, 0, 0) != kPositionTab) return nullptr;
    return table->currentPage;
}

// Returns true when the notification was handled; other codes from the same controls fall through
// to the system.
bool OnCommand(HWND dialog, int id, int code) {
    switch (id) {
        case IDC_MODE:
            if (code != CBN_SELCHANGE) return false;
            workingSettings.mode = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_MODE, CB_GETCURSEL, 0, 0));
            {
                // The new page's filling and the new mode: one repaint.
                CPreviewHold hold(GetDlgItem(dialog, IDC_PREVIEW));
                BuildPages(dialog);
            }
            return true;
        case IDC_SHOW_DURATION:
            if (code != EN_CHANGE) return false;
            workingSettings.showduration = ReadShowDuration(dialog);
            return true;
        case IDC_PREVIEW:
            if (code != STN_CLICKED) return false;
            PlaceCaptionAtCursor(GetDlgItem(dialog, IDC_PREVIEW), PositionPageShown(dialog));
            return true;
        case IDOK:
            AcceptSettings(dialog);
            return true;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return true;
        case IDC_HELP_BUTTON:
            ShowHelpTopic(dialog, "Kronex.htm");
            return true;
        case IDC_ABOUT_BUTTON:
            AboutBox(dialog);
            return true;
        default:
            return false;
    }
}

void OnDestroy(HWND dialog) {
    // The page goes first: its font button holds the font until then.
    DestroyPageTable(dialog);
    if (formatPageButtonFont) DeleteObject(formatPageButtonFont);
    formatPageButtonFont = nullptr;
    delete previewReader;
    previewReader = nullptr;
    // The cursor came from the module's resources: shared, never destroyed.
    previewCursor = nullptr;
    hostRecordRef = nullptr;
}

}  // namespace

void PlacePage(HWND page) {
    const PageTable* table = PageTableOf(GetParent(page));
    if (!table) return;
    const RECT& area = table->pageRect;
    // HWND_TOP puts the page above the tab control, its sibling, which covers the same area.
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_SHOWWINDOW);
}

// Accepts any direct child of the dialog, as the preview is looked up through the parent. During a
// hold the request is dropped; the end of the last hold repaints instead.
void RefreshPreview(HWND page) {
    if (previewHolds > 0) return;
    HWND preview = GetDlgItem(GetParent(page), IDC_PREVIEW);
    InvalidateRect(preview, nullptr, FALSE);
    UpdateWindow(preview);
}

CPreviewHold::CPreviewHold(HWND window) : window_(window) { ++previewHolds; }

// Holds nest: with two open, the first to end leaves the count at 1 and paints nothing, the second
// brings it to 0 and repaints once, whether or not a refresh was requested.
CPreviewHold::~CPreviewHold() {
    if (--previewHolds == 0) RefreshPreview(window_);
}

// Returns the value given to EndDialog, IDOK or IDCANCEL, or -1 when the record has no settings or
// the dialog cannot be created.
INT_PTR RunSettingsDialog(HWND owner, HostRecordHandle record) {
    if (!SettingsOf(record)) return -1;  // nothing to edit
    // The host need not have registered the tab and up-down controls.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    hostRecordRef = nullptr;  // set again once the dialog is initialised
    return DialogBoxParamA(ModuleHandle(), MAKEINTRESOURCEA(IDD_SETTINGS), owner, SettingsDialogProc,
                           reinterpret_cast<LPARAM>(record));
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitDialog(dialog, reinterpret_cast<HostRecordHandle>(lParam));
            return TRUE;  // let the system set the focus
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom != IDC_PAGE_TABS || header->code != TCN_SELCHANGE) return FALSE;
            ShowSelectedPage(dialog);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (wParam != IDC_PREVIEW) return FALSE;
            DrawPreview(item->hDC, item->rcItem);
            return TRUE;
        }
        case WM_SETCURSOR:
            if (!previewCursor || reinterpret_cast<HWND>(wParam) != GetDlgItem(dialog, IDC_PREVIEW)) return FALSE;
            SetCursor(previewCursor);
            // A dialog procedure passes the message's result through DWLP_MSGRESULT; TRUE stops
            // further processing, which would otherwise set the cursor again.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_DESTROY:
            OnDestroy(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}
