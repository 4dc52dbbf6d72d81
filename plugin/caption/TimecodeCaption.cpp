#include "plugin/caption/TimecodeCaption.h"

#include <windows.h>

#include <cstdio>

#include "plugin/caption/BoundedText.h"
#include "plugin/caption/DateTimeCaption.h"
#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvCameraSettings.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/shared/Timecode.h"

namespace {

// A printed timecode, and a timecode with its prefix.
constexpr size_t kLabelSize = 19;

void PutLabel(const char* prefix, const char* label, bool showPrefix, CBoundedText* caption) {
    char piece[kLabelSize];
    snprintf(piece, sizeof piece, "%s%s", showPrefix ? prefix : "", label);
    caption->Put(piece);
}

}  // namespace

void ComposeTimecodeCaption(FilterSettings* settings, CDvAviReader* reader, uint32_t frame, char* text,
                            size_t capacity) {
    CTimecode tape;
    DvCameraSettings camera;
    if (settings->sourceisdv != 0) {
        // The source was a DV file but cannot be read now: the template alone.
        if (reader == nullptr || reader->opened == 0) {
            ComposeTapeTimecodeCaption(settings, nullptr, nullptr, frame, text, capacity);
            return;
        }
        // Without a readable time code the tape value stays zero; the other
        // timecodes do not depend on it.
        SYSTEMTIME recorded;
        ReadRecordingTime(*reader, frame, &recorded, &tape);
        ReadCameraSettings(*reader, frame, &camera);
    }
    ComposeTapeTimecodeCaption(settings, &tape, &camera, frame, text, capacity);
}

void ComposeTapeTimecodeCaption(FilterSettings* settings, const CTimecode* tapeRead, const DvCameraSettings* camera,
                                uint32_t frame, char* text, size_t capacity) {
    ExpandTitle(*settings, camera, text, capacity);
    if (tapeRead == nullptr) return;
    CTimecode project;
    CTimecode tape = *tapeRead;

    const uint32_t mode = settings->timecodemode;
    const bool showPrefix = (settings->flags & kFlagShowPrefix) != 0;
    project.showframes = (settings->flags & kFlagShowFrames) != 0;
    project.showhours = (settings->flags & kFlagShowHours) != 0;
    project.SetRate(settings->ratescale, settings->ratesamplesize);
    const char* separator = settings->lines == 1 ? "  " : "\n";
    const int form = static_cast<int>((mode & kTimecodeFormMask) >> 4);

    // The initial timecode as a frame count at the project rate. Counts wrap in
    // 32 bits: a block from a project may hold any start and frame numbers.
    const TimecodeStart start = TimecodeStart::Of(*settings);
    project.SetPacked(start.frames, start.seconds, start.minutes, start.hours);
    const uint32_t initial = static_cast<uint32_t>(project.framecount);
    const uint32_t clipstart = static_cast<uint32_t>(settings->location.clipstart);
    const uint32_t sourcestart = static_cast<uint32_t>(settings->location.sourcestart);

    CBoundedText caption(text, capacity);
    char label[kLabelSize];
    if ((mode & kTimecodeTimeline) != 0) {
        project.FormatFrames(clipstart - sourcestart + initial + frame, label, sizeof label, form);
        PutLabel("TL#", label, showPrefix, &caption);
    }
    if ((mode & kTimecodeClip) != 0) {
        if ((mode & kTimecodeTimeline) != 0) caption.Put(separator);
        project.FormatFrames(initial - sourcestart + frame, label, sizeof label, form);
        PutLabel("CL#", label, showPrefix, &caption);
    }
    if ((mode & kTimecodeFile) != 0) {
        if ((mode & (kTimecodeTimeline | kTimecodeClip)) != 0) caption.Put(separator);
        project.FormatFrames(frame, label, sizeof label, form);
        PutLabel("FL#", label, showPrefix, &caption);
    }
    if ((mode & kTimecodeTape) != 0) {
        if ((mode & (kTimecodeTimeline | kTimecodeClip | kTimecodeFile)) != 0) caption.Put(separator);
        // The tape value always prints as SMPTE, whatever form the others take.
        tape.showframes = project.showframes;
        tape.showhours = project.showhours;
        tape.Format(label, sizeof label, kTimecodeSmpte);
        PutLabel("TP#", label, showPrefix, &caption);
    }
}
