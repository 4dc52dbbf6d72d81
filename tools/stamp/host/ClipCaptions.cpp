#include "tools/stamp/host/ClipCaptions.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "plugin/dv/DvMetadata.h"
#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/CaptionText.h"
#include "plugin/shared/ModuleState.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/input/DvAviInput.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

constexpr uint32_t kProgressStep = 1024;

// Room for any caption uncut: every pair of the title's characters may be a %f
// that gives a whole path, and the date and time or the timecodes that follow
// are far shorter than the rest.
constexpr size_t kWholeCaptionSize = kTitleSize / 2 * MAX_PATH + 1024;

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

// The caption in the plug-in's code page as UTF-16, however long.
std::wstring WholeText(const char* caption) {
    const int bytes = static_cast<int>(std::strlen(caption));
    if (bytes == 0) return std::wstring();
    const int units = WideFromCaption(caption, bytes, codePage, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(units), L'\0');
    WideFromCaption(caption, bytes, codePage, &text[0], units);
    return text;
}

// Line breaks as spaces, so that a part of the caption reads on one line of a message.
std::string OneLine(const std::wstring& text) {
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        line += text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    }
    return Utf8FromWide(line);
}

}  // namespace

bool CClipCaptions::CPackSource::Read(uint32_t frame, SourceFrame* out) {
    const uint8_t* blocks = reader_.PackBlocks(frame);
    if (blocks == nullptr) return true;
    out->dated = DecodeRecordingTime(blocks, reader_.Pal(), &out->recorded, &out->tape);
    DecodeCameraSettings(blocks, &out->camera);
    return true;
}

CClipCaptions::CClipCaptions(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                             const FrameRange& range)
    : clip_(settings), source_(reader), first_(range.first) {
    // The clip as the plug-in locates it: the input's frames from range.first at
    // the timeline's start.
    SetSourcePath(input.fullPath, clip_.location.sourcepath);
    clip_.location.sourcestart = static_cast<int32_t>(range.first);
    clip_.location.clipstart = 0;
    clip_.sourceisdv = 1;
    count_ = ReadableFramesOf(range, reader.FrameCount());
    at_.scale = input.media.rateNumerator;
    at_.sampleSize = input.media.rateDenominator;
}

bool CClipCaptions::Compose(uint32_t frame, char (&caption)[kFrameCaptionSize]) {
    at_.clipFrame = static_cast<int32_t>(frame);
    if (!ComposeFrameCaption(&clip_, at_, source_, caption)) return false;
    if (!cut_.cut) {
        CheckFit(caption);
        if (cut_.cut) cut_.frame = first_ + frame;
    }
    return true;
}

void CClipCaptions::CheckFit(const char* caption) {
    wchar_t drawn[kCaptionUnits];
    ConvertCaption(caption, codePage, drawn);
    const size_t drawnUnits = std::wcslen(drawn);
    // The composer keeps at most kFrameCaptionSize - 2 bytes, the renderer
    // kCaptionUnits - 1 characters (one fewer before a surrogate pair): a caption
    // short of both lost nothing.
    if (std::strlen(caption) + 2 < kFrameCaptionSize && drawnUnits + 2 < kCaptionUnits) return;
    std::string whole(kWholeCaptionSize, '\0');
    ComposeFrameCaption(&clip_, at_, source_, &whole[0], whole.size());
    const std::wstring wholeText = WholeText(whole.c_str());
    if (wholeText.size() <= drawnUnits) return;
    // The same frame without a title: what the title leaves room for.
    FilterSettings untitled = clip_;
    untitled.title[0] = '\0';
    std::string alone(kWholeCaptionSize, '\0');
    ComposeFrameCaption(&untitled, at_, source_, &alone[0], alone.size());
    const std::wstring recording = WholeText(alone.c_str());
    const size_t lost = wholeText.size() - drawnUnits;
    cut_.cut = true;
    cut_.whole = wholeText.size();
    cut_.drawn = drawnUnits;
    cut_.title = wholeText.size() > recording.size() ? wholeText.size() - recording.size() : 0;
    cut_.recording = OneLine(recording);
    cut_.recordingKept = lost < recording.size() ? OneLine(recording.substr(0, recording.size() - lost)) : "";
    cut_.dateTime = clip_.mode == kModeDateTime;
    // A title from a stored block need not be terminated inside its field.
    cut_.fileNamed = std::string(clip_.title, strnlen(clip_.title, sizeof clip_.title)).find("%f") != std::string::npos;
}

CaptionCut FindCaptionCut(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                          const FrameRange& range, CProgressLine* progress) {
    CClipCaptions captions(input, reader, settings, range);
    char caption[kFrameCaptionSize];
    for (uint32_t frame = 0; frame < captions.Count() && !captions.Cut().cut && !Interrupted(); ++frame) {
        if (progress && frame % kProgressStep == 0) progress->Update(frame);
        captions.Compose(frame, caption);
    }
    return captions.Cut();
}

std::string CaptionCutNote(const CaptionCut& cut, const std::string& shownName) {
    if (!cut.cut) return std::string();
    const std::string what = cut.dateTime ? "the date and time" : "the timecodes";
    std::string effect = "the title takes " + std::to_string(cut.title) + " of them";
    if (!cut.recording.empty()) {
        effect += cut.recordingKept.empty()
                      ? " and leaves no room for " + what + " (\"" + cut.recording + "\")"
                      : " and cuts " + what + " \"" + cut.recording + "\" to \"" + cut.recordingKept + "\"";
    }
    const std::string remedy = cut.fileNamed
                                   ? "use a shorter title (--title) or a shorter name for the file that its %f shows"
                                   : "use a shorter title (--title)";
    return shownName + ": the caption of frame " + std::to_string(cut.frame) + " has " + std::to_string(cut.whole) +
           " characters, of which the plug-in draws the first " + std::to_string(cut.drawn) + ": " + effect + "; " +
           remedy;
}

void CCaptionCutWarning::Report(const CaptionCut& cut, const std::string& shownName) {
    if (!cut.cut || reported_) return;
    ReportWarning(CaptionCutNote(cut, shownName));
    reported_ = true;
}
