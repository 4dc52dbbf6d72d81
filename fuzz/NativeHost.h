// A host record with the two services createSettings calls (handle memory and
// project settings), for running it natively on values a host might pass.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/shared/FilterSettings.h"

struct NativeProject {
    int32_t width = 720;
    int32_t height = 576;
    int32_t rateNumerator = 25;
    int32_t rateDenominator = 1;
};

class NativeHost {
public:
    explicit NativeHost(const NativeProject& project);
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    HostRecordHandle Record() { return &recordPointer; }
    HostRecord& Host() { return record; }
    // The block createSettings made, or null.
    FilterSettings* Settings() { return SettingsOf(Record()); }

private:
    HostRecord record{};
    HostRecord* recordPointer = &record;
    HostServices services{};
    MemoryServices memory{};
    UtilityServices utility{};
};
