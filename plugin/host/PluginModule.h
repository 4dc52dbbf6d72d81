// Process-wide state of the plug-in module and its load and unload duties.
#pragma once

#include <windows.h>

#include <cstdint>

// The system's default ANSI code page; names from the timeline convert with it.
extern UINT codePage;
// The host's interface version, captured on every setup call; 0 before the first.
extern int32_t hostVersion;

// Load duties, in order: keep the module handle, read codePage, start GDI+, load
// the format lists. DllMain calls these; tests that link the code directly may too.
void PluginAttach(HMODULE module);
void PluginDetach();

HMODULE ModuleHandle();

// The plug-in file's folder without a trailing backslash. False when the path
// cannot be read or holds no backslash.
bool GetModuleFolder(char* buffer, DWORD size);

// Shows string 18 once per process, the first time it is called.
void ShowHostVersionWarning();
