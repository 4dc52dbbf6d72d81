#include "plugin/host/PluginModule.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "plugin/resources/resource.h"

UINT codePage = 0;
int32_t hostVersion = 0;

namespace {

HMODULE moduleHandle = nullptr;
ULONG_PTR gdiplusToken = 0;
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
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
    Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    LoadFormatLists();
}

void PluginDetach() {
    if (gdiplusToken != 0) Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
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
