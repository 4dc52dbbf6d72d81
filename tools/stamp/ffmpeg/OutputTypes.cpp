#include "tools/stamp/ffmpeg/OutputTypes.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <vector>

#include "tools/stamp/util/Paths.h"

namespace {

// ffmpeg cannot put DV video into MP4, so copies go elsewhere.
const OutputFormat kFormats[] = {
    {OutputContainer::kMp4, ".mp4", "mp4", "H.264 and AAC", "MP4",
     {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18"}, "yuv420p",
     {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"}, false, "mov_text", true, false, true},
    {OutputContainer::kMatroska, ".mkv", "matroska", "lossless FFV1 and FLAC", "Matroska",
     {"-c:v", "ffv1", "-level", "3", "-slices", "4"}, nullptr, {"-c:a", "flac"}, true, "ass", false, false, true},
    {OutputContainer::kAvi, ".avi", "avi", "DV and PCM", "AVI", {"-c:v", "dvvideo"}, nullptr, {"-c:a", "pcm_s16le"},
     true, nullptr, false, false, false},
    {OutputContainer::kQuickTime, ".mov", "mov", nullptr, "QuickTime", {}, nullptr, {}, true, "mov_text", true, true,
     true},
    {OutputContainer::kRawDv, ".dv", "dv", nullptr, "Raw DV", {}, nullptr, {}, true, nullptr, false, false, false},
};

// QuickTime keeps each track's length in 32 bits of the track's time scale
// (ffmpeg writes a longer one with an error message, and players do not play it).
constexpr uint64_t kQuickTimeMaxLength = INT32_MAX;
// ffmpeg's own time scale for an encoded subtitle track: such a track ends a
// QuickTime file at 35 min 47 s. (A coarser one given with -time_base:s rounds
// each cue's start and length on its own, and the gaps between them become
// empty samples.)
constexpr uint64_t kMicroseconds = 1000000;
// DV's highest audio sample rate, the audio track's time scale.
constexpr uint32_t kMaxDvSampleRate = 48000;

}  // namespace

// ffmpeg's own choice for a copied video track: the frame rate's numerator,
// doubled up to 10000 at least (25 becomes 12800).
uint32_t QuickTimeVideoScale(const MediaInfo& media) {
    uint32_t scale = media.rateNumerator ? media.rateNumerator : 1;
    while (scale < 10000) scale *= 2;
    return scale;
}

const OutputFormat* OutputFormatFor(const std::wstring& outputPath) {
    const std::wstring extension = ExtensionOf(outputPath);
    if (extension.empty()) return nullptr;
    std::string name;
    for (wchar_t c : extension.substr(1)) name += static_cast<char>(c < 128 ? std::towlower(c) : L'?');
    return OutputFormatNamed(name);
}

const OutputFormat* OutputFormatNamed(const std::string& name) {
    for (const OutputFormat& format : kFormats) {
        if ("." + name == format.extension) return &format;
    }
    return nullptr;
}

namespace {

bool TakesRoute(const OutputFormat& format, VideoRoute route) {
    switch (route) {
        case VideoRoute::kStamp: return format.stampVideo[0] != nullptr;
        case VideoRoute::kCopy: return format.carriesDv;
        case VideoRoute::kSoft: return format.carriesDv && format.subtitleCodec;
    }
    return false;
}

}  // namespace

std::string OutputTypesTaking(VideoRoute route) {
    std::vector<std::string> types;
    for (const OutputFormat& format : kFormats) {
        if (TakesRoute(format, route)) types.push_back(format.extension);
    }
    std::string list;
    for (size_t i = 0; i < types.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == types.size() ? " or " : ", ") + types[i];
    }
    return list;
}

std::string RouteProblem(const OutputFormat& format, VideoRoute route) {
    if (TakesRoute(format, route)) return std::string();
    if (route == VideoRoute::kStamp) {
        return "stamped video is encoded into " + OutputTypesTaking(route) + "; " + format.extension +
               " takes copies (--copy, --soft)";
    }
    const std::string name = format.name;
    const std::string copies = route == VideoRoute::kSoft ? "--soft writes " + OutputTypesTaking(route)
                                                          : "copies go into " + OutputTypesTaking(route);
    if (!format.carriesDv) return name + " cannot hold DV video without re-encoding it; " + copies;
    return name + " cannot hold a subtitle track; " + copies;
}

std::string LengthProblem(const OutputFormat& format, const MediaInfo& media, uint32_t frames, bool captionTrack) {
    if (!format.lengthIn32Bits || media.rateNumerator == 0 || media.rateDenominator <= 0) {
        return std::string();
    }
    const uint64_t scale = std::max({uint64_t{QuickTimeVideoScale(media)}, uint64_t{kMaxDvSampleRate},
                                     captionTrack ? kMicroseconds : 0});
    const uint64_t numerator = media.rateNumerator;
    const uint64_t denominator = static_cast<uint64_t>(media.rateDenominator);
    // Whole frames in kQuickTimeMaxLength units; within 64 bits for any 32-bit rate.
    const uint64_t maxFrames = kQuickTimeMaxLength * numerator / (denominator * scale);
    if (frames <= maxFrames) return std::string();
    const auto duration = [&](uint64_t count) {
        const uint64_t seconds = count * denominator / numerator;
        char text[64];
        std::snprintf(text, sizeof text, "%llu h %02llu min %02llu s", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
        return std::string(text);
    };
    return std::string(format.name) + " holds at most " + duration(maxFrames) + " of this video with its audio" +
           (captionTrack ? " and captions" : "") + " (a track's length is 32 bits of its time scale), and this is " +
           duration(frames) + "; .mkv holds it";
}

std::string KnownOutputTypes(bool withDots) {
    std::string list;
    for (const OutputFormat& format : kFormats) {
        list += (list.empty() ? "" : ", ") + std::string(format.extension + (withDots ? 0 : 1));
    }
    return list;
}
