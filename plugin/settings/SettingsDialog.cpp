/*
 * Runs the modal settings dialog on a private copy of the host's settings block. OnInitDialog
 * fills workingSettings, opens the DV source if there is one and builds the tabs; the pages then
 * edit that copy through the dialog reference they are given. One page exists at a time: a tab or
 * mode change destroys it and creates the next. Only OnOk writes the copy back to the host and the
 * registry, so Cancel drops every edit.
 */
#include "plugin/settings/SettingsDialog.h"

#include <commctrl.h>

#include <cstring>
#include <new>

#include "plugin/dv/DvMetadata.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/AboutBox.h"
#include "plugin/settings/DateTimePage.h"
#include "plugin/settings/FormatPage.h"
#include "plugin/settings/FormatPictures.h"
#include "plugin/settings/HelpTopics.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/PositionPage.h"
#include "plugin/settings/RegistryStore.h"
#include "plugin/settings/SettingsPreview.h"
#include "plugin/settings/TimecodePage.h"
#include "plugin/shared/ModuleState.h"

namespace {

constexpr int kPageCount = 3;
// The tab numbers are positions in kTabNames; both must change together.
constexpr int kContentTab = 0;
constexpr int kFormatTab = 1;
constexpr int kPositionTab = 2;
constexpr int32_t kPreviewClientWidth = kPreviewWidth;
constexpr int32_t kPreviewWindowHeight = 270;
constexpr int kShowDurationChars = 8;
// The list position is stored directly as the mode, so the order here must match the mode
// constants.
constexpr const char* kModeNames[] = {"Date and Time of shooting", "Timecode"};
constexpr const char* kTabNames[kPageCount] = {"Content", "Format", "Position"};

}  // namespace

// Returns -1 without showing anything when the record has no settings block; otherwise the result
// is that of RunModal.
INT_PTR CSettingsDialog::Run(HWND owner, HostRecordHandle record) {
    if (!SettingsOf(record)) return -1;  // nothing to edit
    // The host need not have registered the tab and up-down controls.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    hostRecordRef = nullptr;  // set again once the dialog is initialised
    record_ = record;
    return RunModal(owner, IDD_SETTINGS);
}

int CSettingsDialog::SelectedTab() const {
    return static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0));
}

void CSettingsDialog::ShowSelectedPage() {
    const int index = SelectedTab();
    // The old page goes before its successor is created, so two pages never exist side by side.
    page_.reset();
    switch (index) {
        case kContentTab:
            // The Content tab has a page for each kind of caption; any mode other than timecode
            // gets the date and time page.
            if (workingSettings.mode == kModeTimecode) {
                page_.reset(new (std::nothrow) CTimecodePage(*this));
            } else {
                page_.reset(new (std::nothrow) CDateTimePage(*this));
            }
            break;
        case kFormatTab:
            page_.reset(new (std::nothrow) CFormatPage(*this));
            break;
        case kPositionTab:
            page_.reset(new (std::nothrow) CPositionPage(*this));
            break;
        default:
            // Reached when no tab is selected (-1): the dialog is then left without a page.
            return;
    }
    // Without memory or a template the dialog goes on without a page.
    if (page_ && !page_->Create(window_)) page_.reset();
}

