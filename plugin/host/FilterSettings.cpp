/*
 * Reaches a record's settings block through its relocatable handle and builds that block for a new
 * filter instance. createSettings gathers the host's project values and the registry defaults in a
 * local copy, copies it into host memory and attaches the handle to the record last. A record
 * therefore has either no handle from here or a filled block, which other code then reaches
 * through SettingsOf.
 */
#include "plugin/host/FilterSettings.h"

#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "plugin/settings/RegistryStore.h"

// The handle points to the block's current address, so the result holds only until the host moves
// the block. Fetch it again after host calls rather than keeping it.
FilterSettings* SettingsOf(HostRecordHandle record) {
    if (!record || !*record || !(*record)->settingsHandle) return nullptr;
    return reinterpret_cast<FilterSettings*>(*(*record)->settingsHandle);
}

// Copied bytewise because the array need not be aligned for an int32_t. The lowest byte comes
// first: {1, 2, 0, 0} gives 0x0201.
int32_t PackedValue(const int8_t bytes[4]) {
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void SetPackedValue(int8_t bytes[4], int32_t value) { std::memcpy(bytes, &value, sizeof(value)); }

namespace {

constexpr COLORREF kDefaultTextColor = 0x00E0E0E0;
constexpr double kDefaultAnchorX = 0.08;
constexpr double kDefaultAnchorY = 0.75;
constexpr int32_t kDefaultTimecodeMode = kTimecodeTimeline | kTimecodeClip | kTimecodeTape;
constexpr int32_t kDefaultFlags = kFlagShowFrames | kFlagShowHours | kFlagShowPrefix;

// Both return values rather than fill a reference: the block's fields are packed
// and a reference to one may be misaligned.
LOGFONTA DefaultFont() {
    LOGFONTA font;
    std::memset(&font, 0, sizeof(font));
    HDC screen = GetDC(nullptr);
    // A negative lfHeight asks for character height rather than cell height. 24 points at 96 dpi
    // give -(24 * 96 / 72) = -32 pixels.
    font.lfHeight = -MulDiv(24, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

double ReadAnchor(const char* name, double defaultValue) {
    double value = 0.0;
    DWORD size = sizeof(value);
    return ReadBinary(name, &value, &size) ? value : defaultValue;
}

}  // namespace

int32_t createSettings(HostRecordHandle record) {
    HostRecord& host = **record;
    // An existing block is kept as it is, and the call counts as a success.
    if (host.settingsHandle) return 0;
    if (host.spanLength == 0) return kFilterNoSettings;
    const HostServices* services = host.services;
    // Every table used below is checked before the allocation, so a host lacking one costs no
    // memory.
    if (!services || !services->memory || !services->memory->allocHandle || !services->utility ||
        !services->utility->projectSetting) {
        return kFilterNoSettings;
    }
    MemoryHandle handle = services->memory->allocHandle(static_cast<int32_t>(kFilterSettingsSize));
    if (!handle || !*handle) return kFilterNoSettings;

    // Filled aside and copied in once the host has answered every question: the
    // host may move the block during its calls.
    FilterSettings s;
    // Also gives the fields not set below, such as changecount and location.sourcestart, a defined
    // zero.
    std::memset(&s, 0, sizeof(s));
    // 64-bit, so that the most negative value divided by -1 cannot trap; that one
    // quotient wraps as the host's 32-bit arithmetic would.
    s.location.clipstart = host.startDivisor != 0
                               ? static_cast<int32_t>(static_cast<int64_t>(host.startValue) / host.startDivisor)
                               : 0;
    ProjectSettingFn projectSetting = services->utility->projectSetting;
    s.framerect = {0, 0, projectSetting(kProjectFrameWidth), projectSetting(kProjectFrameHeight)};

    DWORD fontSize = sizeof(s.font);
    if (!ReadBinary("font", &s.font, &fontSize)) s.font = DefaultFont();

    s.mode = ReadDword("mode", kModeDateTime);
    s.color = static_cast<COLORREF>(ReadDword("color", static_cast<int32_t>(kDefaultTextColor)));
    s.align = ReadDword("align", 0);
    s.outlinecolor = static_cast<COLORREF>(ReadDword("outlinecolor", 0));
    s.drawoutline = ReadDword("drawoutline", 1);
    s.drawshadow = ReadDword("drawshadow", 1);
    s.colorshadow = static_cast<COLORREF>(ReadDword("colorshadow", 0));
    s.transp = static_cast<uint32_t>(ReadDword("transp", 0));
    s.x = ReadAnchor("x", kDefaultAnchorX);
    s.y = ReadAnchor("y", kDefaultAnchorY);
    s.timeformat = ClampFormatIndex(static_cast<uint32_t>(ReadDword("timeformat", 1)), timeFormatCount);
    s.dateformat = ClampFormatIndex(static_cast<uint32_t>(ReadDword("dateformat", 1)), dateFormatCount);
    s.timeup = ReadDword("timeup", 1);
    // Only a stored 1 gives one line; other values, 0 or 7 for example, become 2.
    s.lines = ReadDword("lines", 2) == 1 ? 1 : 2;
    s.bkground = ReadDword("bkground", 0);
    s.colorbkground = static_cast<COLORREF>(ReadDword("colorbkground", 0));
    s.timecodemode = static_cast<uint32_t>(ReadDword("timecodemode", kDefaultTimecodeMode));
    SetPackedValue(s.timecodestart, ReadDword("timecodestart", 0));
    s.sourceisdv = 0;
    s.ratescale = projectSetting(kProjectRateNumerator);
    s.ratesamplesize = projectSetting(kProjectRateDenominator);
    s.fontrefheight = static_cast<uint32_t>(projectSetting(kProjectFrameHeight));
    ReadString("title", s.title, sizeof(s.title), "");
    s.angle = ReadDword("angle", 0);
    s.showduration = ReadDword("showduration", 0);
    s.flags = static_cast<uint32_t>(ReadDword("flags", kDefaultFlags));
    SetPackedValue(s.timeadjust, ReadDword("timeadjust", 0));
    SetPackedValue(s.dateadjust, ReadDword("dateadjust", 0));

    // The address is read from the handle again, since the projectSetting calls may have moved the
    // block.
    if (!*handle) return kFilterNoSettings;
    std::memcpy(*handle, &s, sizeof(s));
    // Attached last, so after a failure above the record still has no settings and the next setup
    // call tries again.
    host.settingsHandle = handle;
    return 0;
}
