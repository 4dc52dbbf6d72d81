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

struct OutputFormat {
    const char* extension;  // lower case, with the dot
    const char* muxer;
    const char* description;    // of stamped video in it; null: it takes copies only
    const char* name;           // the container, for messages
    bool carriesDv;             // DV frames go in as they are
    const char* subtitleCodec;  // the caption as a track; null: it holds none
};

// How the video reaches an output.
enum class VideoRoute {
    kStamp,  // decoded, stamped and encoded
    kCopy,   // the DV frames copied
    kSoft,   // the DV frames copied, the caption as a subtitle track
};

// The format for an output name's extension, or null.
const OutputFormat* OutputFormatFor(const std::wstring& outputPath);
// The format for a type name without the dot ("mp4"), or null.
const OutputFormat* OutputFormatNamed(const std::string& name);
// ".mp4, .mkv, .avi, .mov, .dv", or "mp4, mkv, avi, mov, dv" without the dots.
std::string KnownOutputTypes(bool withDots = true);
// ".mkv, .avi or .mov": the types that take outputs of the route.
std::string OutputTypesTaking(VideoRoute route);
// Empty when the format takes outputs of the route; otherwise why not, naming
// the types that do.
std::string RouteProblem(const OutputFormat& format, VideoRoute route);

// Empty when the format's times hold `frames` frames of the media with its
// audio (and a caption track, when asked); otherwise why not, naming the length
// it holds and a type that holds more.
std::string LengthProblem(const OutputFormat& format, const MediaInfo& media, uint32_t frames, bool captionTrack);

std::vector<std::string> ProbeArguments(const std::string& input);
// The input of WrapArguments that is a raw DV stream on ffmpeg's standard input.
constexpr const char kRawDvFromInput[] = "-";
// Copies the first DV video stream and all audio, without re-encoding, into an
// AVI file that the plug-in's reader opens.
std::vector<std::string> WrapArguments(const std::string& input, const MediaInfo& media, const std::string& output);

// The raw format of the frames between the children and the tool: the source's
// own when it is one of PlanarFrame's planar formats, otherwise "bgra".
std::string PipePixelFormat(const MediaInfo& media);

// What an output says about its recording, beside the source's own tags.
struct OutputTags {
    bool dated = false;     // recorded holds the recording start
    SYSTEMTIME recorded{};
    bool retimed = false;   // the output starts inside the source: timecode replaces the source's
    std::string timecode;   // the tape timecode of its first frame; empty: none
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
