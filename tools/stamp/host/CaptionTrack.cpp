#include "tools/stamp/host/CaptionTrack.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "plugin/dv/DvMetadata.h"
#include "plugin/host/FrameCaption.h"
#include "plugin/host/PluginModule.h"
#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/CaptionText.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/render/MemBm.h"
#include "plugin/shared/ModuleState.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr uint32_t kProgressStep = 1024;

// The input's frames, as the caption reads them.
class CPackSource : public CSourceFrames {
public:
    explicit CPackSource(CDvPackReader& reader) : reader_(reader) {}
    bool Read(uint32_t frame, SourceFrame* out) override {
        const uint8_t* blocks = reader_.PackBlocks(frame);
        if (blocks == nullptr) return true;
        out->dated = DecodeRecordingTime(blocks, reader_.Pal(), &out->recorded, &out->tape);
        DecodeCameraSettings(blocks, &out->camera);
        return true;
    }

private:
    CDvPackReader& reader_;
};

// The path in the settings block, as the editor's timeline names the clip's file;
// the title's %f shows its last part. A path beyond the field or outside the
// code page keeps the file's name alone, with '?' for what the code page lacks.
void SetSourcePath(const std::wstring& fullPath, char (&sourcepath)[MAX_PATH]) {
    std::string ansi;
    if (!AnsiFromUtf8(Utf8FromWide(fullPath), &ansi) || ansi.size() >= MAX_PATH) {
        const std::wstring name = FileNameOf(fullPath);
        char converted[MAX_PATH] = {};
        const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), converted,
                                               MAX_PATH - 1, nullptr, nullptr);
        ansi.assign(converted, length > 0 ? static_cast<size_t>(length) : 0);
    }
    std::memset(sourcepath, 0, sizeof sourcepath);
    std::memcpy(sourcepath, ansi.data(), ansi.size() < MAX_PATH ? ansi.size() : MAX_PATH - 1);
}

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
    // The clip as the plug-in locates it: the input's frames from range.first at
    // the timeline's start.
    FilterSettings clip = settings;
    SetSourcePath(input.fullPath, clip.location.sourcepath);
    clip.location.sourcestart = static_cast<int32_t>(range.first);
    clip.location.clipstart = 0;
    clip.sourceisdv = 1;

    const uint32_t count = ReadableFramesOf(range, reader.FrameCount());
    CaptionFramePosition at;
    at.scale = track.rateNumerator;
    at.sampleSize = static_cast<int32_t>(track.rateDenominator);
    CPackSource source(reader);
    bool running = false;  // the last cue reaches the frame before
    for (uint32_t frame = 0; frame < count && !Interrupted(); ++frame) {
        if (progress && frame % kProgressStep == 0) progress->Update(frame);
        at.clipFrame = static_cast<int32_t>(frame);
        char caption[kFrameCaptionSize];
        const std::string text = ComposeFrameCaption(&clip, at, source, caption) ? ShownText(caption) : std::string();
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
    return track;
}
