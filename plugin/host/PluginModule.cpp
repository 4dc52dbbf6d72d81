#include "plugin/host/PluginModule.h"

#include "plugin/dv/LegacyIndexCache.h"
#include "plugin/render/CaptionDrawing.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/FormatListStore.h"
#include "plugin/shared/ModuleState.h"

namespace {

bool versionWarned = false;
// "Внимание!" in code page 1251. It is converted from that code page rather than
// passed as ANSI, so that it reads right whatever the system's code page is.
const char kWarningCaption1251[] = "\xC2\xED\xE8\xEC\xE0\xED\xE8\xE5!";
constexpr UINT kCyrillicCodePage = 1251;

// A process with UTF-8 as its ANSI code page hands the plug-in UTF-8 paths and
// text, whatever the locale says; Windows XP has no such process.
UINT ReadDefaultCodePage() { return GetACP() == CP_UTF8 ? CP_UTF8 : LegacyCodePage(); }

}  // namespace

void PluginAttach(HMODULE module) {
    KeepModuleHandle(module);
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
    StopGdiplus();
}

void ShowHostVersionWarning() {
    if (versionWarned) return;
    versionWarned = true;
    wchar_t text[256] = {};
    LoadStringW(ModuleHandle(), IDS_HOST_VERSION_WARNING, text, 256);
    wchar_t caption[32] = {};
    MultiByteToWideChar(kCyrillicCodePage, 0, kWarningCaption1251, -1, caption, 32);
    MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}