void CSettingsDialog::BuildPages() {
    // The selection is read before the tabs are deleted, as it would be lost with them. Thus a
    // mode change keeps the user on the same tab.
    const int selected = tabs_ ? SelectedTab() : 0;
    page_.reset();
    tabs_ = GetDlgItem(window_, IDC_PAGE_TABS);
    SendMessageA(tabs_, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < kPageCount; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kTabNames[i]);
        SendMessageA(tabs_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT area = {};
    GetClientRect(tabs_, &area);
    // The two corners of the rectangle are mapped as two points, from the tab control to the
    // dialog, which is the parent the pages are created with.
    MapWindowPoints(tabs_, window_, reinterpret_cast<POINT*>(&area), 2);
    // FALSE turns the control's rectangle into its display area, the part below the tabs.
    SendMessageA(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 2;
    pageRect_ = area;

    SendMessageA(tabs_, TCM_SETCURSEL, selected < 0 ? 0 : selected, 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be shown explicitly.
    ShowSelectedPage();
}

// The recording time of the clip's first frame, when the source is an open DV file.
SYSTEMTIME CSettingsDialog::FirstFrameTime() const {
    SYSTEMTIME recorded = {};
    // The tests run in this order because the reader may be null, when the source is not DV or
    // memory ran out, or present but not open.
    if (workingSettings.sourceisdv && previewReader && previewReader->opened &&
        ReadRecordingTime(*previewReader, static_cast<uint32_t>(workingSettings.location.sourcestart), &recorded,
                          nullptr)) {
        return recorded;
    }
    return FixedSampleTime();
}

void CSettingsDialog::OpenPreviewReader() {
    // Drops the former reader first, so a source that is not DV leaves none behind.
    previewReader.reset();
    if (!workingSettings.sourceisdv) return;
    char path[MAX_PATH];
    // The stored path need not carry its terminator.
    lstrcpynA(path, workingSettings.location.sourcepath, sizeof(path));
    // A reader that fails to open is kept; it counts as not open.
    previewReader.reset(new (std::nothrow) CDvAviReader(path));
}

// The preview's client area is 360 pixels wide, its window 270 pixels high.
void CSettingsDialog::SizePreview() const {
    HWND preview = GetDlgItem(window_, IDC_PREVIEW);
    RECT window = {};
    RECT client = {};
    GetWindowRect(preview, &window);
    GetClientRect(preview, &client);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&window), 2);
    // The width of both borders together. With a window 204 wide and a client area of 200 this is
    // 4, and the new window is 364 wide, which leaves 360 inside.
    const int frameWidth = (window.right - window.left) - client.right;
    SetWindowPos(preview, nullptr, window.left, window.top, kPreviewClientWidth + frameWidth, kPreviewWindowHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSettingsDialog::OnInitDialog() {
    hostRecordRef = record_;
    previewCursor = static_cast<HCURSOR>(LoadImageA(ModuleHandle(), MAKEINTRESOURCEA(IDC_PREVIEW_CURSOR),
                                                    IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    // The order matters from here on: the reader needs the copied source path, and the sample time
    // needs the reader.
    std::memcpy(&workingSettings, SettingsOf(hostRecordRef), sizeof(workingSettings));
    OpenPreviewReader();
    ShowNumber(window_, IDC_SHOW_DURATION, workingSettings.showduration);
    sampleTime = FirstFrameTime();

    HWND mode = GetDlgItem(window_, IDC_MODE);
    for (const char* name : kModeNames) SendMessageA(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(mode, CB_SETCURSEL, static_cast<WPARAM>(workingSettings.mode), 0);
    // Only a DV source lets the user choose the mode; for others the list merely shows it.
    EnableWindow(mode, workingSettings.sourceisdv != 0);

    BuildPages();
    // A missing "sad" value counts as 1, so the box starts out checked for a new user.
    CheckDlgButton(window_, IDC_SAVE_AS_DEFAULT, ReadDword("sad", 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
    SizePreview();
    MakeOwnerDrawn(GetDlgItem(window_, IDC_PREVIEW));
    return TRUE;  // let the system set the focus
}

void CSettingsDialog::OnModeChanged() {
    // The mode must be stored before BuildPages, which chooses the content page by it.
    workingSettings.mode = static_cast<int32_t>(SendDlgItemMessageA(window_, IDC_MODE, CB_GETCURSEL, 0, 0));
    // The new page's filling and the new mode: one repaint.
    CBuilding building(*this);
    BuildPages();
}

void CSettingsDialog::OnShowDurationChanged() {
    workingSettings.showduration = ReadDecimal(window_, IDC_SHOW_DURATION, kShowDurationChars);
}

void CSettingsDialog::OnPreviewClicked() {
    // The page's window is handed over only while the Position tab is shown; on other tabs the
    // click gets null instead.
    HWND positionPage = page_ && SelectedTab() == kPositionTab ? page_->window() : nullptr;
    PlaceCaptionAtCursor(*this, GetDlgItem(window_, IDC_PREVIEW), positionPage);
}

void CSettingsDialog::OnOk() {
    // Reached through the handle now: the host may have moved the block.
    if (FilterSettings* settings = SettingsOf(hostRecordRef)) {
        // Copied before SaveDefaults runs, because that may trim the title in workingSettings; the
        // host receives the title as typed.
        std::memcpy(settings, &workingSettings, sizeof(workingSettings));
    }
    SaveDefaults(&workingSettings, IsDlgButtonChecked(window_, IDC_SAVE_AS_DEFAULT) == BST_CHECKED ? 1 : 0);
    EndDialog(window_, IDOK);
}

// False means the command was not handled, which includes known controls sending other
// notification codes.
bool CSettingsDialog::OnCommand(int id, int code) {
    switch (id) {
        case IDC_MODE:
            if (code != CBN_SELCHANGE) return false;
            OnModeChanged();
            return true;
        case IDC_SHOW_DURATION:
            if (code != EN_CHANGE) return false;
            OnShowDurationChanged();
            return true;
        case IDC_PREVIEW:
            if (code != STN_CLICKED) return false;
            OnPreviewClicked();
            return true;
        case IDOK:
            OnOk();
            return true;
        case IDCANCEL:
            EndDialog(window_, IDCANCEL);
            return true;
        case IDC_HELP_BUTTON:
            ShowHelpTopic(window_, "Kronex.htm");
            return true;
        case IDC_ABOUT_BUTTON:
            AboutBox(window_);
            return true;
        default:
            return false;
    }
}

void CSettingsDialog::OnDestroy() {
    // The page goes first: its font button holds the font until then.
    page_.reset();
    // Safe to delete only now that the page with its button is gone.
    buttonFont.Reset();
    previewReader.reset();
    // The cursor came from the module's resources: shared, never destroyed.
    previewCursor = nullptr;
    hostRecordRef = nullptr;
}

bool CSettingsDialog::OnNotify(const NMHDR& header) {
    // Both the sender and the code are checked; the selection has already moved when TCN_SELCHANGE
    // arrives, so SelectedTab gives the new tab.
    if (header.idFrom != IDC_PAGE_TABS || header.code != TCN_SELCHANGE) return false;
    ShowSelectedPage();
    return true;
}

bool CSettingsDialog::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID != IDC_PREVIEW) return false;
    DrawPreview(*this, item.hDC, item.rcItem);
    return true;
}

bool CSettingsDialog::OnSetCursor(HWND control) {
    // Other controls, or a cursor that failed to load, are left unhandled here.
    if (!previewCursor || control != GetDlgItem(window_, IDC_PREVIEW)) return false;
    SetCursor(previewCursor);
    return true;
}

INT_PTR RunSettingsDialog(HWND owner, HostRecordHandle record) {
    CSettingsDialog dialog;
    return dialog.Run(owner, record);
}
