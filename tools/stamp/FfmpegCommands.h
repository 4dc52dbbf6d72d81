// The ffmpeg command lines: probe the input, decode its frames raw (planar YUV
// as the source has it, or 32-bit BGRA rows lowest line first, as the host hands
// them to a filter), encode the stamped frames with the input's audio into the
// output's container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/MediaProbe.h"

struct OutputFormat {
    const char* extension;  // lower case, with the dot
    const char* muxer;
    const char* description;
};

// The format for an output name's extension, or null.
const OutputFormat* OutputFormatFor(const std::wstring& outputPath);
// The format for a type name without the dot ("mp4"), or null.
const OutputFormat* OutputFormatNamed(const std::string& name);
// ".mp4, .mkv, .avi", or "mp4, mkv, avi" without the dots.
std::string KnownOutputTypes(bool withDots = true);

std::vector<std::string> ProbeArguments(const std::string& input);
// Copies the first DV video stream and all audio, without re-encoding, into an
// AVI file that the plug-in's reader opens: the first `frames` frames and their
// audio, or everything when frames is 0.
std::vector<std::string> WrapArguments(const std::string& input, const MediaInfo& media, uint32_t frames,
                                       const std::string& output);

// A stretch of the input's frames: first and count; count 0 means to the end.
struct FrameRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// The raw format of the frames between the children and the tool: the source's
// own when it is one of PlanarFrame's planar formats, otherwise "bgra".
std::string PipePixelFormat(const MediaInfo& media);

std::vector<std::string> DecoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range);
// codec: an ffmpeg video encoder to use instead of the format's own; empty for none.
std::vector<std::string> EncoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range,
                                          const OutputFormat& format, const std::string& codec,
                                          const std::string& output);
