/*
 * Holds the values shared by the module and looks up the system's ANSI code page and the folder of
 * the module whose handle KeepModuleHandle stored.
 */
#include "plugin/shared/ModuleState.h"

#include <cstdlib>
#include <cstring>

UINT codePage = 0;
int32_t hostVersion = 0;

namespace {

HMODULE moduleHandle = nullptr;

}  // namespace

UINT LegacyCodePage() {
    char digits[8] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof(digits)) > 0) {
        // The locale gives the number as decimal text, such as 1252; a failed query or a 0 falls
        // through to the process's code page.
        const UINT value = static_cast<UINT>(std::strtoul(digits, nullptr, 10));
        if (value != 0) return value;
    }
    return GetACP();
}

void KeepModuleHandle(HMODULE module) { moduleHandle = module; }

HMODULE ModuleHandle() { return moduleHandle; }

bool GetModuleFolder(char* buffer, DWORD size) {
    if (!buffer || size == 0) return false;
    // While no handle has been kept this is null, and Windows gives the path of the running
    // program instead.
    const DWORD length = GetModuleFileNameA(moduleHandle, buffer, size);
    // A path cut at the buffer's end is not the module's path.
    if (length == 0 || length >= size) return false;
    char* lastBackslash = std::strrchr(buffer, '\\');
    if (!lastBackslash) return false;
    *lastBackslash = '\0';
    return true;
}
