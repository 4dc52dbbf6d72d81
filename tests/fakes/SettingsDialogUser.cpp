// Plays the user of the settings dialog that another program of this Wine
// session shows: waits for it, types a show-duration, clears "Save as default"
// (the defaults of later runs stay as they are), presses OK, and prints
// what the preview showed as the share of its pixels that are not black. With
// KRONEX_SHOTS naming a folder, the dialog's picture is saved there first.
// usage: SettingsDialogUser.exe SECONDS
#include <windows.h>

#include <cstdio>

#include "tests/support/DialogDriver.h"

namespace {

constexpr int kShowDurationEdit = 1064;
constexpr int kPreviewControl = 1000;
constexpr int kSaveAsDefaultBox = 1024;
constexpr int kWaitSteps = 600;  // of 100 ms

double LitShare(HWND preview) {
    RECT client{};
    GetClientRect(preview, &client);
    HDC screen = GetDC(preview);
    int lit = 0;
    int all = 0;
    for (int y = 0; y < client.bottom; y += 4) {
        for (int x = 0; x < client.right; x += 4) {
            lit += (GetPixel(screen, x, y) & 0x00FFFFFF) != 0;
            ++all;
        }
    }
    ReleaseDC(preview, screen);
    return all ? static_cast<double>(lit) / all : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HWND dialog = nullptr;
    for (int step = 0; step < kWaitSteps && !(dialog && IsWindowVisible(dialog)); ++step) {
        Sleep(100);
        dialog = FindWindowA(nullptr, "Kronex Settings");
    }
    if (!dialog) {
        std::fprintf(stderr, "no settings dialog appeared\n");
        return 1;
    }
    Sleep(500);  // the first paint of the preview
    std::printf("preview lit %.2f\n", LitShare(GetDlgItem(dialog, kPreviewControl)));
    SaveShot(dialog, "settings-dialog");
    SendDlgItemMessageA(dialog, kShowDurationEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1]));
    if (SendDlgItemMessageA(dialog, kSaveAsDefaultBox, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        SendDlgItemMessageA(dialog, kSaveAsDefaultBox, BM_CLICK, 0, 0);
    }
    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
    return 0;
}
