#include "tools/stamp/FfmpegCommands.h"

#include <cstdio>
#include <cwctype>

#include "tools/stamp/PlanarFrame.h"

namespace {

const OutputFormat kFormats[] = {
    {".mp4", "mp4", "H.264 and AAC"},
    {".mkv", "matroska", "lossless FFV1 and FLAC"},
    {".avi", "avi", "DV and PCM"},
};

const char* kQuiet[] = {"-nostdin", "-hide_banner", "-loglevel", "error"};

// Planar 8-bit YUV sources (all DV) cross the pipes in their own format: the
// tool converts for the plug-in and writes back only what the caption changed
// (PlanarFrame.h), so ffmpeg converts nothing and the rest of each frame stays
// the decoder's bytes. Other sources cross as BGRA, converted by ffmpeg on either
// side of the plug-in; those conversions round with care and pair a smooth chroma
// upsampling with an averaging downsampling, so that pixels the caption leaves
// alone come back as close to the source as 8-bit BGRA allows. The encoder's
// flags also serve an mp4's conversion of other chroma layouts to 4:2:0.
const char* kDecoderScaling[] = {"-sws_flags", "bilinear+accurate_rnd+full_chroma_int"};
const char* kEncoderScaling[] = {"-sws_flags", "area+accurate_rnd"};
const char kBgra[] = "bgra";

std::vector<std::string> Ffmpeg(const char* program) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), std::begin(kQuiet), std::end(kQuiet));
    return arguments;
}

// Seconds of a frame position at the media's rate, as ffmpeg's -ss and -t take them.
std::string SecondsText(double frames, const MediaInfo& media) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", frames * media.rateDenominator / media.rateNumerator);
    return text;
}

}  // namespace

const OutputFormat* OutputFormatFor(const std::wstring& outputPath) {
    const size_t dot = outputPath.find_last_of(L"./\\");
    if (dot == std::wstring::npos || outputPath[dot] != L'.') return nullptr;
    std::string name;
    for (wchar_t c : outputPath.substr(dot + 1)) name += static_cast<char>(c < 128 ? std::towlower(c) : L'?');
    return OutputFormatNamed(name);
}

const OutputFormat* OutputFormatNamed(const std::string& name) {
    for (const OutputFormat& format : kFormats) {
        if ("." + name == format.extension) return &format;
    }
    return nullptr;
}

std::string KnownOutputTypes(bool withDots) {
    std::string list;
    for (const OutputFormat& format : kFormats) {
        list += (list.empty() ? "" : ", ") + std::string(format.extension + (withDots ? 0 : 1));
    }
    return list;
}

std::vector<std::string> WrapArguments(const std::string& input, const MediaInfo& media, uint32_t frames,
                                       const std::string& output) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    // The frame rate as the AVI stream's own time base: from a container with a
    // finer one (QuickTime's 1/12800) the AVI header would count frames twice.
    const std::string rate = std::to_string(media.rateNumerator) + "/" + std::to_string(media.rateDenominator);
    const char* head[] = {"-i", input.c_str(), "-map", "0:v:0", "-map", "0:a?", "-c", "copy", "-r", rate.c_str()};
    arguments.insert(arguments.end(), std::begin(head), std::end(head));
    // Half a frame short of the next frame's start: the packets of the last
    // frame to keep, video and audio, start before it, rounding aside.
    if (frames > 0) arguments.insert(arguments.end(), {"-t", SecondsText(frames - 0.5, media)});
    const char* tail[] = {"-f", "avi", "-y", output.c_str()};
    arguments.insert(arguments.end(), std::begin(tail), std::end(tail));
    return arguments;
}

std::vector<std::string> ProbeArguments(const std::string& input) {
    // Quiet: a file that is no media file is reported by the tool, and a folder's
    // other files are no concern of ffprobe's.
    std::vector<std::string> arguments = {"ffprobe", "-hide_banner", "-loglevel", "quiet", "-show_entries",
                                          "format=format_name,format_long_name:stream=codec_type,codec_name,"
                                          "codec_long_name,pix_fmt,sample_aspect_ratio,width,height,r_frame_rate",
                                          "-of", "default", input};
    return arguments;
}

