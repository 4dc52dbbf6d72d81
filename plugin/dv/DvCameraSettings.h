// What a DV camcorder records about its own settings for every frame: the VAUX
// camera packs of IEC 61834-4 (consumer camera 1 and 2, and the shutter pack).
// Every field says apart whether the frame carries it; reserved codes count as
// not recorded, so nothing shown is more than the tape says.
#pragma once

#include <cstddef>
#include <cstdint>

class CDvAviReader;

// A numeric field that the frame does not carry.
constexpr int32_t kDvNotRecorded = -1;

enum class DvIris : uint8_t { NotRecorded, FNumber, BelowLowest, Closed };
enum class DvExposureMode : uint8_t { NotRecorded, FullAuto, GainPriority, ShutterPriority, IrisPriority, Manual };
enum class DvWhiteBalanceMode : uint8_t { NotRecorded, Auto, Hold, OnePush, Preset };
enum class DvWhiteBalance : uint8_t {
    NotRecorded,
    Candle,
    Incandescent,
    FluorescentLow,   // fluorescent lamp of a low colour temperature
    FluorescentHigh,  // of a high one
    Sunlight,
    Cloudy,
    Other
};
enum class DvFocusMode : uint8_t { NotRecorded, Auto, Manual };
enum class DvSwitch : uint8_t { NotRecorded, Off, On };

struct DvCameraSettings {
    // Consumer camera 1 (pack 0x70).
    DvIris iris = DvIris::NotRecorded;
    int32_t fnumberTenths = kDvNotRecorded;  // F-number x 10 when iris is FNumber (15 for F1.5)
    DvExposureMode exposure = DvExposureMode::NotRecorded;
    int32_t gain = kDvNotRecorded;           // the camera's gain step, 0 to 14
    DvWhiteBalanceMode whiteBalanceMode = DvWhiteBalanceMode::NotRecorded;
    DvWhiteBalance whiteBalance = DvWhiteBalance::NotRecorded;
    DvFocusMode focus = DvFocusMode::NotRecorded;
    int32_t focusCentimetres = kDvNotRecorded;  // the distance focused on
    // Consumer camera 2 (pack 0x71).
    DvSwitch stabiliser = DvSwitch::NotRecorded;
    int32_t focalMillimetres = kDvNotRecorded;  // as on a 35 mm film camera
    DvSwitch electronicZoom = DvSwitch::NotRecorded;
    int32_t zoomTenths = kDvNotRecorded;        // electronic magnification x 10 (25 for x2.5)
    bool zoomAtLeast = false;                   // zoomTenths is a lower bound (x8.0 and more)
    // Shutter (pack 0x7F), consumer field.
    int32_t shutterDenominator = kDvNotRecorded;  // the exposure lasts 1/shutterDenominator s
};

// The camera packs of one frame, from the VAUX blocks of its pack blocks
// (kPackBlocksSize bytes from the start of DIF sequence 6, as DecodeRecordingTm
// takes them). Packs may stand anywhere in the VAUX; the first of each kind is
// used. out is reset first; true when any camera pack was found.
bool DecodeCameraSettings(const uint8_t* blocks, DvCameraSettings* out);

// The same for a frame of an open DV AVI file; out is reset, and false also when
// the frame cannot be read.
bool ReadCameraSettings(CDvAviReader& reader, uint32_t frame, DvCameraSettings* out);

// Short caption texts of the fields, empty when the frame does not carry the
// field; at most kCameraTextSize - 1 characters.
constexpr size_t kCameraTextSize = 24;
void FormatIris(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);           // "F1.5"
void FormatShutter(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);        // "1/100"
void FormatGain(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);           // "gain 3"
void FormatExposureMode(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);   // "AE auto"
void FormatWhiteBalance(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);   // "WB auto"
void FormatFocus(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);          // "MF 2.5m"
void FormatZoom(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);           // "48mm x2.0"
void FormatStabiliser(const DvCameraSettings& camera, char (&text)[kCameraTextSize]);     // "IS on"
