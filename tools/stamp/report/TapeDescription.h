// One tape as its report page shows it: what the tool reads from the tape (its
// recordings, the camera's settings, every frame's damage and time code, pictures
// of each recording).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/dv/DvCameraSettings.h"
#include "plugin/dv/DvFrameDamage.h"
#include "tools/stamp/dv/ShotList.h"

// A frame without a tape time code.
constexpr int32_t kNoTapeTimecode = -1;

struct ReportFrame {
    bool read = true;         // false: the frame could not be read at all
    DvFrameDamage damage;     // from the frame's own block statuses
    int32_t timecode = kNoTapeTimecode;  // the tape time code as a frame count (CTimecode::framecount)
};

// Why a recording starts where it does.
enum class RecordingStart : uint8_t { kTapeStart, kClockJump, kNoDate, kStartMark };

// The camera's settings from a frame on, until the next change.
struct CameraChange {
    uint32_t frame = 0;
    DvCameraSettings camera;
};

// An encoded picture (JPEG or PNG) of one frame; empty bytes when there is none.
struct ReportPicture {
    uint32_t frame = 0;
    std::string bytes;
};

struct ReportRecording {
    Shot shot;  // its frames and, when dated, its first and last recording time
    RecordingStart start = RecordingStart::kTapeStart;
    std::vector<CameraChange> camera;  // in frame order, the first at or after shot.first
    ReportPicture firstPicture;
    ReportPicture middlePicture;
};

struct ReportAudio {
    uint32_t sampleRate = 0;  // 0: the tape holds no audio
    uint32_t channels = 0;
    uint32_t bits = 0;        // 0 when unknown
};

struct TapeReport {
    std::string name;  // UTF-8, as the user named the input
    bool pal = true;
    uint32_t rateNumerator = 25;
    uint32_t rateDenominator = 1;
    ReportAudio audio;
    std::vector<ReportFrame> frames;  // one for every frame of the tape, in order
    std::vector<ReportRecording> recordings;  // in order, as --shots finds them
};

// The camera's settings as one line of the plug-in's caption texts ("F1.8 1/100
// AE auto WB auto AF IS on"); empty when the frame carries none.
std::string CameraSettingsText(const DvCameraSettings& camera);

// Adds the frame's settings to the recording's changes when they show
// differently from the last ones kept. Frames without camera packs change
// nothing, so that a frame that lost its packs is no change of settings.
void NoteCameraSettings(uint32_t frame, const DvCameraSettings& camera, ReportRecording* recording);
