/*
 * Operates a property sheet wizard through window messages and polls for the effects. WaitForSheet
 * has to succeed first, because it sets sheet_, from which the page, control and button methods
 * start. The page is asked for anew on each use, so controls are looked up on whichever page is
 * current. Press only posts its request, so a caller follows it with WaitForPage, WaitForButtons
 * or AnswerMessageBox; the waits go through WaitUntil, which applies patience_.
 */
#include "tools/wizarddriver/WizardDriver.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Button ids of the system's wizard.
constexpr int kBackButton = 0x3023;
constexpr int kNextButton = 0x3024;
constexpr int kFinishButton = 0x3025;

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0.
// With patience_ 3, a timeout of 10000 allows 30 seconds.
bool WizardDriver::WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) const {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs * patience_) return false;
        Sleep(10);
    }
    return true;
}

HWND WizardDriver::FindMessageBox() const {
    return FindProcessDialog(process_, DialogKind::kMessageBox, sheet_);
}

bool WizardDriver::WaitForSheet() {
    return WaitUntil(
        [this] {
            // Each poll replaces sheet_, so a dialog without a current page is not settled on
            // while the wizard is still coming up.
            sheet_ = FindProcessDialog(process_, DialogKind::kOtherThanMessageBox);
            return sheet_ != nullptr && Page() != nullptr;
        },
        10000);
}

HWND WizardDriver::Page() const {
    return IsWindow(sheet_) ? reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
}

int WizardDriver::CurrentPage() const {
    HWND page = Page();
    return page ? static_cast<int>(SendMessageW(sheet_, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0)) : -1;
}

bool WizardDriver::WaitForPage(int index, DWORD timeoutMs) {
    return WaitUntil([&] { return CurrentPage() == index; }, timeoutMs);
}

// Posted rather than sent: a button may open a modal message box, and a sent message would not
// return until that box was answered, perhaps by this same thread.
void WizardDriver::Press(int psbtn) { PostMessageW(sheet_, PSM_PRESSBUTTON, static_cast<WPARAM>(psbtn), 0); }

// Combines the flags of the buttons: Back and Cancel enabled with a greyed Finish give 1 + 8 + 16
// = 25. A hidden button adds nothing.
int WizardDriver::Buttons() const {
    auto shown = [this](int id) {
        HWND button = GetDlgItem(sheet_, id);
        return button && IsWindowVisible(button);
    };
    auto enabled = [this, &shown](int id) { return shown(id) && IsWindowEnabled(GetDlgItem(sheet_, id)); };
    int state = 0;
    if (enabled(kBackButton)) state |= kBack;
    if (enabled(kNextButton)) state |= kNext;
    if (enabled(kFinishButton)) state |= kFinish;
    if (shown(kFinishButton) && !enabled(kFinishButton)) state |= kDisabledFinish;
    if (enabled(IDCANCEL)) state |= kCancel;
    return state;
}

int WizardDriver::WaitForButtons(int expected) {
    WaitUntil([&] { return Buttons() == expected; }, 3000);
    // Read again whether or not the wait succeeded, so a caller sees the actual state when it
    // differs from the expected one.
    return Buttons();
}

// Sent, so the page has handled the click by the time this returns.
void WizardDriver::Click(int id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }

void WizardDriver::SelectLine(int comboId, int index) {
    HWND combo = Control(comboId);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // A selection made with the mouse reports itself to the page.
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

bool WizardDriver::IsChecked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::wstring WizardDriver::Text(int id) const { return WindowText(Control(id)); }

std::vector<std::wstring> WizardDriver::ComboLines(int id) const {
    std::vector<std::wstring> lines;
    HWND combo = Control(id);
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t line[256] = {};
        // 255 characters and the terminator fill the buffer. A longer line is added as an empty
        // string, which keeps the positions equal to the combo's indexes.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256) {
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        }
        lines.push_back(line);
    }
    return lines;
}

AnsweredBox WizardDriver::AnswerMessageBox(DWORD timeoutMs) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindMessageBox()) != nullptr; }, timeoutMs)) return {};
    Sleep(100);  // let it paint, for a screenshot taken meanwhile
    // The :: picks the free function, which this member hides. It does not use WaitUntil, so
    // patience_ is applied here.
    return ::AnswerMessageBox(box, 5000 * patience_);
}

void WizardDriver::Shot(const char* name) const {
    const char* folder = std::getenv("KRONEX_SHOT_DIR");
    if (!folder || !*folder || !IsWindow(sheet_)) return;
    Sleep(400);  // the page and the posted button changes have painted
    RECT rect = {};
    GetWindowRect(sheet_, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up, the order a BMP file stores them in, so the
    // bits can be written as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch drawing calls; the copy must be finished before bits is read directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + imageSize;
    char path[MAX_PATH];
    std::snprintf(path, MAX_PATH, "%s\\%s.bmp", folder, name);
    if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
        std::fwrite(bits, 1, imageSize, out);
        std::fclose(out);
    }
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void WizardDriver::CloseSheet() {
    WaitUntil(
        [this] {
            // The condition does the work here, once per poll. An open box is answered before
            // Cancel is posted, and if Cancel brings up another box, the next round answers that
            // one.
            if (HWND box = FindMessageBox()) SendMessageW(box, WM_COMMAND, IDOK, 0);
            if (IsWindow(sheet_)) PostMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            Sleep(50);
            return !IsWindow(sheet_);
        },
        10000);
}
