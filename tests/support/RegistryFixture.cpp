/*
 * Gives registry tests an empty settings key and direct ways to write and inspect its values. The
 * writers go through PutRawValue, which creates the key when needed. The readers open it without
 * creating it, so looking at a value never makes SettingsKeyExists() true.
 */
#include "tests/support/RegistryFixture.h"

#include <cstring>

#include "plugin/settings/RegistryStore.h"

namespace {

// Removes subkeys too; the result is ignored because the key may not exist.
void DeleteSettingsKey() { RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKeyPath); }

HKEY OpenForTest() {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

}  // namespace

// Deleting before the test as well covers values left by a run that was cut short.
void CleanSettingsKeyTest::SetUp() { DeleteSettingsKey(); }
void CleanSettingsKeyTest::TearDown() { DeleteSettingsKey(); }

void PutRawValue(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = OpenForTest();
    // A fatal assertion returns from this function only; the calling test carries on, marked as
    // failed.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

void PutDwordValue(const char* name, DWORD value) { PutRawValue(name, REG_DWORD, &value, sizeof(value)); }

void PutStringValue(const char* name, const char* text) {
    // The stored size includes the terminating null: "ab" takes 3 bytes.
    PutRawValue(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

std::vector<BYTE> RawValue(const char* name, DWORD* type) {
    HKEY key = nullptr;
    std::vector<BYTE> data;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return data;
    DWORD size = 0;
    // The first query passes no buffer and yields only the size and type; the second fetches the
    // bytes.
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExA(key, name, nullptr, type, data.data(), &size);
    }
    RegCloseKey(key);
    return data;
}

bool ValueExists(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool exists = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

// Copies at most four bytes over a zero, so a missing value reads as 0 just like a stored 0;
// ValueExists() tells them apart.
DWORD DwordValue(const char* name) {
    std::vector<BYTE> data = RawValue(name);
    DWORD value = 0;
    std::memcpy(&value, data.data(), data.size() < sizeof(value) ? data.size() : sizeof(value));
    return value;
}

std::string StringValue(const char* name) {
    std::vector<BYTE> data = RawValue(name);
    // Stops at the first null, or at the end of the data when the value was stored without one.
    return std::string(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), data.size()));
}

int CountValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    // Counts the key's own values, not its subkeys; a missing key and an empty one both give 0.
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(count);
}

bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}
