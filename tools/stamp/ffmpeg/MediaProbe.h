// What ffprobe says about the input, and whether it holds the DV video that the
// plug-in needs (a message that names what it is when it does not).
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/ffmpeg/MediaInfo.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"

// Parses the "default" writer's output of ffprobe (sections [STREAM] and
// [FORMAT] of key=value lines); the first video stream counts.
MediaInfo ParseProbeOutput(const std::string& text);
// Runs ffprobe on the input (as the children name it). False with a message
// when ffprobe cannot read it at all.
bool ProbeMedia(CProcessLauncher& launcher, const std::string& childPath, const std::string& shownName,
                MediaInfo* info, std::string* error);
// Empty when the input holds DV video; otherwise why it is no DV input.
std::string DescribeIfNotDv(const MediaInfo& info, const std::string& shownName);
bool IsAviContainer(const MediaInfo& info);
bool IsRawDv(const MediaInfo& info);  // a bare stream of DV frames (.dv)
