/*
 * Keeps settings as named values under one key of the current user. Each read, write or delete
 * opens the key through OpenSettingsKey and lets a ScopedKey close it, so no handle is held
 * between calls. A read that fails falls back to the caller's default, and a failed write goes
 * unreported. SaveDefaults walks the kStoredFields table and picks the write operation by the type
 * of each field.
 */
#include "plugin/settings/RegistryStore.h"

#include <cstring>

#include "plugin/settings/ScopedKey.h"
#include "plugin/settings/StoredFields.h"
#include "plugin/shared/FilterSettings.h"

// Even a read comes through here, so the first one on a new account already creates the key.
HKEY OpenSettingsKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        return key;
    }
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        return key;
    }
    return nullptr;
}

int32_t ReadDword(const char* name, int32_t defaultValue) {
    ScopedKey key(OpenSettingsKey());
    if (!key) return defaultValue;
    // Any stored type is accepted; a value shorter than four bytes fills the low bytes.
    uint8_t bytes[4] = {};
    DWORD size = sizeof(bytes);
    // A value longer than four bytes fails with ERROR_MORE_DATA and so gives the default too.
    if (RegQueryValueExA(key.get(), name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) {
        return defaultValue;
    }
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void ReadString(const char* name, char* buffer, DWORD capacity, const char* defaultText) {
    if (!buffer || capacity == 0) return;
    ScopedKey key(OpenSettingsKey());
    // The whole capacity is offered to the query. A text of exactly that size loses its last byte
    // to the terminator, and a longer one fails and gives the default.
    DWORD size = capacity;
    if (key && RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                   ERROR_SUCCESS) {
        // A stored text need not carry its own terminator.
        buffer[size < capacity ? size : capacity - 1] = '\0';
        return;
    }
    lstrcpynA(buffer, defaultText, static_cast<int>(capacity));
}

bool ReadBinary(const char* name, void* buffer, DWORD* size) {
    ScopedKey key(OpenSettingsKey());
    if (!key) return false;
    return RegQueryValueExA(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(buffer), size) == ERROR_SUCCESS;
}

namespace {

// The write operations ignore the outcome of their one call.
void SetValue(const char* name, DWORD type, const void* data, DWORD size) {
    ScopedKey key(OpenSettingsKey());
    if (key) RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace

void WriteDword(const char* name, int32_t value) { SetValue(name, REG_DWORD, &value, sizeof(value)); }

void WriteString(const char* name, const char* text) {
    // The stored size counts the terminating zero, as REG_SZ expects.
    SetValue(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

void WriteBinary(const char* name, const void* data, DWORD size) { SetValue(name, REG_BINARY, data, size); }

void DeleteValue(const char* name) {
    ScopedKey key(OpenSettingsKey());
    if (key) RegDeleteValueA(key.get(), name);
}

void TrimSpaces(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
    size_t leading = 0;
    while (text[leading] == ' ') ++leading;
    // The extra byte moves the terminator along. "  a b  " is cut to 5 characters above, then 5 -
    // 2 + 1 = 4 bytes move to the front. A text of blanks alone is already empty here.
    if (leading > 0) std::memmove(text, text + leading, length - leading + 1);
}

void SaveDefaults(FilterSettings* settings, int32_t saveAsDefault) {
    WriteDword("sad", saveAsDefault);
    // The flag is stored even when it is off, so the check box comes back as the user left it; the
    // earlier defaults then stay untouched.
    if (saveAsDefault != 1) return;
    // The title field may come from a project without its terminator.
    settings->title[kTitleSize - 1] = '\0';
    TrimSpaces(settings->title);
    for (const StoredField& field : kStoredFields) {
        const char* place = StoredPlace(*settings, field);
        switch (field.type) {
            case StoredType::Dword: {
                int32_t value;
                // Copied out bytewise, because a field of the packed block may be misaligned for
                // an int32_t.
                std::memcpy(&value, place, sizeof(value));
                WriteDword(field.name, value);
                break;
            }
            case StoredType::Fraction:
            case StoredType::Font:
                // Both kinds are stored as their raw bytes, with the size given by the type.
                WriteBinary(field.name, place, static_cast<DWORD>(StoredSize(field.type)));
                break;
            case StoredType::Text:
                WriteString(field.name, place);
                break;
        }
    }
}
