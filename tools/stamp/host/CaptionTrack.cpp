#include "tools/stamp/host/CaptionTrack.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwctype>

#include "plugin/host/FrameCaption.h"
#include "plugin/host/PluginModule.h"
#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/CaptionText.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/render/MemBm.h"
#include "plugin/shared/ModuleState.h"
#include "tools/stamp/input/DvAviInput.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr uint32_t kProgressStep = 1024;

// The caption as the renderer takes it (its code page, its length), with every
// line break as "\n" and no empty lines at the end; empty when it draws nothing.
std::string ShownText(const char* caption) {
    wchar_t wide[kCaptionUnits];
    ConvertCaption(caption, codePage, wide);
    std::wstring text;
    for (const wchar_t* c = wide; *c != L'\0'; ++c) {
        if (*c == L'\r' && c[1] == L'\n') continue;
        text += *c == L'\r' ? L'\n' : *c;
    }
    if (IsBlank(text)) return std::string();
    while (!text.empty() && text.back() == L'\n') text.pop_back();
    return Utf8FromWide(text);
}

}  // namespace

SRWLOCK* LinkedPluginLock() {
    static SRWLOCK lock = SRWLOCK_INIT;
    return &lock;
}

void UseLinkedPlugin(int32_t hostInterfaceVersion) {
    PluginAttach(GetModuleHandleW(nullptr));
    hostVersion = hostInterfaceVersion;
}

CaptionTrack BuildCaptionTrack(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                               const FrameRange& range, CProgressLine* progress) {
    CaptionTrack track;
    track.rateNumerator = input.media.rateNumerator;
    track.rateDenominator = static_cast<uint32_t>(input.media.rateDenominator);
    track.width = input.media.width;
    track.height = input.media.height;
    track.settings = settings;
    CClipCaptions captions(input, reader, settings, range);
    const uint32_t count = captions.Count();
    bool running = false;  // the last cue reaches the frame before
    for (uint32_t frame = 0; frame < count && !Interrupted(); ++frame) {
        if (progress && frame % kProgressStep == 0) progress->Update(frame);
        char caption[kFrameCaptionSize];
        const std::string text = captions.Compose(frame, caption) ? ShownText(caption) : std::string();
        if (text.empty()) {
            running = false;
        } else if (running && track.cues.back().text == text) {
            track.cues.back().end = frame + 1;
        } else {
            track.cues.push_back(CaptionCue{frame, frame + 1, text});
            running = true;
        }
    }
    if (progress) progress->Update(count);
    track.cut = captions.Cut();
    return track;
}