std::string PipePixelFormat(const MediaInfo& media) {
    return PlanarLayoutNamed(media.pixelFormat) ? media.pixelFormat : kBgra;
}

std::vector<std::string> DecoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    const std::string pixels = PipePixelFormat(media);
    const bool bgra = pixels == kBgra;
    if (bgra) arguments.insert(arguments.end(), std::begin(kDecoderScaling), std::end(kDecoderScaling));
    if (range.first > 0) {
        // Every DV frame is a key frame, and ffmpeg drops the frames decoded before
        // the position: half a frame early keeps rounding off the first frame.
        arguments.insert(arguments.end(), {"-ss", SecondsText(range.first - 0.5, media)});
    }
    // Every decoded frame leaves as it is (no frame-rate conversion); for BGRA,
    // vflip turns the rows bottom-up by pointer arithmetic before the conversion.
    arguments.insert(arguments.end(), {"-i", input, "-map", "0:v:0"});
    if (bgra) arguments.insert(arguments.end(), {"-vf", "vflip"});
    arguments.insert(arguments.end(), {"-fps_mode", "passthrough"});
    if (range.count > 0) arguments.insert(arguments.end(), {"-frames:v", std::to_string(range.count)});
    const char* output[] = {"-f", "rawvideo", "-pix_fmt", pixels.c_str(), "-"};
    arguments.insert(arguments.end(), std::begin(output), std::end(output));
    return arguments;
}

std::vector<std::string> EncoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range,
                                          const OutputFormat& format, const std::string& codec,
                                          const std::string& output) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    const std::string size = std::to_string(media.width) + "x" + std::to_string(media.height);
    const std::string rate = std::to_string(media.rateNumerator) + "/" + std::to_string(media.rateDenominator);
    const std::string pixels = PipePixelFormat(media);
    std::vector<std::string> filters;
    if (pixels == kBgra) filters.push_back("vflip");
    if (!media.sampleAspectRatio.empty()) {
        std::string aspect = media.sampleAspectRatio;
        aspect[aspect.find(':')] = '/';
        filters.push_back("setsar=" + aspect);
    }
    arguments.insert(arguments.end(), std::begin(kEncoderScaling), std::end(kEncoderScaling));
    const char* frames[] = {"-f", "rawvideo", "-pix_fmt", pixels.c_str(), "-video_size", size.c_str(), "-framerate",
                            rate.c_str(), "-i", "-"};
    arguments.insert(arguments.end(), std::begin(frames), std::end(frames));
    // The audio of the stamped stretch only, to the sample.
    if (range.first > 0) arguments.insert(arguments.end(), {"-ss", SecondsText(range.first, media)});
    if (range.count > 0) arguments.insert(arguments.end(), {"-t", SecondsText(range.count, media)});
    const char* head[] = {"-i", input.c_str(),
                          // the stamped frames, the source's audio (if any) and its metadata
                          "-map", "0:v", "-map", "1:a?", "-map_metadata", "1"};
    arguments.insert(arguments.end(), std::begin(head), std::end(head));
    if (!filters.empty()) {
        std::string chain;
        for (const std::string& filter : filters) chain += (chain.empty() ? "" : ",") + filter;
        arguments.insert(arguments.end(), {"-vf", chain});
    }
    arguments.insert(arguments.end(), {"-fps_mode", "passthrough"});

    const std::string muxer = format.muxer;
    // The source's chroma layout is kept where the codec has it.
    const std::string sourcePixels = media.pixelFormat.empty() ? "yuv420p" : media.pixelFormat;
    std::vector<std::string> video;
    std::vector<std::string> audio;
    if (muxer == "mp4") {
        video = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"};
        audio = {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"};
    } else if (muxer == "matroska") {
        video = {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-pix_fmt", sourcePixels};
        audio = {"-c:a", "flac"};
    } else {
        video = {"-c:v", "dvvideo", "-pix_fmt", sourcePixels};
        audio = {"-c:a", "pcm_s16le"};
    }
    if (!codec.empty()) video = {"-c:v", codec};
    arguments.insert(arguments.end(), video.begin(), video.end());
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    const char* tail[] = {"-f", format.muxer, "-y", output.c_str()};
    arguments.insert(arguments.end(), std::begin(tail), std::end(tail));
    return arguments;
}
