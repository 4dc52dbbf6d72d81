// HostCheck: a host of our own that follows the interface's byte offsets. It loads
// fl-Kronex.prm from its own folder as the editor does, calls xFilter with each
// selector and prints one line per result, the same in every build, so that the
// 32-bit deliverable and the 64-bit build can be compared line by line.
//   HostCheck <PAL DV AVI file, Windows path> [--dialog]
// Ends with "N passed, N failed"; exits with 1 when anything failed. --dialog
// (it needs a display) also types positions into the settings dialog's position page.
#include <windows.h>

#include <commctrl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/PixelPosition.h"
#include "tools/hostsim/HostSim.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
constexpr int32_t kInstance = 3;
constexpr int32_t kClipStart = 100;
constexpr int32_t kUnsupported = -100;
// Shadow and outline may reach a little above and left of the caption's anchor.
constexpr int32_t kCaptionMargin = 16;

// Offsets in the 506-byte settings block: the host keeps it as bytes.
constexpr size_t kSettingsSize = 506;
constexpr size_t kAtColor = 2;
constexpr size_t kAtTransp = 14;
constexpr size_t kAtSourcePath = 18;
constexpr size_t kAtSourceStart = 278;
constexpr size_t kAtClipStart = 282;
constexpr size_t kAtFrameRect = 286;
constexpr size_t kAtMode = 302;
constexpr size_t kAtFontHeight = 306;
constexpr size_t kAtFontFace = 334;
constexpr size_t kAtAnchorX = 370;
constexpr size_t kAtAnchorY = 378;
constexpr size_t kAtTimeFormat = 386;
constexpr size_t kAtDateFormat = 390;
constexpr size_t kAtLines = 402;
constexpr size_t kAtTimecodeMode = 418;
constexpr size_t kAtSourceIsDv = 426;
constexpr size_t kAtFlags = 486;

constexpr const char kCheckKeyRoot[] = "Software\\Kronex HostCheck";

int passed = 0;
int failed = 0;

void Check(bool ok, const char* format, ...) {
    std::printf("%s ", ok ? "ok  " : "FAIL");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    ++(ok ? passed : failed);
}

