// The in-memory settings key behind the registry calls of the POSIX layer: a
// fuzz target fills it with values as any program or user could have stored them.
#pragma once

#include <windows.h>

void ClearRegistryValues();
void SetRegistryValue(const char* name, DWORD type, const void* data, DWORD size);
