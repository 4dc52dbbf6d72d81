/*
 * Reaches the settings block through its two handles and copies packed four-byte fields to and
 * from integers.
 */
#include "plugin/shared/FilterSettings.h"

#include <cstring>

FilterSettings* SettingsOf(HostRecordHandle record) {
    if (!record || !*record || !(*record)->settingsHandle) return nullptr;
    return reinterpret_cast<FilterSettings*>(*(*record)->settingsHandle);
}

int32_t PackedValue(const int8_t bytes[4]) {
    int32_t value;
    // Bytes {5, 0, 0, 1} give 0x01000005 in little-endian order.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void SetPackedValue(int8_t bytes[4], int32_t value) { std::memcpy(bytes, &value, sizeof(value)); }
