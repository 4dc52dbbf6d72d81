// The ffmpeg command lines: probe the input, decode its frames into 32-bit BGRA
// rows (lowest line first, as the host hands them to a filter), encode the
// stamped rows with the input's audio into the output's container.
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
std::string KnownOutputTypes();

std::vector<std::string> ProbeArguments(const std::string& input);
std::vector<std::string> DecoderArguments(const std::string& input);
// codec: an ffmpeg video encoder to use instead of the format's own; empty for none.
std::vector<std::string> EncoderArguments(const std::string& input, const MediaInfo& media,
                                          const OutputFormat& format, const std::string& codec,
                                          const std::string& output);
