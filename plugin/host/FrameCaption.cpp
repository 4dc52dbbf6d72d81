#include "plugin/host/FrameCaption.h"

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/TimecodeCaption.h"

namespace {

constexpr size_t kComposerCapacity = kFrameCaptionSize - 1;
constexpr const char* kAviAccessError = "Kronex error. AVI access fail.";

// showduration seconds are over once the clip frame passes showduration x fps
// (unsigned, as the host's arithmetic does).
bool CaptionTimeIsOver(const FilterSettings& settings, const CaptionFramePosition& at) {
    if (settings.showduration == 0 || at.sampleSize == 0) return false;
    const uint32_t lastFrame =
        static_cast<uint32_t>(settings.showduration) * at.scale / static_cast<uint32_t>(at.sampleSize);
    return lastFrame < static_cast<uint32_t>(at.clipFrame);
}

}  // namespace

bool ComposeFrameCaption(FilterSettings* settings, const CaptionFramePosition& at, CSourceFrames& source,
                         char* caption) {
    if (CaptionTimeIsOver(*settings, at)) return false;
    caption[0] = '\0';
    const uint32_t sourceFrame =
        static_cast<uint32_t>(at.clipFrame) + static_cast<uint32_t>(settings->location.sourcestart);
    SourceFrame frame;
    if (settings->sourceisdv) {
        if (!source.Read(sourceFrame, &frame)) {
            lstrcpynA(caption, kAviAccessError, kFrameCaptionSize);
            return true;
        }
    } else {
        if (settings->mode == kModeDateTime) settings->mode = kModeTimecode;
        settings->timecodemode &= ~kTimecodeTape;
    }
    switch (settings->mode) {
        case kModeDateTime:
            if (frame.dated) ComposeDateTimeCaption(settings, frame.recorded, &frame.camera, caption, kComposerCapacity);
            break;
        case kModeTimecode:
            ComposeTapeTimecodeCaption(settings, &frame.tape, &frame.camera, sourceFrame, caption, kComposerCapacity);
            break;
        default:
            break;
    }
    return true;
}
