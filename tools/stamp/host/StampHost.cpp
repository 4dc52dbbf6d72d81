#include "tools/stamp/host/StampHost.h"

#include "plugin/host/ClipLocator.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Frames stay below this size so that every byte count fits 32 bits.
constexpr int32_t kMaxFrameSide = 8192;

}  // namespace

bool CStampHost::LoadPlugin(const std::wstring& path, std::string* error) {
    std::string ansi;
    if (!AnsiFromUtf8(Utf8FromWide(path), &ansi) || !host_.LoadPlugin(ansi.c_str())) {
        *error = "cannot load the plug-in " + Utf8FromWide(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

bool CStampHost::PlaceClip(const ClipGeometry& clip, const std::string& utf8Path, std::string* error) {
    if (clip.width <= 0 || clip.height <= 0 || clip.width > kMaxFrameSide || clip.height > kMaxFrameSide ||
        clip.rateNumerator == 0 || clip.rateDenominator <= 0) {
        *error = "the clip's frame size or rate is out of range";
        return false;
    }
    if (utf8Path.size() >= static_cast<size_t>(MAX_PATH)) {
        *error = "the input's full path is longer than the plug-in's 259 characters";
        return false;
    }
    clip_ = clip;
    host_.SetInterfaceVersion(kInterfaceVersion);
    host_.SetProject(clip.width, clip.height, clip.rateNumerator, clip.rateDenominator);
    // The time suite answers the exact length of a frame at this clip's rate, so
    // that tick positions turn back into whole frames.
    HostTimeBase timeBase{};
    timeBase.scale = clip.rateNumerator;
    timeBase.sampleSize = clip.rateDenominator;
    const int32_t rateClass = frameRateClass(&timeBase);
    const int64_t ticksPerFrame = kHostTicksPerSecond * clip.rateDenominator / clip.rateNumerator;
    if (rateClass != kRateClassOther) host_.SetTicksForClass(rateClass, ticksPerFrame);

    // The clip at the timeline's start, from the file's frame firstFrame:
    // timeline time and clip time count from 0, source frames from firstFrame.
    const int64_t clipEndTime = static_cast<int64_t>(clip.frameCount) * clip.rateDenominator;
    if (clipEndTime > INT32_MAX) {
        *error = "the clip is too long for the host's 32-bit time";
        return false;
    }
    TimelineNode* media = host_.AddMedia(utf8Path.c_str(), ticksPerFrame * clip.firstFrame, 0);
    TimelineNode* effect = host_.AddEffect(kEffectMatchName, host_.Host().instanceId, 0, media);
    host_.AddSegment(0, static_cast<int32_t>(clipEndTime), ticksPerFrame * clip.frameCount, effect);

    const int32_t setup = host_.Call(kSelectorSetup);
    if (setup != 0 || !host_.Settings()) {
        *error = "the plug-in's setup call failed (" + std::to_string(setup) + ")";
        return false;
    }
    source_ = host_.NewFrame(clip.width, clip.height);
    destination_ = host_.NewFrame(clip.width, clip.height);
    host_.SetFrames(source_, destination_);
    frameBytes_ = static_cast<size_t>(clip.width) * static_cast<size_t>(clip.height) * 4;
    return true;
}

bool CStampHost::EditSettings(std::string* error) {
    host_.SetFirstFrame(clip_.width, clip_.height, reinterpret_cast<const uint32_t*>(SourcePixels()));
    // The editor's main window owns the dialog; here it stays hidden.
    if (!host_.CreateMainWindow("kronex-stamp", false)) {
        *error = "--edit-settings needs a display to show the settings dialog on (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    const int32_t setup = host_.Call(kSelectorSetup);
    if (setup != 0) {
        *error = "the plug-in's settings dialog failed (" + std::to_string(setup) + ")";
        return false;
    }
    return true;
}

int32_t CStampHost::RenderFrame(uint32_t frame) {
    host_.Host().frameTime = static_cast<int32_t>(frame) * clip_.rateDenominator;
    return host_.Call(kSelectorExecute);
}
