#include "plugin/dv/DvCameraSettings.h"

#include <cstdio>

#include "plugin/dv/DvMetadata.h"

namespace {

constexpr uint8_t kPackCamera1 = 0x70;
constexpr uint8_t kPackCamera2 = 0x71;
constexpr uint8_t kPackShutter = 0x7F;

// Iris codes above the F-numbers.
constexpr uint8_t kIrisLastFNumber = 0x3C;
constexpr uint8_t kIrisBelowLowest = 0x3D;
constexpr uint8_t kIrisClosed = 0x3E;
// The F-number of code n is 2^(n/8): 10000 x 2^(k/8) for the eighths of a stop,
// doubled for each whole stop, so that both builds round alike without floating point.
constexpr uint32_t kEighthStops[8] = {10000, 10905, 11892, 12968, 14142, 15422, 16818, 18340};

// The 4-bit and 3-bit codes whose every bit is set say "no information".
constexpr uint8_t kNoInfo4 = 0x0F;
constexpr uint8_t kNoInfo5 = 0x1F;
constexpr uint8_t kNoInfo7 = 0x7F;
constexpr uint8_t kNoInfo8 = 0xFF;
constexpr uint8_t kLastGain = 0x0E;
constexpr uint8_t kZoomAtLeastEight = 0x7E;
constexpr uint32_t kShutterNoInfo = 0x7FFF;

// A value and a power of ten: the focus distance and the focal length.
int32_t Scaled(int32_t mantissa, int exponent) {
    int32_t value = mantissa;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// pack points at the pack header byte PC0; the data bytes PC1 to PC4 follow it.
void DecodeCamera1(const uint8_t* pack, DvCameraSettings* out) {
    const uint8_t iris = pack[1] & 0x3F;
    if (iris <= kIrisLastFNumber) {
        out->iris = DvIris::FNumber;
        out->fnumberTenths = static_cast<int32_t>(((kEighthStops[iris & 7] << (iris >> 3)) + 500) / 1000);
    } else if (iris == kIrisBelowLowest) {
        out->iris = DvIris::BelowLowest;
    } else if (iris == kIrisClosed) {
        out->iris = DvIris::Closed;
    }

    static const DvExposureMode kExposureModes[] = {DvExposureMode::FullAuto, DvExposureMode::GainPriority,
                                                    DvExposureMode::ShutterPriority, DvExposureMode::IrisPriority,
                                                    DvExposureMode::Manual};
    const uint8_t ae = pack[2] >> 4;
    if (ae < sizeof kExposureModes / sizeof kExposureModes[0]) out->exposure = kExposureModes[ae];
    const uint8_t agc = pack[2] & 0x0F;
    if (agc <= kLastGain) out->gain = agc;

    static const DvWhiteBalanceMode kBalanceModes[] = {DvWhiteBalanceMode::Auto, DvWhiteBalanceMode::Hold,
                                                       DvWhiteBalanceMode::OnePush, DvWhiteBalanceMode::Preset};
    const uint8_t wbMode = pack[3] >> 5;
    if (wbMode < sizeof kBalanceModes / sizeof kBalanceModes[0]) out->whiteBalanceMode = kBalanceModes[wbMode];
    static const DvWhiteBalance kBalances[] = {DvWhiteBalance::Candle,          DvWhiteBalance::Incandescent,
                                               DvWhiteBalance::FluorescentLow,  DvWhiteBalance::FluorescentHigh,
                                               DvWhiteBalance::Sunlight,        DvWhiteBalance::Cloudy,
                                               DvWhiteBalance::Other};
    const uint8_t wb = pack[3] & kNoInfo5;
    if (wb < sizeof kBalances / sizeof kBalances[0]) out->whiteBalance = kBalances[wb];

    out->focus = (pack[4] & 0x80) != 0 ? DvFocusMode::Manual : DvFocusMode::Auto;
    const uint8_t focus = pack[4] & kNoInfo7;
    // Five bits of centimetres times a power of ten in the two below them.
    if (focus != kNoInfo7) out->focusCentimetres = Scaled(focus >> 2, focus & 3);
}

void DecodeCamera2(const uint8_t* pack, DvCameraSettings* out) {
    // Both switches are set by a cleared bit.
    out->stabiliser = (pack[2] & 0x80) == 0 ? DvSwitch::On : DvSwitch::Off;
    const uint8_t focal = pack[3];
    if (focal != kNoInfo8) out->focalMillimetres = Scaled(focal >> 1, focal & 1);
    out->electronicZoom = (pack[4] & 0x80) == 0 ? DvSwitch::On : DvSwitch::Off;
    const uint8_t zoom = pack[4] & kNoInfo7;
    // Units in three bits and tenths in the four below them, as binary-coded decimals.
    if (zoom == kZoomAtLeastEight) {
        out->zoomTenths = 80;
        out->zoomAtLeast = true;
    } else if ((zoom & 0x0F) <= 9) {
        out->zoomTenths = (zoom >> 4) * 10 + (zoom & 0x0F);
    }
}

void DecodeShutter(const uint8_t* pack, DvCameraSettings* out) {
    // The consumer field: 15 bits, the low byte first. Read as the denominator of
    // the exposure time; zero would be no exposure at all.
    const uint32_t speed = static_cast<uint32_t>(pack[4] & 0x7F) << 8 | pack[3];
    if (speed != kShutterNoInfo && speed != 0) out->shutterDenominator = static_cast<int32_t>(speed);
}

}  // namespace

bool DecodeCameraSettings(const uint8_t* blocks, DvCameraSettings* out) {
    *out = DvCameraSettings();
    const uint8_t* camera1 = FindVauxPack(blocks, kPackCamera1);
    const uint8_t* camera2 = FindVauxPack(blocks, kPackCamera2);
    const uint8_t* shutter = FindVauxPack(blocks, kPackShutter);
    if (camera1 != nullptr) DecodeCamera1(camera1, out);
    if (camera2 != nullptr) DecodeCamera2(camera2, out);
    if (shutter != nullptr) DecodeShutter(shutter, out);
    return camera1 != nullptr || camera2 != nullptr || shutter != nullptr;
}

bool ReadCameraSettings(CDvAviReader& reader, uint32_t frame, DvCameraSettings* out) {
    const uint8_t* blocks = ReadPackBlocks(reader, frame);
    if (blocks == nullptr) {
        *out = DvCameraSettings();
        return false;
    }
    return DecodeCameraSettings(blocks, out);
}

void FormatIris(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    text[0] = '\0';
    switch (camera.iris) {
    case DvIris::FNumber:
        // Tenths below F10, as lenses are marked; whole numbers from there.
        if (camera.fnumberTenths < 100) {
            snprintf(text, sizeof text, "F%d.%d", camera.fnumberTenths / 10, camera.fnumberTenths % 10);
        } else {
            snprintf(text, sizeof text, "F%d", (camera.fnumberTenths + 5) / 10);
        }
        break;
    case DvIris::BelowLowest:
        snprintf(text, sizeof text, "F<1.0");
        break;
    case DvIris::Closed:
        snprintf(text, sizeof text, "iris closed");
        break;
    case DvIris::NotRecorded:
        break;
    }
}

void FormatShutter(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    text[0] = '\0';
    if (camera.shutterDenominator != kDvNotRecorded) snprintf(text, sizeof text, "1/%d", camera.shutterDenominator);
}

void FormatGain(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    text[0] = '\0';
    if (camera.gain != kDvNotRecorded) snprintf(text, sizeof text, "gain %d", camera.gain);
}

void FormatExposureMode(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    static const char* const kNames[] = {"", "AE auto", "AE gain", "AE shutter", "AE iris", "AE manual"};
    snprintf(text, sizeof text, "%s", kNames[static_cast<int>(camera.exposure)]);
}

void FormatWhiteBalance(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    static const char* const kModes[] = {"", "WB auto", "WB hold", "WB one-push", "WB preset"};
    static const char* const kPresets[] = {"",         "WB candle", "WB incandescent", "WB fluorescent",
                                           "WB fluorescent", "WB daylight", "WB cloudy", "WB other"};
    // A preset is named by its light when the pack says which.
    if (camera.whiteBalanceMode == DvWhiteBalanceMode::Preset && camera.whiteBalance != DvWhiteBalance::NotRecorded) {
        snprintf(text, sizeof text, "%s", kPresets[static_cast<int>(camera.whiteBalance)]);
    } else {
        snprintf(text, sizeof text, "%s", kModes[static_cast<int>(camera.whiteBalanceMode)]);
    }
}

void FormatFocus(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    text[0] = '\0';
    if (camera.focus == DvFocusMode::NotRecorded) return;
    const char* mode = camera.focus == DvFocusMode::Manual ? "MF" : "AF";
    const int32_t cm = camera.focusCentimetres;
    if (cm == kDvNotRecorded) {
        snprintf(text, sizeof text, "%s", mode);
    } else if (cm < 100) {
        snprintf(text, sizeof text, "%s %dcm", mode, cm);
    } else if (cm < 1000) {
        snprintf(text, sizeof text, "%s %d.%dm", mode, cm / 100, cm % 100 / 10);
    } else {
        snprintf(text, sizeof text, "%s %dm", mode, cm / 100);
    }
}

void FormatZoom(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    text[0] = '\0';
    char focal[kCameraTextSize] = "";
    if (camera.focalMillimetres != kDvNotRecorded) snprintf(focal, sizeof focal, "%dmm", camera.focalMillimetres);
    // The electronic zoom is shown only while it is on and says by how much.
    if (camera.electronicZoom == DvSwitch::On && camera.zoomTenths != kDvNotRecorded) {
        snprintf(text, sizeof text, "%s%sx%d.%d%s", focal, focal[0] != '\0' ? " " : "", camera.zoomTenths / 10, camera.zoomTenths % 10,
              camera.zoomAtLeast ? "+" : "");
    } else {
        snprintf(text, sizeof text, "%s", focal);
    }
}

void FormatStabiliser(const DvCameraSettings& camera, char (&text)[kCameraTextSize]) {
    static const char* const kNames[] = {"", "IS off", "IS on"};
    snprintf(text, sizeof text, "%s", kNames[static_cast<int>(camera.stabiliser)]);
}
