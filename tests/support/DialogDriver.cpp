/*
 * Lets a test work the plug-in's settings dialog as a user would. RunSettingsDialog makes the host
 * call on the test's own thread and runs the script on a second one, which finds the dialog by its
 * caption and works it through window messages. Sent messages return once the window has handled
 * them, posted ones at once; waits poll up to a fixed number of steps. Further helpers read
 * controls back and copy a window's pixels to a PNG file or a PixelImage.
 */
#include "tests/support/DialogDriver.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <string>

#include <thread>
#include <vector>

#include "plugin/resources/resource.h"
#include "tools/hostsim/HostSim.h"

namespace {

// 500 steps of 10 ms make about 5 seconds before a wait gives up.
constexpr int kWaitSteps = 500;  // of 10 ms

struct FindArgs {
    const char* caption;
    HWND found;
};

// Takes visible windows of this process alone, so a window of another program with the same
// caption is passed over. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindByCaption(HWND window, LPARAM lParam) {
    auto* args = reinterpret_cast<FindArgs*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(text, args->caption) == 0) {
        args->found = window;
        return FALSE;
    }
    return TRUE;
}

// "#32770" is the window class of dialog boxes, which tells a page from the ordinary controls
// around it.
BOOL CALLBACK FindVisiblePage(HWND child, LPARAM lParam) {
    char className[16] = "";
    GetClassNameA(child, className, sizeof(className));
    if (IsWindowVisible(child) && lstrcmpA(className, "#32770") == 0) {
        *reinterpret_cast<HWND*>(lParam) = child;
        return FALSE;
    }
    return TRUE;
}

// Windows sends no selection notice when a program sets the selection by message, so the parent
// must be told by hand as if the user had chosen.
void NotifyParent(HWND control, int code) {
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

}  // namespace

