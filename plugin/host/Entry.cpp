// xFilter: the selector switch and the setup path.
#include <cstring>

#include "plugin/host/ClipLocator.h"
#include "plugin/host/ExecutePath.h"
#include "plugin/host/SettingsRecord.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/settings/SettingsDialog.h"
#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/HostInterface.h"
#include "plugin/shared/ModuleState.h"

namespace {

constexpr int32_t kCapabilityFlags = 0x4000;
constexpr uint32_t kPixelFormatBgra = 0x61726762;  // bytes "b", "g", "r", "a" in memory
constexpr INT_PTR kDialogOk = 1;

// The first setup call on a record without settings only creates them and returns; the dialog
// opens on a later call, once the block exists.
int32_t Setup(HostRecordHandle record) {
    HostRecord& host = **record;
    if (!host.services) return kFilterUnsupported;
    hostVersion = host.services->interfaceVersion;
    if (!SettingsOf(record)) return createSettings(record);

    if (!RefreshSourceLocation(record)) return kFilterClipNotFound;

    HWND parent = host.services->window && host.services->window->mainWindow ? host.services->window->mainWindow()
                                                                              : nullptr;
    FilterSettings before;
    // A copy by value, since a kept pointer would compare the block with itself after the dialog
    // and find no change.
    std::memcpy(&before, SettingsOf(record), sizeof(before));
    StartGdiplus();  // for the preview
    const INT_PTR result = RunSettingsDialog(parent, record);
    if (result != kDialogOk) return kFilterOk;
    // The block is reached again: the host may have moved it while the dialog ran.
    FilterSettings* settings = SettingsOf(record);
    // The whole block is compared byte for byte, so OK with nothing altered leaves changecount as
    // it was.
    if (settings && std::memcmp(&before, settings, sizeof(before)) != 0) {
        // The cast keeps the count in 16 bits: 65535 is followed by 0.
        settings->changecount = static_cast<uint16_t>(settings->changecount + 1);
    }
    return kFilterOk;
}

}  // namespace

extern "C" int32_t KRONEX_CDECL xFilter(int16_t selector, HostRecordHandle record) {
    switch (selector) {
        case kSelectorExecute:
            return record && *record ? RenderFrame(record) : kFilterUnsupported;
        case kSelectorSetup:
            // Both levels of the handle are tested here because Setup dereferences them without a
            // test of its own.
            return record && *record ? Setup(record) : kFilterUnsupported;
        case kSelectorCapabilities:
            return kCapabilityFlags;
        case kSelectorPixelFormat:
            if (!record || !*record) return kFilterUnsupported;
            // Index 0 is the single format offered: it gets the code and returns 0, while any
            // other index returns 1 with pixelFormatOut untouched.
            if ((*record)->pixelFormatIndex != 0) return 1;
            (*record)->pixelFormatOut = kPixelFormatBgra;
            return 0;
        case kSelectorAcknowledge:
            return kFilterOk;
        default:
            return kFilterUnsupported;
    }
}
