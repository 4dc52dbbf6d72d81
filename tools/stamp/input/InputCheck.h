// An input made ready for the plug-in: DV video in an AVI file that its own
// reader opens. DV in another container (a raw DV stream, QuickTime, ...) is
// copied without re-encoding into a temporary AVI file; anything else stops
// with a message that says what the file is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/input/DvAviInput.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"

// The temporary AVI copy of an input: a private folder holding one file with
// the input's own name (so that a title's %f shows that name). Both go when
// this object does, the copy of a long tape under a progress line.
class CWrappedInput {
public:
    CWrappedInput() = default;
    ~CWrappedInput();
    CWrappedInput(const CWrappedInput&) = delete;
    CWrappedInput& operator=(const CWrappedInput&) = delete;

    // Copies the DV video and audio of the input (its media and childPath) into
    // the file; the folder is made inside parentFolder. raw, when given, is open
    // on the input's raw DV stream: ffmpeg then takes its whole frames, one after
    // another, from this process, so that a stretch without a whole frame cannot
    // put the frames after it out of step.
    bool Make(CProcessLauncher& launcher, const std::wstring& parentFolder, const DvAviInput& input,
              CDvPackReader* raw, std::string* error);
    const std::wstring& FilePath() const { return file_; }

private:
    std::wstring folder_;
    std::wstring file_;
    bool progress_ = false;  // the input's progress lines
    std::string progressLabel_;
    uint32_t frameBytes_ = 0;
};

// An input opened for a run with what reads it. The copy is declared before
// everything that reads it, so that it goes last.
struct OpenedInput {
    CWrappedInput wrap;
    DvAviInput input;
    CDvPackReader reader;
};

// wrapFolder: where a temporary copy goes when one is needed (beside the output,
// or where --temp says); a folder without room for it fails before the copy
// begins. An input without a single whole frame fails.
bool OpenDvInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                 CWrappedInput* wrap, DvAviInput* input, std::string* error);

// For what needs the recording packs alone (lists and subtitles): a raw DV stream
// or DV AVI file is read straight, without ffprobe or a copy (input->media then
// holds the DV system's frame size and exact rate, nothing else); any other input
// goes through OpenDvInput. opened->reader is left open on the frames.
bool OpenPackInput(CProcessLauncher& launcher, const std::wstring& path, const std::wstring& wrapFolder,
                   OpenedInput* opened, std::string* error);

// ffmpeg reads a raw DV stream in step only up to its first stretch without a
// whole frame: with one before the last frame, a stream copy into a container
// reads the stream's AVI copy instead, which holds its whole frames. Makes the
// copy (in wrapFolder) when the input, open in its reader, needs one; the reader
// is then open on the copy.
bool UseAviCopyForStreamCopies(CProcessLauncher& launcher, const std::wstring& wrapFolder, OpenedInput* opened,
                               std::string* error);

// "the last frame of NAME is incomplete (72000 of 144000 bytes)".
std::string IncompleteFrameNote(const DvAviInput& input);
// A warning for each stretch of a raw DV stream without a whole frame ("bytes
// 216000 to 287999 of NAME hold a frame cut short (72000 of 144000 bytes), between
// frames 1 and 2"), or for an AVI file's cut last frame, each followed by what
// becomes of it ("; it is left out"); a long row of them ends in a count.
void ReportStretches(const DvAviInput& input, const std::string& fate);
