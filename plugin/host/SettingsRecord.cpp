#include "plugin/host/SettingsRecord.h"

#include <windows.h>

#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "plugin/settings/RegistryStore.h"
#include "plugin/settings/StoredFields.h"
#include "plugin/shared/FilterSettings.h"

namespace {

// Returns a value rather than fill a reference: the block's fields are packed and
// a reference to one may be misaligned.
LOGFONTA DefaultFont() {
    LOGFONTA font;
    std::memset(&font, 0, sizeof(font));
    HDC screen = GetDC(nullptr);
    font.lfHeight = -MulDiv(24, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

// The stored default of one field, or the field's own default while the value is missing.
void ReadStoredField(const StoredField& field, FilterSettings* block) {
    char* place = StoredPlace(*block, field);
    switch (field.type) {
        case StoredType::Dword: {
            const int32_t value = ReadDword(field.name, field.dwordDefault);
            std::memcpy(place, &value, sizeof(value));
            return;
        }
        case StoredType::Fraction: {
            double value = 0.0;
            DWORD size = sizeof(value);
            if (!ReadBinary(field.name, &value, &size)) value = field.fractionDefault;
            std::memcpy(place, &value, sizeof(value));
            return;
        }
        case StoredType::Font: {
            DWORD size = sizeof(LOGFONTA);
            if (ReadBinary(field.name, place, &size)) return;
            const LOGFONTA font = DefaultFont();
            std::memcpy(place, &font, sizeof(font));
            return;
        }
        case StoredType::Text:
            ReadString(field.name, place, kTitleSize, "");
            return;
    }
}

}  // namespace

int32_t createSettings(HostRecordHandle record) {
    HostRecord& host = **record;
    if (host.settingsHandle) return 0;
    if (host.spanLength == 0) return kFilterNoSettings;
    const HostServices* services = host.services;
    if (!services || !services->memory || !services->memory->allocHandle || !services->utility ||
        !services->utility->projectSetting) {
        return kFilterNoSettings;
    }
    MemoryHandle handle = services->memory->allocHandle(static_cast<int32_t>(kFilterSettingsSize));
    if (!handle || !*handle) return kFilterNoSettings;

    // Filled aside and copied in once the host has answered every question: the
    // host may move the block during its calls.
    FilterSettings s;
    std::memset(&s, 0, sizeof(s));
    // 64-bit, so that the most negative value divided by -1 cannot trap; that one
    // quotient wraps as the host's 32-bit arithmetic would.
    s.location.clipstart = host.startDivisor != 0
                               ? static_cast<int32_t>(static_cast<int64_t>(host.startValue) / host.startDivisor)
                               : 0;
    ProjectSettingFn projectSetting = services->utility->projectSetting;
    s.framerect = {0, 0, projectSetting(kProjectFrameWidth), projectSetting(kProjectFrameHeight)};

    for (const StoredField& field : kStoredFields) ReadStoredField(field, &s);
    s.timeformat = ClampFormatIndex(s.timeformat, timeFormatCount);
    s.dateformat = ClampFormatIndex(s.dateformat, dateFormatCount);
    s.lines = s.lines == 1 ? 1 : 2;
    s.sourceisdv = 0;
    s.ratescale = projectSetting(kProjectRateNumerator);
    s.ratesamplesize = projectSetting(kProjectRateDenominator);
    s.fontrefheight = static_cast<uint32_t>(projectSetting(kProjectFrameHeight));

    if (!*handle) return kFilterNoSettings;
    std::memcpy(*handle, &s, sizeof(s));
    host.settingsHandle = handle;
    return 0;
}
