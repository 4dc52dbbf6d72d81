#include "plugin/host/ExecutePath.h"

#include <cstring>

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/TimecodeCaption.h"
#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/host/ClipLocator.h"
#include "plugin/render/FrameCompositing.h"
#include "plugin/shared/FilterSettings.h"

namespace {

constexpr size_t kCaptionBufferSize = 255;
constexpr size_t kComposerCapacity = 254;
constexpr const char* kReattachError = "Kronex error. Try reattach filter.";
constexpr const char* kAviAccessError = "Kronex error. AVI access fail.";

// The clip frame under the host's time; 0 when the host reports no usable rate.
int32_t ClipFrame(const HostRecord& host, int32_t sampleSize) {
    if (sampleSize == 0) return 0;
    // 64-bit so that the most negative time divided by -1 cannot trap.
    return static_cast<int32_t>(static_cast<int64_t>(host.frameTime / FieldFactor(host.fieldFlags)) / sampleSize);
}

// showduration seconds are over once the clip frame passes showduration x fps
// (unsigned, as the host's arithmetic does).
bool CaptionTimeIsOver(const FilterSettings& settings, uint32_t scale, int32_t sampleSize, int32_t clipFrame) {
    if (settings.showduration == 0 || sampleSize == 0) return false;
    const uint32_t lastFrame =
        static_cast<uint32_t>(settings.showduration) * scale / static_cast<uint32_t>(sampleSize);
    return lastFrame < static_cast<uint32_t>(clipFrame);
}

// Composes the caption text of the source frame; the reader lives for this one frame.
void ComposeCaptionText(FilterSettings* settings, uint32_t sourceFrame, char* caption) {
    CDvAviReader reader;
    if (settings->sourceisdv) {
        char path[MAX_PATH];
        // The stored path need not carry its terminator.
        lstrcpynA(path, settings->location.sourcepath, sizeof(path));
        if (!reader.Open(path)) {
            lstrcpynA(caption, kAviAccessError, kCaptionBufferSize);
            return;
        }
    } else {
        if (settings->mode == kModeDateTime) settings->mode = kModeTimecode;
        settings->timecodemode &= ~kTimecodeTape;
    }
    switch (settings->mode) {
        case kModeDateTime: {
            SYSTEMTIME recorded;
            if (ReadRecordingTime(reader, sourceFrame, &recorded, nullptr)) {
                ComposeDateTimeCaption(settings, recorded, caption, kComposerCapacity);
            }
            break;
        }
        case kModeTimecode:
            ComposeTimecodeCaption(settings, &reader, sourceFrame, caption, kComposerCapacity);
            break;
        default:
            break;
    }
}

}  // namespace

// The settings block is relocatable: it is reached through its handle again after
// every host call that may move it, never through a pointer kept across one.
int32_t RenderFrame(HostRecordHandle record) {
    if (!SettingsOf(record)) return kFilterNoSettings;
    HostRecord& host = **record;
    char caption[kCaptionBufferSize] = {};

    if (!RefreshSourceLocation(record)) {
        lstrcpynA(caption, kReattachError, sizeof(caption));
    } else {
        uint32_t scale = 0;
        int32_t sampleSize = 0;
        const TimelineServices* timeline = host.services ? host.services->timeline : nullptr;
        if (timeline && timeline->frameRate) timeline->frameRate(host.timelineRef, &scale, &sampleSize);
        FilterSettings* settings = SettingsOf(record);
        if (!settings) return kFilterNoSettings;
        const int32_t clipFrame = ClipFrame(host, sampleSize);
        if (CaptionTimeIsOver(*settings, scale, sampleSize, clipFrame)) {
            PassThroughCopy(record);
            return kFilterOk;
        }
        const uint32_t sourceFrame = static_cast<uint32_t>(clipFrame) + static_cast<uint32_t>(settings->location.sourcestart);
        ComposeCaptionText(settings, sourceFrame, caption);
    }
    return DrawCaptionOnFrame(record, caption);
}
