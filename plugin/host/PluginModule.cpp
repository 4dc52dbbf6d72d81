#include "plugin/host/PluginModule.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "plugin/dv/LegacyIndexCache.h"
#include "plugin/render/CaptionDrawing.h"
#include "plugin/resources/resource.h"

UINT codePage = 0;
int32_t hostVersion = 0;

namespace {

HMODULE moduleHandle = nullptr;
ULONG_PTR gdiplusToken = 0;
ULONG_PTR gdiplusHookToken = 0;
Gdiplus::GdiplusStartupOutput gdiplusHooks = {};
bool versionWarned = false;
// "Внимание!" in code page 1251. It is converted from that code page rather than
// passed as ANSI, so that it reads right whatever the system's code page is.
const char kWarningCaption1251[] = "\xC2\xED\xE8\xEC\xE0\xED\xE8\xE5!";
constexpr UINT kCyrillicCodePage = 1251;

UINT ReadDefaultCodePage() {
    char digits[8] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof(digits)) > 0) {
        const UINT value = static_cast<UINT>(std::strtoul(digits, nullptr, 10));
        if (value != 0) return value;
    }
    return GetACP();
}

}  // namespace

void PluginAttach(HMODULE module) {
    moduleHandle = module;
    codePage = ReadDefaultCodePage();
    // Registry reads only: advapi32 is loaded before this module, so they are safe
    // under the loader lock.
    LoadFormatLists();
}

void PluginDetach(bool processTerminating) {
    // At process exit the system reclaims everything, and other threads are already
    // gone: nothing is given back. On an unload by FreeLibrary, GDI+ runs no thread
    // of its own (see StartGdiplus), so shutting it down waits for nothing while the
    // loader lock is held.
    if (processTerminating) return;
    ForgetLegacyIndexTable();
    // The kept drawing holds GDI+ objects: they go before GDI+ does.
    ForgetKeptCaptionDrawing();
    if (gdiplusToken == 0) return;
    gdiplusHooks.NotificationUnhook(gdiplusHookToken);
    Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
    gdiplusHookToken = 0;
}

bool StartGdiplus() {
    if (gdiplusToken != 0) return true;
    // Started on first use rather than at load, where GDI+ must not start, and
    // without its background thread, whose end a shutdown would wait for. The
    // notification hook takes over that thread's duties on the caller's thread.
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
    input.SuppressBackgroundThread = TRUE;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, &gdiplusHooks) != Gdiplus::Ok) return false;
    if (gdiplusHooks.NotificationHook(&gdiplusHookToken) != Gdiplus::Ok) {
        Gdiplus::GdiplusShutdown(token);
        return false;
    }
    gdiplusToken = token;
    return true;
}

HMODULE ModuleHandle() { return moduleHandle; }

bool GetModuleFolder(char* buffer, DWORD size) {
    if (!buffer || size == 0) return false;
    const DWORD length = GetModuleFileNameA(moduleHandle, buffer, size);
    // A path cut at the buffer's end is not the module's path.
    if (length == 0 || length >= size) return false;
    char* lastBackslash = std::strrchr(buffer, '\\');
    if (!lastBackslash) return false;
    *lastBackslash = '\0';
    return true;
}

void ShowHostVersionWarning() {
    if (versionWarned) return;
    versionWarned = true;
    wchar_t text[256] = {};
    LoadStringW(moduleHandle, IDS_HOST_VERSION_WARNING, text, 256);
    wchar_t caption[32] = {};
    MultiByteToWideChar(kCyrillicCodePage, 0, kWarningCaption1251, -1, caption, 32);
    MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}
