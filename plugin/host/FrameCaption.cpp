/*
 * Decides whether a frame still gets a caption and composes its text from the date or the
 * timecode. The duration test comes first, so an expired frame never reads the source; the mode is
 * settled next, and one composer then fills the buffer.
 */
#include "plugin/host/FrameCaption.h"

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/TimecodeCaption.h"

namespace {

constexpr const char* kAviAccessError = "Kronex error. AVI access fail.";

// showduration seconds are over once the clip frame passes showduration x fps
// (unsigned, as the host's arithmetic does).
bool CaptionTimeIsOver(const FilterSettings& settings, const CaptionFramePosition& at) {
    if (settings.showduration == 0 || at.sampleSize == 0) return false;
    // At scale 30000, sampleSize 1001 and 5 seconds this is 150000 / 1001 = 149: frame 149 still
    // shows the caption, frame 150 does not.
    const uint32_t lastFrame =
        static_cast<uint32_t>(settings.showduration) * at.scale / static_cast<uint32_t>(at.sampleSize);
    return lastFrame < static_cast<uint32_t>(at.clipFrame);
}

}  // namespace

bool ComposeFrameCaption(FilterSettings* settings, const CaptionFramePosition& at, CSourceFrames& source,
                         char* caption, size_t capacity) {
    // The composers keep one byte of the buffer spare.
    const size_t composerCapacity = capacity - 1;
    if (CaptionTimeIsOver(*settings, at)) return false;
    caption[0] = '\0';
    const uint32_t sourceFrame =
        static_cast<uint32_t>(at.clipFrame) + static_cast<uint32_t>(settings->location.sourcestart);
    SourceFrame frame;
    if (settings->sourceisdv) {
        if (!source.Read(sourceFrame, &frame)) {
            lstrcpynA(caption, kAviAccessError, static_cast<int>(capacity));
            return true;
        }
    } else {
        // Written to the caller's block, so the switch to timecode outlasts this frame.
        if (settings->mode == kModeDateTime) settings->mode = kModeTimecode;
        settings->timecodemode &= ~kTimecodeTape;
    }
    switch (settings->mode) {
        case kModeDateTime:
            // An undated frame keeps the empty caption and still returns true.
            if (frame.dated) ComposeDateTimeCaption(settings, frame.recorded, &frame.camera, caption, composerCapacity);
            break;
        case kModeTimecode:
            ComposeTapeTimecodeCaption(settings, &frame.tape, &frame.camera, sourceFrame, caption, composerCapacity);
            break;
        default:
            break;
    }
    return true;
}
