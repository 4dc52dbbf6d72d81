// Process-wide state of the plug-in module and its load and unload duties.
#pragma once

#include <windows.h>

#include <cstdint>

// The system's default ANSI code page; names from the timeline convert with it.
extern UINT codePage;
// The host's interface version, captured on every setup call; 0 before the first.
extern int32_t hostVersion;

// Load duties, in order: keep the module handle, read codePage, load the format
// lists. DllMain calls these; tests that link the code directly may too.
void PluginAttach(HMODULE module);
// Unload duty: shuts GDI+ down when the module is unloaded while the process goes
// on; nothing when the process is terminating.
void PluginDetach(bool processTerminating);

// Starts GDI+ for the process on first use; every drawing path calls it first.
// False when GDI+ cannot be started (drawing then does nothing).
bool StartGdiplus();

HMODULE ModuleHandle();

// The plug-in file's folder without a trailing backslash. False when the path
// cannot be read or holds no backslash.
bool GetModuleFolder(char* buffer, DWORD size);

// Shows string 18 once per process, the first time it is called.
void ShowHostVersionWarning();
