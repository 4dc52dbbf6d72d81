// The plug-in's caption of each frame of a clip, composed by the plug-in's own
// code linked into the tool, and what the plug-in's caption buffer cuts of it:
// the title goes first, so a long title (or a long file name in its %f) crowds
// the date and time out of the caption without the plug-in saying so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/host/FrameCaption.h"
#include "plugin/shared/FilterSettings.h"

class CDvPackReader;
class CProgressLine;
struct DvAviInput;
struct FrameRange;

// The first frame of a clip whose caption did not fit, counted in characters
// (UTF-16 units) of the caption as the renderer takes it.
struct CaptionCut {
    bool cut = false;
    uint32_t frame = 0;         // the input's frame
    size_t whole = 0;           // the caption's characters uncut
    size_t drawn = 0;           // those the plug-in draws
    size_t title = 0;           // the title's share of whole, the separator after it included
    std::string recording;      // the date and time or the timecodes alone, UTF-8
    std::string recordingKept;  // what the plug-in draws of them
    bool dateTime = false;      // the caption shows the date and time, not timecodes
    bool fileNamed = false;     // the title holds %f
};

class CClipCaptions {
public:
    // Frames [range.first, range.first + range.count) of the input (to its end
    // when count is 0, never past what the reader holds), composed as for a clip of exactly those frames on the
    // editor's timeline, with the settings the plug-in holds for it (their clip
    // location is set here). The plug-in's caption composer must be ready in this
    // process: see UseLinkedPlugin.
    CClipCaptions(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                  const FrameRange& range);
    CClipCaptions(const CClipCaptions&) = delete;
    CClipCaptions& operator=(const CClipCaptions&) = delete;

    uint32_t Count() const { return count_; }
    // The caption of the clip's frame as the plug-in's buffer holds it; false when
    // the plug-in draws none (showduration is over). The first caption cut is kept
    // in Cut().
    bool Compose(uint32_t frame, char (&caption)[kFrameCaptionSize]);
    const CaptionCut& Cut() const { return cut_; }

private:
    class CPackSource : public CSourceFrames {
    public:
        explicit CPackSource(CDvPackReader& reader) : reader_(reader) {}
        bool Read(uint32_t frame, SourceFrame* out) override;

    private:
        CDvPackReader& reader_;
    };

    void CheckFit(const char* caption);

    FilterSettings clip_ = {};
    CaptionFramePosition at_;
    CPackSource source_;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    CaptionCut cut_;
};

// Composes the caption of every frame of the range (see CClipCaptions) up to the
// first one cut, for a run whose captions the plug-in itself draws. progress,
// when given, follows the frames; an interrupted run ends the search early. The
// caller holds LinkedPluginLock when runs go side by side.
CaptionCut FindCaptionCut(const DvAviInput& input, CDvPackReader& reader, const FilterSettings& settings,
                          const FrameRange& range, CProgressLine* progress);

// Warns of a cut caption once for an input, however many of its clips are cut,
// on this thread's error stream: a job's own messages when jobs run side by side.
class CCaptionCutWarning {
public:
    void Report(const CaptionCut& cut, const std::string& shownName);

private:
    bool reported_ = false;
};

// The warning for a cut caption of the input: which frame, how much the title
// takes, what it leaves of the date and time, and what to shorten. Empty when
// nothing was cut.
std::string CaptionCutNote(const CaptionCut& cut, const std::string& shownName);
