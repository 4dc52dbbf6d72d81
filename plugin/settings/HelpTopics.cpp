#include "plugin/settings/HelpTopics.h"

#include <cstdio>

#include "plugin/host/PluginModule.h"

namespace {

using HtmlHelpAFn = HWND(WINAPI*)(HWND owner, LPCSTR file, UINT command, DWORD_PTR data);

constexpr UINT kHelpDisplayTopic = 0;  // HH_DISPLAY_TOPIC
constexpr size_t kHelpPathSize = MAX_PATH;
// Where the HTML Help control registers its in-process server.
constexpr const char* kHelpServerKey = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
constexpr const char* kHelpRuntime = "hhctrl.ocx";

bool helpBound = false;
HtmlHelpAFn htmlHelp = nullptr;

// The registered server's file, environment variables expanded.
bool RegisteredHelpRuntime(char* path, DWORD capacity) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kHelpServerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    char value[MAX_PATH] = {};
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || value[0] == '\0') return false;
    const DWORD expanded = ExpandEnvironmentStringsA(value, path, capacity);
    return expanded > 0 && expanded <= capacity;
}

// The runtime in the system folder, by its full path: one found on the search path
// could be any file of that name in the host's folder. (Asking the loader to search
// the system folder alone needs an update that Windows XP may lack.)
bool SystemHelpRuntime(char* path, UINT capacity) {
    const UINT folder = GetSystemDirectoryA(path, capacity);
    return folder > 0 && folder < capacity &&
           std::snprintf(path + folder, capacity - folder, "\\%s", kHelpRuntime) < static_cast<int>(capacity - folder);
}

// The registered runtime, or else the one in the system folder.
HtmlHelpAFn BindHtmlHelp() {
    HMODULE runtime = nullptr;
    char path[MAX_PATH];
    if (RegisteredHelpRuntime(path, sizeof(path))) runtime = LoadLibraryA(path);
    if (!runtime && SystemHelpRuntime(path, sizeof(path))) runtime = LoadLibraryA(path);
    if (!runtime) return nullptr;
    return reinterpret_cast<HtmlHelpAFn>(reinterpret_cast<void*>(GetProcAddress(runtime, "HtmlHelpA")));
}

}  // namespace

bool HelpTopicPath(const char* topic, char* path, size_t capacity) {
    char folder[kHelpPathSize];
    if (!GetModuleFolder(folder, sizeof(folder))) return false;
    const int length = std::snprintf(path, capacity, "%s\\Kronex.chm::/%s", folder, topic);
    return length > 0 && static_cast<size_t>(length) < capacity;
}

void ShowHelpTopic(HWND owner, const char* topic) {
    char path[kHelpPathSize];
    if (!HelpTopicPath(topic, path, sizeof(path))) return;
    if (!helpBound) {
        helpBound = true;
        htmlHelp = BindHtmlHelp();
    }
    // The viewer reports its own troubles; its result is of no use here.
    if (htmlHelp) htmlHelp(owner, path, kHelpDisplayTopic, 0);
}