int32_t RunSettingsDialog(HostSim& host, const std::function<void(HWND dialog)>& script) {
    std::thread driver([&script] {
        HWND dialog = WaitForWindow("Kronex Settings");
        if (!dialog) return;
        // A script starts on what a user sees: the dialog and its page painted.
        WaitForIdle(dialog);
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        script(dialog);
        // A dialog the script left open is cancelled, so that the host call can return. The
        // message is posted, so this thread does not wait for its handling.
        if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const int32_t result = host.Call(1);
    // The thread uses script by reference, so it has to end before this function returns. If the
    // dialog does not appear, the thread gives up by itself after the wait and the script is not
    // run.
    driver.join();
    return result;
}

HWND WaitForWindow(const char* caption) {
    for (int step = 0; step < kWaitSteps; ++step) {
        FindArgs args{caption, nullptr};
        EnumWindows(FindByCaption, reinterpret_cast<LPARAM>(&args));
        if (args.found) return args.found;
        Sleep(10);
    }
    return nullptr;
}

// A window that is hidden but not yet destroyed counts as closed.
bool WaitUntilClosed(HWND window) {
    for (int step = 0; step < kWaitSteps; ++step) {
        if (!IsWindow(window) || !IsWindowVisible(window)) return true;
        Sleep(10);
    }
    return false;
}

// WM_NULL does nothing by itself; the send returns once the window's thread has answered it.
void WaitForIdle(HWND window) {
    SendMessageA(window, WM_NULL, 0, 0);
}

// Takes screen coordinates. The position is read back and set again until it holds, since a real
// mouse can move the cursor in between. There is no pause between tries, and after the last one it
// returns without a report.
void MoveCursor(HWND window, int x, int y) {
    for (int step = 0; step < kWaitSteps; ++step) {
        SetCursorPos(x, y);
        WaitForIdle(window);
        POINT at{};
        if (GetCursorPos(&at) && at.x == x && at.y == y) return;
    }
}

HWND CurrentPage(HWND dialog) {
    HWND page = nullptr;
    EnumChildWindows(dialog, FindVisiblePage, reinterpret_cast<LPARAM>(&page));
    return page;
}

// Clicks the middle of the tab instead of setting the selection, because TCM_SETCURSEL would not
// notify the dialog and its page would not change. The rectangle comes in the tab control's client
// coordinates, as the mouse messages need it.
void SelectTab(HWND dialog, int index) {
    HWND tabs = GetDlgItem(dialog, IDC_PAGE_TABS);
    RECT item{};
    SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    const LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tabs, WM_LBUTTONUP, 0, point);
}

// Anything that is not a combo box is treated as a list box, which has its own messages for the
// same step.
void ChooseItem(HWND control, int index) {
    char className[16] = "";
    GetClassNameA(control, className, sizeof(className));
    if (lstrcmpiA(className, "ComboBox") == 0) {
        SendMessageA(control, CB_SETCURSEL, index, 0);
        NotifyParent(control, CBN_SELCHANGE);
    } else {
        SendMessageA(control, LB_SETCURSEL, index, 0);
        NotifyParent(control, LBN_SELCHANGE);
    }
}

// The old text is selected first, so the first character typed replaces it. With an empty text
// there is nothing to type, and a backspace deletes the selection instead.
void TypeText(HWND edit, const char* text) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (!*text) {
        SendMessageA(edit, WM_CHAR, VK_BACK, 0);
        return;
    }
    // Without the cast a character above 127 would be extended with its sign where char is signed:
    // 0xE9 would arrive as a huge value.
    for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

// Replaces the whole text in one message. Unlike with TypeText, no WM_CHAR passes through the edit
// control.
void PasteText(HWND edit, const char* text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Returns after the button's handler has run, so a button that opens a modal dialog would hold the
// caller until that closes; PostClick does not wait. A disabled button is left alone and gives
// false.
bool Click(HWND button) {
    if (!IsWindowEnabled(button)) return false;
    SendMessageA(button, BM_CLICK, 0, 0);
    return true;
}

void PostClick(HWND control) {
    char className[16] = "";
    GetClassNameA(control, className, sizeof(className));
    if (lstrcmpiA(className, "Button") == 0) {
        PostMessageA(control, BM_CLICK, 0, 0);
        return;
    }
    // A control that is no button gets a press and release near its top left corner, in its own
    // client coordinates.
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

std::string TextOf(HWND control) {
    // Longer text is cut to 511 characters and the closing null.
    char text[512] = "";
    GetWindowTextA(control, text, sizeof(text));
    return text;
}

std::string ItemText(HWND combo, int index) {
    // The length leaves out the closing null, hence the extra element below. An index outside the
    // list gives CB_ERR and so an empty string.
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return "";
    std::vector<char> text(static_cast<size_t>(length) + 1);
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

bool Checked(HWND button) {
    return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND control) {
    return IsWindowEnabled(control) != FALSE;
}

// Does nothing unless KRONEX_SHOTS names a folder. The window is repainted first and copied with
// its frame and title bar, which is why the window DC and window rectangle are used.
void SaveShot(HWND window, const char* name) {
    const char* folder = std::getenv("KRONEX_SHOTS");
    if (!folder || !*folder) return;
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a device context.
    SelectObject(memory, old);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        Gdiplus::GpBitmap* image = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
            // The PNG encoder of GDI+.
            const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
            const std::string path = std::string(folder) + "\\" + name + ".png";
            wchar_t widePath[MAX_PATH] = L"";
            MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH);
            Gdiplus::DllExports::GdipSaveImageToFile(image, widePath, &png, nullptr);
            // The image has to go before GdiplusShutdown, after which GDI+ objects may no longer
            // be used.
            Gdiplus::DllExports::GdipDisposeImage(image);
        }
        Gdiplus::GdiplusShutdown(token);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
}

// Copies the client area into an image that starts out black and stays so if the bitmap cannot be
// made.
PixelImage CaptureClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    PixelImage image(width, height, 0);
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top line first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            // Rows of 32-bit pixels need no padding, so y * width + x finds the pixel. The top
            // byte carries no colour and is cleared, so that it cannot make equal pixels differ.
            for (int x = 0; x < width; ++x) image.At(x, y) = pixels[y * width + x] & 0x00FFFFFF;
        }
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return image;
}

int DifferingPixels(const PixelImage& a, const PixelImage& b) {
    // Images of different size count as wholly different: 2 by 2 against 3 by 2 gives 4 + 6 = 10.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return a.Width() * a.Height() + b.Width() * b.Height();
    int count = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) count += a.At(x, y) != b.At(x, y);
    }
    return count;
}
