// What ffprobe says about the input, and whether it holds the DV video that the
// plug-in needs (a message that names what it is when it does not).
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/ffmpeg/ProcessLauncher.h"

struct MediaInfo {
    std::string formatName;      // ffprobe's short names, e.g. "avi", "dv", "mov,mp4,m4a,3gp,3g2,mj2"
    std::string formatLongName;
    bool hasVideo = false;
    bool hasAudio = false;
    std::string videoCodec;      // e.g. "dvvideo"
    std::string videoCodecLongName;
    std::string pixelFormat;     // e.g. "yuv420p"
    std::string sampleAspectRatio;  // "16:15", or empty when unknown
    int32_t width = 0;
    int32_t height = 0;
    uint32_t rateNumerator = 0;
    int32_t rateDenominator = 0;
    bool startsAtZero = true;    // the container's first time is 0 (or unknown)
};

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
