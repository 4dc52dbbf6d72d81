/*
 * Shows a modal about box whose version line comes from the version resource of the plug-in's own
 * file. While the dialog initialises, it calls ReadProductVersion, which builds the file's path,
 * loads its version block and copies one string out. When a step fails the version stays empty and
 * the box still opens.
 */
#include "plugin/settings/AboutBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/DialogBase.h"
#include "plugin/shared/ModuleState.h"

namespace {

constexpr size_t kVersionSize = 30;
constexpr size_t kVersionLineSize = 100;
constexpr const char* kVersionEntry = "\\StringFileInfo\\040904b0\\ProductVersion";

class CAboutBox : public CDialogBase {
public:
    void Run(HWND owner) { RunModal(owner, IDD_ABOUT); }

private:
    BOOL OnInitDialog() override {
        char version[kVersionSize];
        ReadProductVersion(version, sizeof(version));
        char line[kVersionLineSize];
        std::snprintf(line, sizeof(line), "Kronex Video Filter Version %s", version);
        SetDlgItemTextA(window_, IDC_VERSION_LINE, line);
        return TRUE;
    }
    // Only OK ends the box; Escape (IDCANCEL) is not handled.
    bool OnCommand(int id, int) override {
        if (id != IDOK) return false;
        EndDialog(window_, IDOK);
        return true;
    }
};

}  // namespace

void ReadProductVersion(char* version, size_t capacity) {
    // The result is made empty before anything can fail, so each later return leaves a terminated
    // string.
    if (capacity == 0) return;
    version[0] = '\0';
    char path[MAX_PATH];
    if (!GetModuleFolder(path, sizeof(path))) return;
    // The plug-in file is found by its shipped name, as the installer writes it.
    const size_t used = std::strlen(path);
    const int length = std::snprintf(path + used, sizeof(path) - used, "\\fl-Kronex.prm");
    // snprintf returns the length without the zero, so a length equal to the room left already
    // means a cut path.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path) - used) return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return;
    void* block = std::malloc(size);
    if (!block) return;
    char* text = nullptr;
    UINT textLength = 0;
    if (GetFileVersionInfoA(path, 0, size, block) &&
        VerQueryValueA(block, kVersionEntry, reinterpret_cast<void**>(&text), &textLength) && text) {
        // text points into block, so it must be copied before the block is freed. lstrcpynA counts
        // the zero: a limit of 30 gives at most 29 characters.
        lstrcpynA(version, text, static_cast<int>(capacity < kVersionSize ? capacity : kVersionSize));
    }
    std::free(block);
}

void AboutBox(HWND owner) {
    CAboutBox box;
    box.Run(owner);
}