int32_t I32At(const uint8_t* block, size_t offset) {
    int32_t value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

double F64At(const uint8_t* block, size_t offset) {
    double value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

// FNV-1a: a short fingerprint of a byte block for the comparison of two outputs.
uint32_t Fingerprint(const uint8_t* bytes, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// Points this process's HKEY_CURRENT_USER at a new empty key, so that the plug-in
// starts from its defaults whatever the user has saved; the key goes on exit.
class EmptyUserKey {
public:
    EmptyUserKey() {
        std::snprintf(path_, sizeof(path_), "%s\\%lu", kCheckKeyRoot, GetCurrentProcessId());
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        overridden_ = RegOverridePredefKey(HKEY_CURRENT_USER, key_) == ERROR_SUCCESS;
    }
    ~EmptyUserKey() {
        if (overridden_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (!key_) return;
        RegDeleteTreeA(key_, nullptr);
        RegCloseKey(key_);
        RegDeleteKeyA(HKEY_CURRENT_USER, path_);
        // Fails while another check runs; that one removes it.
        RegDeleteKeyA(HKEY_CURRENT_USER, kCheckKeyRoot);
    }
    EmptyUserKey(const EmptyUserKey&) = delete;
    EmptyUserKey& operator=(const EmptyUserKey&) = delete;

    bool Active() const { return overridden_; }

private:
    char path_[64] = {};
    HKEY key_ = nullptr;
    bool overridden_ = false;
};

bool PluginNextToProgram(char* path, DWORD capacity) {
    const DWORD length = GetModuleFileNameA(nullptr, path, capacity);
    if (length == 0 || length >= capacity) return false;
    char* slash = std::strrchr(path, '\\');
    const char* name = "fl-Kronex.prm";
    const size_t folder = slash ? static_cast<size_t>(slash - path + 1) : 0;
    if (capacity - folder <= std::strlen(name)) return false;
    std::strcpy(path + folder, name);
    return true;
}

void CheckSelectorsWithoutWork(HostSim& host) {
    const struct {
        int16_t selector;
        int32_t result;
    } cases[] = {{4, 0x4000}, {8, 0}, {2, kUnsupported}, {3, kUnsupported}, {5, kUnsupported},
                 {7, kUnsupported}, {9, kUnsupported}, {-1, kUnsupported}};
    for (const auto& c : cases) {
        const int32_t result = host.Call(c.selector);
        Check(result == c.result, "selector %d returns %d (0x%X)", c.selector, result, static_cast<unsigned>(result));
    }
}

void CheckPixelFormats(HostSim& host) {
    host.Host().pixelFormatIndex = 0;
    host.Host().pixelFormatOut = 0;
    int32_t result = host.Call(kSelectorPixelFormat);
    char format[5] = {};
    std::memcpy(format, &host.Host().pixelFormatOut, 4);
    Check(result == 0 && std::strcmp(format, "bgra") == 0, "selector 6, format 0: returns %d, format \"%s\"", result,
          format);

    host.Host().pixelFormatIndex = 1;
    host.Host().pixelFormatOut = 0x12345678;
    result = host.Call(kSelectorPixelFormat);
    Check(result == 1 && host.Host().pixelFormatOut == 0x12345678u, "selector 6, format 1: returns %d, format untouched",
          result);
}

// The block the setup selector builds on an empty registry: key fields, then all
// bytes in hexadecimal.
bool CheckNewSettings(HostSim& host) {
    const int32_t result = host.Call(kSelectorSetup);
    const uint8_t* block = host.Host().settingsHandle ? reinterpret_cast<const uint8_t*>(*host.Host().settingsHandle)
                                                      : nullptr;
    Check(result == 0 && block, "selector 1 (first setup): returns %d, settings block %s", result,
          block ? "created" : "missing");
    if (!block) return false;

    Check(I32At(block, kAtColor) == 0x00E0E0E0, "settings: color 0x%08X", I32At(block, kAtColor));
    Check(I32At(block, kAtFrameRect + 8) == kWidth && I32At(block, kAtFrameRect + 12) == kHeight,
          "settings: framerect %d,%d,%d,%d", I32At(block, kAtFrameRect), I32At(block, kAtFrameRect + 4),
          I32At(block, kAtFrameRect + 8), I32At(block, kAtFrameRect + 12));
    Check(I32At(block, kAtMode) == 0 && I32At(block, kAtSourceIsDv) == 0 && block[kAtSourcePath] == 0,
          "settings: mode %d, sourceisdv %d, no source path", I32At(block, kAtMode), I32At(block, kAtSourceIsDv));
    Check(I32At(block, kAtFontHeight) < 0 && std::strncmp(reinterpret_cast<const char*>(block + kAtFontFace), "Arial",
                                                          LF_FACESIZE) == 0,
          "settings: font height %d, face \"%.31s\"", I32At(block, kAtFontHeight),
          reinterpret_cast<const char*>(block + kAtFontFace));
    Check(F64At(block, kAtAnchorX) == 0.08 && F64At(block, kAtAnchorY) == 0.75, "settings: anchor %.2f, %.2f",
          F64At(block, kAtAnchorX), F64At(block, kAtAnchorY));
    std::printf("     settings: transp %d, timeformat %d, dateformat %d, lines %d, timecodemode 0x%X, flags 0x%X\n",
                I32At(block, kAtTransp), I32At(block, kAtTimeFormat), I32At(block, kAtDateFormat),
                I32At(block, kAtLines), static_cast<unsigned>(I32At(block, kAtTimecodeMode)),
                static_cast<unsigned>(I32At(block, kAtFlags)));
    std::printf("     settings: %u bytes, fingerprint 0x%08X\n", static_cast<unsigned>(kSettingsSize),
                Fingerprint(block, kSettingsSize));
    for (size_t row = 0; row < kSettingsSize; row += 32) {
        std::printf("     %03u:", static_cast<unsigned>(row));
        for (size_t i = row; i < row + 32 && i < kSettingsSize; ++i) std::printf(" %02X", block[i]);
        std::printf("\n");
    }
    return true;
}

// One frame through the execute selector with the clip at timeline frame 100: an
// empty segment leads the scan there, then the media under our effect node.
void CheckExecute(HostSim& host, const char* clipPath) {
    host.PlaceClip(clipPath, kClipStart);

    FrameBufferHandle source = host.NewFrame(kWidth, kHeight);
    FrameBufferHandle destination = host.NewFrame(kWidth, kHeight);
    uint8_t* sourcePixels = host.Pixels(source);
    for (size_t i = 0; i < kFrameBytes; ++i) sourcePixels[i] = static_cast<uint8_t>(i * 7 / 5);
    host.SetFrames(source, destination);
    host.Host().frameTime = 0;

    const int32_t result = host.Call(kSelectorExecute);
    Check(result == 0, "selector 0 (execute) returns %d", result);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(*host.Host().settingsHandle);
    Check(I32At(block, kAtSourceIsDv) == 1 && I32At(block, kAtClipStart) == kClipStart &&
              I32At(block, kAtSourceStart) == 0,
          "execute: sourceisdv %d, clipstart %d, sourcestart %d", I32At(block, kAtSourceIsDv),
          I32At(block, kAtClipStart), I32At(block, kAtSourceStart));

    // Memory row 0 is the lowest line; the anchor counts from the top.
    const int32_t captionLeft = static_cast<int32_t>(kWidth * F64At(block, kAtAnchorX)) - kCaptionMargin;
    const int32_t captionTop = static_cast<int32_t>(kHeight * F64At(block, kAtAnchorY)) - kCaptionMargin;
    const uint8_t* destPixels = host.Pixels(destination);
    int32_t inside = 0;
    int32_t outside = 0;
    RECT changed = {kWidth, kHeight, -1, -1};
    for (int32_t row = 0; row < kHeight; ++row) {
        const int32_t y = kHeight - 1 - row;
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t at = (static_cast<size_t>(row) * kWidth + x) * 4;
            if (std::memcmp(destPixels + at, sourcePixels + at, 4) == 0) continue;
            ++(x >= captionLeft && y >= captionTop ? inside : outside);
            if (x < changed.left) changed.left = x;
            if (y < changed.top) changed.top = y;
            if (x > changed.right) changed.right = x;
            if (y > changed.bottom) changed.bottom = y;
        }
    }
    Check(inside > 0 && outside == 0, "execute: %d pixels changed in the caption area (x >= %d, y >= %d), %d outside",
          inside, captionLeft, captionTop, outside);
    std::printf("     execute: changed pixels span x %d..%d, y %d..%d; frame fingerprint 0x%08X\n",
                static_cast<int>(changed.left), static_cast<int>(changed.right), static_cast<int>(changed.top),
                static_cast<int>(changed.bottom), Fingerprint(destPixels, kFrameBytes));
}

// The position page's arithmetic as this build compiles it: every whole pixel
// of the common frame extents, stored as the page stores it, shows back as
// itself; the fingerprint of the stored fractions shows that both builds store
// the same bytes.
void CheckPositionArithmetic() {
    const int32_t extents[] = {720, 576, 480, 1920, 1080, 1280, 1440, 3840, 2160, 640, 352, 288, 240};
    for (const int32_t size : extents) {
        int32_t wrong = 0;
        uint32_t hash = 2166136261u;
        for (int32_t pixel = 0; pixel < size; ++pixel) {
            volatile double stored = FractionOfPixel(pixel, size);
            const double fraction = stored;
            if (PixelOfFraction(fraction, size) != pixel) ++wrong;
            uint8_t bytes[sizeof(fraction)];
            std::memcpy(bytes, &fraction, sizeof(bytes));
            for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
        }
        Check(wrong == 0, "position arithmetic, extent %d: %d of %d pixels come back different; fractions 0x%08X",
              size, wrong, size, hash);
    }
}

constexpr DWORD kDialogWaitMs = 20 * 60 * 1000;  // emulated 32-bit Wine is slow to open it

// What the driver thread types into the position page and what it reads back
// once the page has been built again.
struct PositionTyping {
    const char* x;
    const char* y;
    char shownX[16];
    char shownY[16];
};
PositionTyping typings[] = {{"3", "100", "", ""}, {"355", "1", "", ""}, {"719", "575", "", ""}};
bool dialogDriven = false;

void SelectTab(HWND dialog, int index) {
    HWND tabs = GetDlgItem(dialog, IDC_PAGE_TABS);
    SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    NMHDR header = {tabs, IDC_PAGE_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(dialog, WM_NOTIFY, IDC_PAGE_TABS, reinterpret_cast<LPARAM>(&header));
}

BOOL CALLBACK FindPage(HWND child, LPARAM found) {
    if (!GetDlgItem(child, IDC_POS_X)) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

HWND PositionPage(HWND dialog) {
    HWND page = nullptr;
    EnumChildWindows(dialog, FindPage, reinterpret_cast<LPARAM>(&page));
    return page;
}

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char caption[32] = "";
    GetWindowTextA(window, caption, sizeof(caption));
    // Visible only once it has been initialised.
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        std::strcmp(caption, "Kronex Settings") != 0) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Runs on a second thread while the setup call shows the dialog on the first.
DWORD WINAPI DrivePositionPage(void*) {
    HWND dialog = nullptr;
    for (DWORD waited = 0; !dialog && waited < kDialogWaitMs; waited += 100) {
        EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) Sleep(100);
    }
    if (!dialog) return 1;
    for (PositionTyping& typing : typings) {
        SelectTab(dialog, 2);
        HWND page = PositionPage(dialog);
        if (!page) break;
        SetDlgItemTextA(page, IDC_POS_X, typing.x);
        SetDlgItemTextA(page, IDC_POS_Y, typing.y);
        SelectTab(dialog, 0);
        SelectTab(dialog, 2);
        page = PositionPage(dialog);
        if (!page) break;
        GetDlgItemTextA(page, IDC_POS_X, typing.shownX, sizeof(typing.shownX));
        GetDlgItemTextA(page, IDC_POS_Y, typing.shownY, sizeof(typing.shownY));
    }
    dialogDriven = true;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return 0;
}

// The deliverable's own position page: typed pixels show back as typed when the
// page is built again, and OK stores their fractions.
void CheckPositionPage(HostSim& host) {
    HANDLE driver = CreateThread(nullptr, 0, DrivePositionPage, nullptr, 0, nullptr);
    if (!driver) {
        Check(false, "position page: no thread to drive the dialog");
        return;
    }
    const int32_t result = host.Call(kSelectorSetup);
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    Check(result == 0 && dialogDriven, "selector 1 (settings dialog): returns %d, %s", result,
          dialogDriven ? "driven" : "not found");
    for (const PositionTyping& typing : typings) {
        Check(std::strcmp(typing.x, typing.shownX) == 0 && std::strcmp(typing.y, typing.shownY) == 0,
              "position page: typed X %s, Y %s; shown again X %s, Y %s", typing.x, typing.y, typing.shownX,
              typing.shownY);
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(*host.Host().settingsHandle);
    const PositionTyping& last = typings[sizeof(typings) / sizeof(typings[0]) - 1];
    const double x = F64At(block, kAtAnchorX);
    const double y = F64At(block, kAtAnchorY);
    Check(x == FractionOfPixel(std::atoi(last.x), kWidth) && y == FractionOfPixel(std::atoi(last.y), kHeight),
          "position page: OK stores x %.17g, y %.17g", x, y);
}

}  // namespace

int main(int argc, char** argv) {
    const bool withDialog = argc == 3 && std::strcmp(argv[2], "--dialog") == 0;
    if (argc != 2 && !withDialog) {
        std::fprintf(stderr, "usage: HostCheck <PAL DV AVI file> [--dialog]\n");
        return 2;
    }
    EmptyUserKey emptyUserKey;
    Check(emptyUserKey.Active(), "registry: HKEY_CURRENT_USER is an empty key");
    {
        HostSim host;
        host.Host().instanceId = kInstance;
        char pluginPath[MAX_PATH];
        const bool loaded = PluginNextToProgram(pluginPath, sizeof(pluginPath)) && host.LoadPlugin(pluginPath);
        Check(loaded, "LoadLibrary fl-Kronex.prm from the program's folder, xFilter found");
        if (loaded) {
            CheckSelectorsWithoutWork(host);
            CheckPixelFormats(host);
            if (CheckNewSettings(host)) {
                CheckExecute(host, argv[1]);
                if (withDialog) CheckPositionPage(host);
            }
        }
    }
    CheckPositionArithmetic();
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
