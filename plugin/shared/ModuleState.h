// Values the whole plug-in module shares: its handle, the code page that names
// from the timeline convert with, and the host's interface version.
#pragma once

#include <windows.h>

#include <cstdint>

// The code page of the module's ANSI text (names from the timeline, captions):
// the system's default ANSI code page, or UTF-8 in a process that runs with
// UTF-8 as its ANSI code page (a program's manifest can ask for it).
extern UINT codePage;
// The host's interface version, captured on every setup call; 0 before the first.
extern int32_t hostVersion;

// The system locale's default ANSI code page, in which settings blocks and the
// editor's ANSI names are written whatever code page a process runs with.
UINT LegacyCodePage();

// The module handle is kept at load; null before.
void KeepModuleHandle(HMODULE module);
HMODULE ModuleHandle();

// The plug-in file's folder without a trailing backslash. False when the path
// cannot be read or holds no backslash.
bool GetModuleFolder(char* buffer, DWORD size);
