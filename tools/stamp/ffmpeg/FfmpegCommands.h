// The ffmpeg command lines: probe the input, decode its frames raw (planar YUV
// as the source has it, or 32-bit BGRA rows lowest line first, as the host hands
// them to a filter), encode the stamped frames with the input's audio into the
// output's container.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/MediaInfo.h"
#include "tools/stamp/ffmpeg/OutputTypes.h"


std::vector<std::string> ProbeArguments(const std::string& input);
// The input of WrapArguments that is a raw DV stream on ffmpeg's standard input.
constexpr const char kRawDvFromInput[] = "-";
// Copies the first DV video stream and all audio, without re-encoding, into an
// AVI file that the plug-in's reader opens.
std::vector<std::string> WrapArguments(const std::string& input, const MediaInfo& media, const std::string& output);

// Decodes the DV frames of a raw DV file (one after another, any number) into a
// JPEG picture each on standard output, one after another, at 320x240: a 4:3
// thumbnail of a DV frame of either system.
std::vector<std::string> PictureArguments(const std::string& input);

// The raw format of the frames between the children and the tool: the source's
// own when it is one of PlanarFrame's planar formats, otherwise "bgra".
std::string PipePixelFormat(const MediaInfo& media);

// What an output says about its recording, beside the source's own tags.
struct OutputTags {
    bool dated = false;     // recorded holds the recording start
    SYSTEMTIME recorded{};
    bool retimed = false;   // the output starts inside the source: timecode replaces the source's
    std::string timecode;   // the tape timecode of its first frame; empty: none
    std::string chapters;   // an FFMETADATA file of its chapters (Chapters.h), as ffmpeg names it; empty: none
};

std::vector<std::string> DecoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range);
// codec: an ffmpeg video encoder to use instead of the format's own; empty for none.
std::vector<std::string> EncoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range,
                                          const OutputFormat& format, const std::string& codec,
                                          const OutputTags& tags, const std::string& output);
// One output of a copy run: a stretch of the input's video and audio, copied
// without re-encoding.
struct CopyTarget {
    FrameRange range;
    std::string subtitles;  // a subtitle file for a track shown by default; empty for none
    const OutputFormat* format = nullptr;
    OutputTags tags;
    std::string output;
};

// Copies the targets in one ffmpeg run, which reports its progress on standard
// output every half second ("progress=" lines).
std::vector<std::string> CopyArguments(const std::string& input, const MediaInfo& media,
                                       const std::vector<CopyTarget>& targets);
