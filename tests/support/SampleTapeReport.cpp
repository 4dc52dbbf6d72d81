/*
 * Generates a repeatable tape report from nothing but a frame count, a name and optional pictures.
 * SampleLayout turns the count into frame positions, and SampleTapeReport uses them twice: first
 * to fill the per-frame time codes and damage, then to cut the tape into three recordings with
 * their times, camera settings and pictures. Tests can call SampleLayout with the same count to
 * learn where each event lies.
 */
#include "tests/support/SampleTapeReport.h"

#include <windows.h>

namespace {

// Time codes are counted in frames at 25 a second: 37230 seconds * 25 + 12 = 930762.
constexpr int32_t kFirstTimecode = ((10 * 60 + 20) * 60 + 30) * 25 + 12;
// FILETIME counts in units of 100 ns.
constexpr ULONGLONG kStampSecond = 10000000;

SYSTEMTIME SecondsLater(const SYSTEMTIME& start, uint32_t seconds) {
    FILETIME file;
    SystemTimeToFileTime(&start, &file);
    ULONGLONG stamp = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime) + seconds * kStampSecond;
    file.dwLowDateTime = static_cast<DWORD>(stamp);
    file.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
    SYSTEMTIME later;
    FileTimeToSystemTime(&file, &later);
    // The conversion fills in a real weekday; this restores the 0xFFFF that the start times carry,
    // so both ends of a recording look alike.
    later.wDayOfWeek = 0xFFFF;
    return later;
}

DvCameraSettings AutoCamera() {
    DvCameraSettings camera;
    camera.iris = DvIris::FNumber;
    camera.fnumberTenths = 18;
    camera.exposure = DvExposureMode::FullAuto;
    camera.whiteBalanceMode = DvWhiteBalanceMode::Auto;
    camera.focus = DvFocusMode::Auto;
    camera.stabiliser = DvSwitch::On;
    camera.shutterDenominator = 100;
    return camera;
}

DvCameraSettings DaylightCamera() {
    // Exposure mode and stabiliser stay as in AutoCamera; the rest is overwritten, here with
    // f/4.0, 1/250 s and focus at 2.5 m.
    DvCameraSettings camera = AutoCamera();
    camera.fnumberTenths = 40;
    camera.shutterDenominator = 250;
    camera.whiteBalanceMode = DvWhiteBalanceMode::Preset;
    camera.whiteBalance = DvWhiteBalance::Sunlight;
    camera.focus = DvFocusMode::Manual;
    camera.focusCentimetres = 250;
    return camera;
}

}  // namespace

// With 1000 frames the recordings start at 0, 300 and 700, the camera changes at 400, damage
// covers 500 to 519 and audio errors 800 to 802. Below 50 frames damagedLast falls before
// damagedFirst, so no frame is damaged. At least 4 frames are needed for each recording to have
// one.
SampleTapeLayout SampleLayout(uint32_t frames) {
    SampleTapeLayout layout;
    layout.frames = frames;
    layout.secondStart = frames * 3 / 10;
    layout.thirdStart = frames * 7 / 10;
    layout.damagedFirst = frames / 2;
    layout.damagedLast = frames / 2 + frames / 50 - 1;
    layout.cameraChange = frames * 4 / 10;
    layout.audioFirst = frames * 8 / 10;
    layout.audioLast = layout.audioFirst + 2;
    return layout;
}

TapeReport SampleTapeReport(uint32_t frames, const std::string& name, const std::vector<std::string>& pictures) {
    const SampleTapeLayout layout = SampleLayout(frames);
    TapeReport tape;
    tape.name = name;
    tape.audio.sampleRate = 48000;
    tape.audio.channels = 2;
    tape.audio.bits = 16;
    tape.frames.resize(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        ReportFrame& f = tape.frames[frame];
        f.damage.sequences = 12;
        f.timecode = kFirstTimecode + static_cast<int32_t>(frame);
        // Gives 5 to 134 blocks, different from one frame to the next yet the same on every run:
        // frame 500 gets 45.
        if (frame >= layout.damagedFirst && frame <= layout.damagedLast) f.damage.concealed[0] = 5 + frame * 37 % 130;
        if (frame >= layout.audioFirst && frame <= layout.audioLast) f.damage.audioErrorSamples = 48;
    }
    // The closing entry is the tape's end, so each recording's last frame is the next start minus
    // one.
    const uint32_t starts[] = {0, layout.secondStart, layout.thirdStart, frames};
    const SYSTEMTIME times[] = {{2002, 5, 0xFFFF, 7, 9, 3, 7, 0}, {2002, 5, 0xFFFF, 7, 14, 20, 0, 0},
                                {2002, 5, 0xFFFF, 8, 10, 0, 0, 0}};
    size_t picture = 0;
    const auto nextPicture = [&](uint32_t frame) {
        ReportPicture out;
        out.frame = frame;
        // The counter runs on across recordings: with two pictures, the first goes to every
        // opening frame and the second to every middle one.
        if (!pictures.empty()) out.bytes = pictures[picture++ % pictures.size()];
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        ReportRecording recording;
        recording.shot.first = starts[i];
        recording.shot.last = starts[i + 1] - 1;
        recording.shot.dated = true;
        recording.shot.firstTime = times[i];
        // Whole seconds only: frames 0 to 299 give 299 / 25 = 11, so the first recording ends at
        // 09:03:18.
        recording.shot.lastTime = SecondsLater(times[i], (recording.shot.last - recording.shot.first) / 25);
        recording.start = i == 0 ? RecordingStart::kTapeStart : RecordingStart::kClockJump;
        CameraChange start;
        start.frame = recording.shot.first;
        // The third recording opens with the settings the second ended on, so the camera does not
        // change at that boundary.
        start.camera = i < 2 ? AutoCamera() : DaylightCamera();
        recording.camera.push_back(start);
        if (i == 1) {
            CameraChange change;
            change.frame = layout.cameraChange;
            change.camera = DaylightCamera();
            recording.camera.push_back(change);
        }
        recording.firstPicture = nextPicture(recording.shot.first);
        recording.middlePicture = nextPicture(recording.shot.first + (recording.shot.last - recording.shot.first) / 2);
        tape.recordings.push_back(recording);
    }
    return tape;
}
