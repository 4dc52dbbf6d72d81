#include "plugin/host/ExecutePath.h"

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvCameraSettings.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/host/ClipLocator.h"
#include "plugin/host/FrameCaption.h"
#include "plugin/render/FrameCompositing.h"
#include "plugin/shared/FilterSettings.h"

namespace {

constexpr const char* kReattachError = "Kronex error. Try reattach filter.";

// The clip frame under the host's time; 0 when the host reports no usable rate.
int32_t ClipFrame(const HostRecord& host, int32_t sampleSize) {
    if (sampleSize == 0) return 0;
    // 64-bit so that the most negative time divided by -1 cannot trap.
    return static_cast<int32_t>(static_cast<int64_t>(host.frameTime / FieldFactor(host.fieldFlags)) / sampleSize);
}

// The located source file, opened for the one frame being rendered.
class CLocatedSource : public CSourceFrames {
public:
    explicit CLocatedSource(const FilterSettings& settings) {
        // The stored path need not carry its terminator.
        lstrcpynA(path_, settings.location.sourcepath, sizeof(path_));
    }
    bool Read(uint32_t frame, SourceFrame* out) override {
        CDvAviReader reader;
        if (!reader.Open(path_)) return false;
        out->dated = ReadRecordingTime(reader, frame, &out->recorded, &out->tape);
        ReadCameraSettings(reader, frame, &out->camera);
        return true;
    }

private:
    char path_[MAX_PATH];
};

}  // namespace

// The settings block is relocatable: it is reached through its handle again after
// every host call that may move it, never through a pointer kept across one.
int32_t RenderFrame(HostRecordHandle record) {
    if (!SettingsOf(record)) return kFilterNoSettings;
    HostRecord& host = **record;
    char caption[kFrameCaptionSize] = {};

    if (!RefreshSourceLocation(record)) {
        lstrcpynA(caption, kReattachError, sizeof(caption));
    } else {
        CaptionFramePosition at;
        const TimelineServices* timeline = host.services ? host.services->timeline : nullptr;
        if (timeline && timeline->frameRate) timeline->frameRate(host.timelineRef, &at.scale, &at.sampleSize);
        FilterSettings* settings = SettingsOf(record);
        if (!settings) return kFilterNoSettings;
        at.clipFrame = ClipFrame(host, at.sampleSize);
        CLocatedSource source(*settings);
        if (!ComposeFrameCaption(settings, at, source, caption)) {
            PassThroughCopy(record);
            return kFilterOk;
        }
    }
    return DrawCaptionOnFrame(record, caption);
}
