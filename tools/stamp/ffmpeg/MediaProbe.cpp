/*
 * Runs ffprobe on an input, turns its text answer into a MediaInfo, and words the refusal for an
 * input that holds no DV video the plug-in reads. ProbeMedia starts the child through the
 * launcher, collects its output and hands the text to ParseProbeOutput once the child has ended
 * with code 0. DescribeIfNotDv and the two container checks work only on the resulting MediaInfo,
 * so they need a successful probe first. No state is kept between calls.
 */
#include "tools/stamp/ffmpeg/MediaProbe.h"

#include <cstdlib>

#include "tools/stamp/ffmpeg/FfmpegCommands.h"

namespace {

// ffprobe's answer for a few streams is a few kilobytes.
constexpr size_t kMaxProbeOutput = 1u << 20;

// Takes a fraction such as "30000/1001" apart into 30000 and 1001. Without a slash, or with a part
// that is not positive ("0/0"), both outputs keep their values, so the rate stays at MediaInfo's
// 0, which LengthProblem takes as unknown.
void ParseRate(const std::string& value, uint32_t* numerator, int32_t* denominator) {
    const size_t slash = value.find('/');
    if (slash == std::string::npos) return;
    const long long top = std::atoll(value.substr(0, slash).c_str());
    const long long bottom = std::atoll(value.substr(slash + 1).c_str());
    if (top <= 0 || bottom <= 0 || top > INT32_MAX || bottom > INT32_MAX) return;
    *numerator = static_cast<uint32_t>(top);
    *denominator = static_cast<int32_t>(bottom);
}

}  // namespace

MediaInfo ParseProbeOutput(const std::string& text) {
    MediaInfo info;
    // Decides where a key=value line belongs; lines outside both sections are dropped.
    enum class Section { kNone, kStream, kFormat } section = Section::kNone;
    std::string codecType, codecName, codecLongName, pixelFormat, aspect, rate;
    long width = 0;
    long height = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[STREAM]") {
            section = Section::kStream;
            // Cleared for each stream, so that a key missing here does not keep the value of the
            // stream before.
            codecType = codecName = codecLongName = pixelFormat = aspect = rate = "";
            width = height = 0;
        } else if (line == "[/STREAM]") {
            // A stream is judged only at its end, when its type is known wherever codec_type stood
            // among the keys. One cut off before this line does not count.
            if (codecType == "audio") info.hasAudio = true;
            if (codecType == "video" && !info.hasVideo) {
                info.hasVideo = true;
                info.videoCodec = codecName;
                info.videoCodecLongName = codecLongName;
                info.pixelFormat = pixelFormat;
                // "0:1" and "N/A" both mean that the aspect is unknown, which MediaInfo gives as
                // an empty string.
                if (aspect != "N/A" && aspect != "0:1") info.sampleAspectRatio = aspect;
                info.width = static_cast<int32_t>(width);
                info.height = static_cast<int32_t>(height);
                ParseRate(rate, &info.rateNumerator, &info.rateDenominator);
            }
            section = Section::kNone;
        } else if (line == "[FORMAT]") {
            section = Section::kFormat;
        } else if (line == "[/FORMAT]") {
            section = Section::kNone;
        } else {
            // Split at the first '=', so a value may hold more of them.
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            if (section == Section::kFormat) {
                if (key == "format_name") info.formatName = value;
                if (key == "format_long_name") info.formatLongName = value;
                // "0.000000" gives true and "0.040000" false; "N/A" leaves the default, true.
                if (key == "start_time" && value != "N/A") info.startsAtZero = std::atof(value.c_str()) == 0.0;
            } else if (section == Section::kStream) {
                if (key == "codec_type") codecType = value;
                if (key == "codec_name") codecName = value;
                if (key == "codec_long_name") codecLongName = value;
                if (key == "pix_fmt") pixelFormat = value;
                if (key == "sample_aspect_ratio") aspect = value;
                if (key == "r_frame_rate") rate = value;
                if (key == "width") width = std::atol(value.c_str());
                if (key == "height") height = std::atol(value.c_str());
            }
        }
    }
    return info;
}

bool ProbeMedia(CProcessLauncher& launcher, const std::string& childPath, const std::string& shownName,
                MediaInfo* info, std::string* error) {
    std::unique_ptr<CChildProcess> probe = launcher.Start(ProbeArguments(childPath), ChildStream::kReadOutput, error);
    if (!probe) return false;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Reads on to the end even when the text is full: a child blocked on a full pipe would never
    // exit, and Wait would not return.
    while (ReadFile(probe->Stream(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (text.size() < kMaxProbeOutput) text.append(buffer, got);
    }
    // Wait closes the stream first, so it has to come after the reading.
    if (probe->Wait() != 0) {
        *error = shownName + " is not a media file that ffmpeg can read";
        return false;
    }
    *info = ParseProbeOutput(text);
    return true;
}

// Compares the whole name, so a list such as "mov,mp4,m4a" matches neither check.
bool IsAviContainer(const MediaInfo& info) { return info.formatName == "avi"; }
bool IsRawDv(const MediaInfo& info) { return info.formatName == "dv"; }

std::string DescribeIfNotDv(const MediaInfo& info, const std::string& shownName) {
    // ffmpeg calls the professional kinds of DV dvvideo too: 4:2:2 at 720 pixels
    // is DVCPRO50, anything wider DVCPRO HD. The plug-in reads neither.
    if (info.hasVideo && info.videoCodec == "dvvideo" && info.width > 720) {
        return shownName + " holds DVCPRO HD video, which the plug-in does not read (only DV and DVCPRO)";
    }
    // Must follow the width check: 4:2:2 video 1280 pixels wide would otherwise be named DVCPRO50.
    if (info.hasVideo && info.videoCodec == "dvvideo" && info.pixelFormat == "yuv422p") {
        return shownName + " holds DVCPRO50 video, which the plug-in does not read (only DV and DVCPRO)";
    }
    if (info.hasVideo && info.videoCodec == "dvvideo") return std::string();
    const std::string container = info.formatLongName.empty() ? info.formatName : info.formatLongName;
    if (!info.hasVideo) return shownName + " has no video (" + container + "), so it is not a DV file";
    const std::string codec = info.videoCodecLongName.empty() ? info.videoCodec : info.videoCodecLongName;
    if (IsAviContainer(info)) return shownName + " is an AVI file with " + codec + " video, not DV";
    return shownName + " is " + container + " with " + codec + " video, not DV";
}
