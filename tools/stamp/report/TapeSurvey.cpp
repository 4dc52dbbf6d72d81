/*
 * Turns the frames of an open reader into a tape report in one forward pass, then groups them into
 * recordings. SurveyTape fills two arrays indexed by frame number, one for the shot list and one
 * of camera settings, and DescribeRecordings joins them once FindShots has seen all the frames.
 * AudioOfFrame works on the bytes of a single frame, and its first answer with a sample rate
 * stands for the whole tape.
 */
#include "tools/stamp/report/TapeSurvey.h"

#include <vector>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameFacts.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"

namespace {

constexpr uint32_t kProgressStep = 256;
constexpr uint8_t kPackAudioSource = 0x50;
// The AAUX source pack's audio mode (PC2, low nibble) when its pair of channels
// holds no audio.
constexpr uint8_t kNoAudioMode = 0x0F;
// SMP (PC4 bits 5 to 3): the sample rates by their code.
constexpr uint32_t kSampleRates[] = {48000, 44100, 32000};

RecordingStart RecordingStartOf(ShotStart start) {
    switch (start) {
        case ShotStart::kFileStart: return RecordingStart::kTapeStart;
        case ShotStart::kClockJump: return RecordingStart::kClockJump;
        case ShotStart::kNoDate: return RecordingStart::kNoDate;
        case ShotStart::kStartMarker: return RecordingStart::kStartMark;
    }
    // Reached only by a value outside the cases above, which then reads as the start of the tape.
    return RecordingStart::kTapeStart;
}

}  // namespace

ReportAudio AudioOfFrame(const uint8_t* frame, size_t size) {
    ReportAudio audio;
    // Only frames of 10 or 12 DIF sequences are searched, which keeps the half-frame offset below
    // inside the frame.
    if (size != 10 * kDifSequenceSize && size != 12 * kDifSequenceSize) return audio;
    const size_t sequences = size / kDifSequenceSize;
    // 16-bit sound is one pair of channels over the whole frame; 12-bit sound
    // puts a pair in each half of the sequences, the second only when the camera
    // recorded one.
    const uint8_t* first = FindAudioPack(frame, kPackAudioSource);
    if (first == nullptr) return audio;
    // PC4 holds both codes: 0x11 gives rate code 2, so 32000 Hz, and quantisation code 1, so 12
    // bits. A rate code past the table returns with the sample rate still zero, and SurveyTape
    // goes on looking in later frames.
    const uint32_t rate = (first[4] >> 3) & 0x07;
    if (rate >= sizeof kSampleRates / sizeof kSampleRates[0]) return audio;
    audio.sampleRate = kSampleRates[rate];
    audio.channels = 2;
    const uint32_t quantisation = first[4] & 0x07;
    audio.bits = quantisation == 0 ? 16 : quantisation == 1 ? 12 : 0;
    if (quantisation == 1) {
        // The second half starts at sequence 5 of 10 or 6 of 12.
        const uint8_t* second = FindAudioPack(frame + sequences / 2 * kDifSequenceSize, kPackAudioSource);
        if (second != nullptr && (second[2] & 0x0F) != kNoAudioMode) audio.channels = 4;
    }
    return audio;
}

std::vector<ReportRecording> DescribeRecordings(const std::vector<Shot>& shots,
                                                const std::vector<DvCameraSettings>& cameras) {
    std::vector<ReportRecording> recordings;
    for (const Shot& shot : shots) {
        ReportRecording recording;
        recording.shot = shot;
        recording.start = RecordingStartOf(shot.start);
        // The shot's last frame belongs to it; the second bound keeps the loop inside the settings
        // when a shot reaches past them.
        for (uint32_t frame = shot.first; frame <= shot.last && frame < cameras.size(); ++frame) {
            NoteCameraSettings(frame, cameras[frame], &recording);
        }
        recording.firstPicture.frame = shot.first;
        // Half the distance is added to the start: frames 100 to 109 give 104, and a shot of one
        // frame gives its first frame again.
        recording.middlePicture.frame = shot.first + (shot.last - shot.first) / 2;
        recordings.push_back(recording);
    }
    return recordings;
}

bool SurveyTape(CDvPackReader& reader, uint32_t frames, const std::string& name, CProgressLine* progress,
                TapeReport* tape) {
    *tape = TapeReport();
    tape->name = name;
    tape->pal = reader.Pal();
    tape->rateNumerator = tape->pal ? 25 : 30000;
    tape->rateDenominator = tape->pal ? 1 : 1001;
    const uint32_t frameBytes = DvFrameBytes(tape->pal);
    std::vector<ShotFrame> shotFrames(frames);
    std::vector<DvCameraSettings> cameras(frames);
    tape->frames.resize(frames);
    bool audioFound = false;
    FrameFacts facts;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        if (frame % kProgressStep == 0) {
            if (Interrupted()) return false;
            if (progress) progress->Update(frame);
        }
        ReadFrameFacts(reader, frame, &facts);
        // Stored before the check for a whole frame, so that FindShots gets an entry for unread
        // frames too; their camera settings stay at the defaults.
        shotFrames[frame] = ShotFrameOf(facts);
        ReportFrame& described = tape->frames[frame];
        described.read = facts.whole;
        if (!facts.whole) continue;
        described.damage = facts.damage;
        if (facts.clock.timecode) described.timecode = facts.tape.framecount;
        cameras[frame] = facts.cameraSettings;
        if (!audioFound) {
            // The reader still holds the frame that its facts were read from.
            tape->audio = AudioOfFrame(reader.Frame(frame), frameBytes);
            audioFound = tape->audio.sampleRate != 0;
        }
    }
    tape->recordings = DescribeRecordings(FindShots(shotFrames, tape->pal ? 25 : 30), cameras);
    return !Interrupted();
}
