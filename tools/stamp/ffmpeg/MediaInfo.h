// What ffprobe tells of an input's container and its first video stream.
#pragma once

#include <cstdint>
#include <string>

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
