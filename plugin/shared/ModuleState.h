// Values the whole plug-in module shares: its handle, the code page that names
// from the timeline convert with, and the host's interface version.
#pragma once

#include <windows.h>

#include <cstdint>

// The system's default ANSI code page; names from the timeline convert with it.
extern UINT codePage;
// The host's interface version, captured on every setup call; 0 before the first.
extern int32_t hostVersion;

// The module handle is kept at load; null before.
void KeepModuleHandle(HMODULE module);
HMODULE ModuleHandle();

// The plug-in file's folder without a trailing backslash. False when the path
// cannot be read or holds no backslash.
bool GetModuleFolder(char* buffer, DWORD size);
