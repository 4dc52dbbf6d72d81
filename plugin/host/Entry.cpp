// xFilter: the selector switch and the setup path.
#include <cstring>

#include "plugin/host/ClipLocator.h"
#include "plugin/host/ExecutePath.h"
#include "plugin/host/FilterSettings.h"
#include "plugin/host/HostInterface.h"
#include "plugin/host/PluginModule.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/SettingsDialog.h"

namespace {

enum Selector : int16_t {
    kSelectorExecute = 0,
    kSelectorSetup = 1,
    kSelectorCapabilities = 4,
    kSelectorPixelFormat = 6,
    kSelectorAcknowledge = 8,
};

constexpr int32_t kCapabilityFlags = 0x4000;
constexpr uint32_t kPixelFormatBgra = 0x61726762;  // bytes "b", "g", "r", "a" in memory
constexpr int32_t kUnsupported = -100;
constexpr INT_PTR kDialogOk = 1;

int32_t Setup(HostRecordHandle record) {
    HostRecord& host = **record;
    if (!host.services) return kUnsupported;
    hostVersion = host.services->interfaceVersion;
    FilterSettings* settings = SettingsOf(record);
    if (!settings) return createSettings(record);

    if (!RefreshSourceLocation(record, settings)) return kUnsupported;

    HWND parent = host.services->window && host.services->window->mainWindow ? host.services->window->mainWindow()
                                                                              : nullptr;
    FilterSettings before;
    std::memcpy(&before, settings, sizeof(before));
    const INT_PTR result = DialogBoxParamA(ModuleHandle(), MAKEINTRESOURCEA(IDD_SETTINGS), parent,
                                           SettingsDialogProc, reinterpret_cast<LPARAM>(record));
    if (result != kDialogOk) return 0;
    // The dialog may have written the block back; it can have moved only if the host did so.
    settings = SettingsOf(record);
    if (settings && std::memcmp(&before, settings, sizeof(before)) != 0) {
        settings->changecount = static_cast<uint16_t>(settings->changecount + 1);
    }
    return 0;
}

}  // namespace

extern "C" int32_t KRONEX_CDECL xFilter(int16_t selector, HostRecordHandle record) {
    switch (selector) {
        case kSelectorExecute:
            return record && *record ? RenderFrame(record) : kUnsupported;
        case kSelectorSetup:
            return record && *record ? Setup(record) : kUnsupported;
        case kSelectorCapabilities:
            return kCapabilityFlags;
        case kSelectorPixelFormat:
            if (!record || !*record) return kUnsupported;
            if ((*record)->pixelFormatIndex != 0) return 1;
            (*record)->pixelFormatOut = kPixelFormatBgra;
            return 0;
        case kSelectorAcknowledge:
            return 0;
        default:
            return kUnsupported;
    }
}
