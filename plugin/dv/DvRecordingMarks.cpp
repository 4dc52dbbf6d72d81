#include "plugin/dv/DvRecordingMarks.h"

#include "plugin/dv/DvMetadata.h"

namespace {

constexpr uint8_t kPackVideoControl = 0x61;
constexpr uint8_t kPackAudioControl = 0x51;

// Both start and end points are marked by a cleared bit in PC2.
constexpr uint8_t kRecStart = 0x80;
constexpr uint8_t kRecEnd = 0x40;

// REC MODE of the VAUX pack: two bits, 1 is reserved.
DvRecordingMode VideoMode(uint8_t pc2) {
    static const DvRecordingMode kModes[4] = {DvRecordingMode::Original, DvRecordingMode::NotRecorded,
                                              DvRecordingMode::Insert, DvRecordingMode::Invalid};
    return kModes[(pc2 >> 4) & 0x3];
}

// REC MODE of the AAUX pack: three bits; 3, 4 and 5 are inserts into one, four
// and two channels, 7 an invalid recording, the rest reserved.
DvRecordingMode AudioMode(uint8_t pc2) {
    static const DvRecordingMode kModes[8] = {
        DvRecordingMode::NotRecorded, DvRecordingMode::Original, DvRecordingMode::NotRecorded,
        DvRecordingMode::Insert,      DvRecordingMode::Insert,   DvRecordingMode::Insert,
        DvRecordingMode::NotRecorded, DvRecordingMode::Invalid};
    return kModes[(pc2 >> 3) & 0x7];
}

}  // namespace

bool DecodeRecordingMarks(const uint8_t* sequence, DvRecordingMarks* out) {
    *out = DvRecordingMarks();
    const uint8_t* video = FindVauxPack(sequence, kPackVideoControl);
    if (video != nullptr) {
        out->videoControl = true;
        out->videoStart = (video[2] & kRecStart) == 0;
        out->videoMode = VideoMode(video[2]);
    }
    const uint8_t* audio = FindAudioPack(sequence, kPackAudioControl);
    if (audio != nullptr) {
        out->audioControl = true;
        out->audioStart = (audio[2] & kRecStart) == 0;
        out->audioEnd = (audio[2] & kRecEnd) == 0;
        out->audioMode = AudioMode(audio[2]);
    }
    return video != nullptr || audio != nullptr;
}
