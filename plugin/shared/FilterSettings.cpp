/*
 * Finds the settings block behind a host record and converts its four-byte start and adjustment
 * fields to and from named parts, with each StoreIn the exact inverse of its Of.
 */
#include "plugin/shared/FilterSettings.h"

#include <cstring>

FilterSettings* SettingsOf(HostRecordHandle record) {
    // Each level of the handle is tested before it is followed; a settings handle whose own
    // pointer is null also comes out as nullptr.
    if (!record || !*record || !(*record)->settingsHandle) return nullptr;
    return reinterpret_cast<FilterSettings*>(*(*record)->settingsHandle);
}

int32_t PackedValue(const int8_t bytes[4]) {
    // The first byte lands in the low bits on this little-endian platform: 0, 0, 2, 0 gives
    // 0x00020000.
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

TimecodeStart TimecodeStart::Of(const FilterSettings& settings) {
    const int8_t* bytes = settings.timecodestart;
    return {bytes[3], bytes[2], bytes[1], bytes[0]};
}

void TimecodeStart::StoreIn(FilterSettings& settings) const {
    int8_t* bytes = settings.timecodestart;
    bytes[0] = frames;
    bytes[1] = seconds;
    bytes[2] = minutes;
    bytes[3] = hours;
}

TimeAdjustment TimeAdjustment::Of(const FilterSettings& settings) {
    const int8_t* bytes = settings.timeadjust;
    return {bytes[2], bytes[1], bytes[0], bytes[3]};
}

void TimeAdjustment::StoreIn(FilterSettings& settings) const {
    int8_t* bytes = settings.timeadjust;
    bytes[0] = seconds;
    bytes[1] = minutes;
    bytes[2] = hours;
    bytes[3] = unused;
}

DateAdjustment DateAdjustment::Of(const FilterSettings& settings) {
    DateAdjustment value{0, settings.dateadjust[1], settings.dateadjust[0]};
    // Years span bytes 2 and 3, low byte first: 0, 1 gives 256 and -1, -1 gives -1.
    std::memcpy(&value.years, &settings.dateadjust[2], sizeof(value.years));
    return value;
}

void DateAdjustment::StoreIn(FilterSettings& settings) const {
    settings.dateadjust[0] = days;
    settings.dateadjust[1] = months;
    std::memcpy(&settings.dateadjust[2], &years, sizeof(years));
}
