// Defaults, the "Save as default" state and the format lists under
// HKEY_CURRENT_USER\Software\Zelt\Kronex\3.0. Every operation opens the key, does
// one query or set, and closes it again.
#pragma once

#include <windows.h>

#include <cstdint>

struct FilterSettings;

constexpr const char* kSettingsKeyPath = "Software\\Zelt\\Kronex\\3.0";

// Opens the key with full access, creating it (and its parents) when missing.
// Returns null when it can be neither opened nor created; the caller closes it.
HKEY OpenSettingsKey();

int32_t ReadDword(const char* name, int32_t defaultValue);
// Always leaves a zero-terminated text within capacity.
void ReadString(const char* name, char* buffer, DWORD capacity, const char* defaultText);
// size: in the buffer's capacity, out the bytes stored. False: the caller supplies its default.
bool ReadBinary(const char* name, void* buffer, DWORD* size);

// Writes and deletes ignore their outcome: a failure leaves the previous value.
void WriteDword(const char* name, int32_t value);
void WriteString(const char* name, const char* text);
void WriteBinary(const char* name, const void* data, DWORD size);
void DeleteValue(const char* name);

// Removes trailing, then leading blanks (0x20 only) in place.
void TrimSpaces(char* text);

// Writes "sad" always, and the defaults of every stored field when saveAsDefault is 1.
// Trims the title of the given working copy in place.
void SaveDefaults(FilterSettings* settings, int32_t saveAsDefault);
