/*
 * Turns camera settings into one caption line, and uses that line to decide whether a recording's
 * settings have changed.
 */
#include "tools/stamp/report/TapeDescription.h"

std::string CameraSettingsText(const DvCameraSettings& camera) {
    typedef void (*Formatter)(const DvCameraSettings&, char (&)[kCameraTextSize]);
    static const Formatter kFields[] = {FormatIris,         FormatShutter, FormatGain, FormatExposureMode,
                                        FormatWhiteBalance, FormatFocus,   FormatZoom, FormatStabiliser};
    std::string text;
    for (Formatter format : kFields) {
        char field[kCameraTextSize];
        format(camera, field);
        if (field[0] == '\0') continue;
        if (!text.empty()) text += ' ';
        text += field;
    }
    return text;
}

void NoteCameraSettings(uint32_t frame, const DvCameraSettings& camera, ReportRecording* recording) {
    const std::string text = CameraSettingsText(camera);
    if (text.empty()) return;
    // Comparing texts ignores differences that no caption shows. Only the last kept entry counts,
    // so settings that go A, B, A give three entries; frames must therefore come in order.
    if (!recording->camera.empty() && CameraSettingsText(recording->camera.back().camera) == text) return;
    CameraChange change;
    change.frame = frame;
    change.camera = camera;
    recording->camera.push_back(change);
}
