/*
 * Gathers one frame's facts from a single reader, the clock and tape timecode first and then, from
 * the whole frame, the camera settings, marks and damage.
 */
#include "tools/stamp/dv/FrameFacts.h"

#include "plugin/dv/DvMetadata.h"
#include "tools/stamp/dv/DvPackReader.h"

void ReadFrameFacts(CDvPackReader& reader, uint32_t frame, FrameFacts* facts) {
    facts->tape = CTimecode();
    facts->clock = ReadFrameClock(reader, frame, &facts->tape);
    // The reader still holds the frame that the clock was read from.
    const uint8_t* whole = reader.Frame(frame);
    facts->whole = whole != nullptr;
    // ReadShots passes the same facts for each frame, so without these resets the previous frame's
    // values would remain.
    if (whole == nullptr) {
        facts->camera = false;
        facts->cameraSettings = DvCameraSettings();
        facts->marks = DvRecordingMarks();
        facts->damage = DvFrameDamage();
        return;
    }
    const uint8_t* sequence = whole + kMetadataSequence * kDifSequenceSize;
    facts->camera = DecodeCameraSettings(sequence, &facts->cameraSettings);
    DecodeRecordingMarks(sequence, &facts->marks);
    MeasureFrameDamage(whole, DvFrameBytes(reader.Pal()), &facts->damage);
}
