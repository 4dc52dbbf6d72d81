#include "tools/stamp/ffmpeg/FfmpegCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>

#include "tools/stamp/ffmpeg/OutputTypes.h"
#include "tools/stamp/util/FrameTime.h"
#include "tools/stamp/util/PlanarFrame.h"
#include "tools/stamp/dv/RecordingClock.h"

namespace {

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

// Positions a little off a frame's start, in thousandths of a frame.
constexpr uint64_t kFrameParts = 1000;
constexpr uint64_t kHalfFrame = kFrameParts / 2;
constexpr uint64_t kFramePart = 1;

// Seconds of a position in thousandths of a frame at the media's rate, to the
// nearest microsecond, as ffmpeg's -ss and -t take them.
std::string PartsSecondsText(uint64_t frameParts, const MediaInfo& media) {
    const uint64_t micro = FrameTime(frameParts, media.rateNumerator, static_cast<uint32_t>(media.rateDenominator),
                                     static_cast<uint32_t>(1000000 / kFrameParts), TimeRounding::kNearest);
    char text[40];
    std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(micro / 1000000),
                  static_cast<unsigned long long>(micro % 1000000));
    return text;
}

std::string SecondsText(uint32_t frames, const MediaInfo& media) {
    return PartsSecondsText(frames * kFrameParts, media);
}

// A stream copy's -t for `frames` frames: a thousandth of a frame short, so
// that the frame starting where they end is not copied as well.
std::string CopyLengthText(uint32_t frames, const MediaInfo& media) {
    return PartsSecondsText(frames * kFrameParts - kFramePart, media);
}

}  // namespace

namespace {

// DV frames copied into AVI: "dvsd" in either system (QuickTime's NTSC tag, "dvc ",
// is not what readers look for), and the frame rate as the stream's own time
// base: from a container with a finer one (QuickTime's 1/30000) the AVI header
// would count frames twice.
std::vector<std::string> AviVideoArguments(const MediaInfo& media) {
    const std::string rate = std::to_string(media.rateNumerator) + "/" + std::to_string(media.rateDenominator);
    return {"-tag:v", "dvsd", "-r", rate};
}

}  // namespace

std::vector<std::string> WrapArguments(const std::string& input, const MediaInfo& media, const std::string& output) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    if (input == kRawDvFromInput) arguments.insert(arguments.end(), {"-f", "dv"});
    arguments.insert(arguments.end(), {"-i", input, "-map", "0:v:0", "-map", "0:a?", "-c", "copy"});
    const std::vector<std::string> avi = AviVideoArguments(media);
    arguments.insert(arguments.end(), avi.begin(), avi.end());
    arguments.insert(arguments.end(), {"-f", "avi", "-y", output});
    return arguments;
}

std::vector<std::string> PictureArguments(const std::string& input) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    arguments.insert(arguments.end(), {"-f", "dv", "-i", input, "-an", "-fps_mode", "passthrough", "-vf", "scale=320:240",
                                       "-pix_fmt", "yuvj420p", "-c:v", "mjpeg", "-q:v", "4", "-f", "image2pipe", "-"});
    return arguments;
}

std::vector<std::string> ProbeArguments(const std::string& input) {
    // Quiet: a file that is no media file is reported by the tool, and a folder's
    // other files are no concern of ffprobe's.
    std::vector<std::string> arguments = {"ffprobe", "-hide_banner", "-loglevel", "quiet", "-show_entries",
                                          "format=format_name,format_long_name,start_time:stream=codec_type,codec_name,"
                                          "codec_long_name,pix_fmt,sample_aspect_ratio,width,height,r_frame_rate",
                                          "-of", "default", input};
    return arguments;
}

std::string PipePixelFormat(const MediaInfo& media) {
    return PlanarLayoutNamed(media.pixelFormat) ? media.pixelFormat : kBgra;
}

std::vector<std::string> DecoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    // The DV decoder reports every damaged block of a tape as an error, line by
    // line without frame numbers; the tool names the damaged frames itself
    // (DvDamage.h), and a decoder that fails still says so by its exit code.
    arguments.insert(arguments.end(), {"-loglevel", "fatal"});
    const std::string pixels = PipePixelFormat(media);
    const bool bgra = pixels == kBgra;
    if (bgra) arguments.insert(arguments.end(), std::begin(kDecoderScaling), std::end(kDecoderScaling));
    if (range.first > 0) {
        // Every DV frame is a key frame, and ffmpeg drops the frames decoded before
        // the position: half a frame early keeps rounding off the first frame.
        arguments.insert(arguments.end(), {"-ss", PartsSecondsText(range.first * kFrameParts - kHalfFrame, media)});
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

namespace {

std::vector<std::string> TagArguments(const OutputFormat& format, const OutputTags& tags) {
    std::vector<std::string> arguments;
    if (tags.dated) {
        const std::string recorded = CreationTimeText(tags.recorded);
        arguments.insert(arguments.end(), {"-metadata", "creation_time=" + recorded});
        // AVI has no creation time; its INFO list's creation date (ICRD) stands in.
        if (format.container == OutputContainer::kAvi) {
            arguments.insert(arguments.end(),
                             {"-metadata", "date=" + recorded.substr(0, 10) + " " + recorded.substr(11, 8)});
        }
    }
    if (tags.retimed) arguments.insert(arguments.end(), {"-metadata", "timecode=" + tags.timecode});
    return arguments;
}

}  // namespace

std::vector<std::string> EncoderArguments(const std::string& input, const MediaInfo& media, const FrameRange& range,
                                          const OutputFormat& format, const std::string& codec,
                                          const OutputTags& tags, const std::string& output) {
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
    arguments.insert(arguments.end(), {"-i", input});
    if (!tags.chapters.empty()) arguments.insert(arguments.end(), {"-f", "ffmetadata", "-i", tags.chapters});
    // the stamped frames, the source's audio (if any) and its metadata
    arguments.insert(arguments.end(), {"-map", "0:v", "-map", "1:a?", "-map_metadata", "1"});
    if (!tags.chapters.empty()) arguments.insert(arguments.end(), {"-map_chapters", "2"});
    if (!filters.empty()) {
        std::string chain;
        for (const std::string& filter : filters) chain += (chain.empty() ? "" : ",") + filter;
        arguments.insert(arguments.end(), {"-vf", chain});
    }
    arguments.insert(arguments.end(), {"-fps_mode", "passthrough"});

    std::vector<std::string> video;
    std::vector<std::string> audio;
    for (const char* const* word = format.stampVideo; *word; ++word) video.push_back(*word);
    for (const char* const* word = format.stampAudio; *word; ++word) audio.push_back(*word);
    // The source's chroma layout is kept where the codec has it.
    const std::string sourcePixels = media.pixelFormat.empty() ? "yuv420p" : media.pixelFormat;
    video.insert(video.end(), {"-pix_fmt", format.stampPixels ? format.stampPixels : sourcePixels});
    if (!codec.empty()) video = {"-c:v", codec};
    arguments.insert(arguments.end(), video.begin(), video.end());
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    const std::vector<std::string> tagging = TagArguments(format, tags);
    arguments.insert(arguments.end(), tagging.begin(), tagging.end());
    const char* tail[] = {"-f", format.muxer, "-y", output.c_str()};
    arguments.insert(arguments.end(), std::begin(tail), std::end(tail));
    return arguments;
}

namespace {

// Whether every stretch starts on a whole hundredth of a second: there a frame
// starts together with an audio sample at each of DV's sample rates, and a
// subtitle file's times (ASS holds hundredths) move there exactly. Counted
// from the input's first time, which must be 0 for the source's times to be
// the stretches' own (a file whose times start later is cut as off them).
bool StartsOnHundredths(const MediaInfo& media, const std::vector<CopyTarget>& targets) {
    if (!media.startsAtZero) return false;
    for (const CopyTarget& target : targets) {
        if (static_cast<uint64_t>(target.range.first) * media.rateDenominator * 100 % media.rateNumerator != 0) {
            return false;
        }
    }
    return true;
}

// The input named by its demuxer where the tool knows it, which saves ffmpeg
// probing it for every stretch (docs/benchmarks.md).
std::vector<std::string> InputArguments(const std::string& format, const std::string& input) {
    if (format == "dv" || format == "avi" || format == "ass") return {"-f", format, "-i", input};
    return {"-i", input};
}

// One output of a copy run: the video and audio of input own, then options (a
// subtitle track, the move of its times) before the output's own.
void AddOutput(const CopyTarget& target, const MediaInfo& media, const std::string& own,
               const std::vector<std::string>& options, std::vector<std::string>* arguments) {
    const OutputFormat& format = *target.format;
    // A copy takes over the source's track flags, and DV files flag no track
    // as the one to play: the copy's first video and audio track say they are.
    arguments->insert(arguments->end(), {"-map", own + ":v:0", "-map", own + ":a?", "-map_metadata", own, "-c",
                                         "copy", "-disposition:v:0", "default", "-disposition:a:0", "default"});
    arguments->insert(arguments->end(), options.begin(), options.end());
    if (format.container == OutputContainer::kQuickTime) {
        // The video's time scale as ffmpeg picks it for DV, whatever the source
        // container's was, so that the length the file can hold is known.
        arguments->insert(arguments->end(), {"-video_track_timescale", std::to_string(QuickTimeVideoScale(media))});
    }
    if (format.container == OutputContainer::kAvi) {
        const std::vector<std::string> avi = AviVideoArguments(media);
        arguments->insert(arguments->end(), avi.begin(), avi.end());
        // AVI numbers its frames by their times: an audio packet that starts a
        // fraction of a sample before the first frame would move the video by
        // that fraction, and the rounding would leave a one-frame gap.
        arguments->insert(arguments->end(), {"-avoid_negative_ts", "disabled"});
    }
    const std::vector<std::string> tagging = TagArguments(format, target.tags);
    arguments->insert(arguments->end(), tagging.begin(), tagging.end());
    arguments->insert(arguments->end(), {"-f", format.muxer, "-y", target.output});
}

// An output's chapters from input `chapters`; with none of its own, while
// other outputs take theirs, none (ffmpeg would copy the first input's).
std::vector<std::string> ChapterOptions(const std::string& chapters, bool anyChapters) {
    if (!chapters.empty()) return {"-map_chapters", chapters};
    if (anyChapters) return {"-map_chapters", "-1"};
    return {};
}

}  // namespace

std::vector<std::string> CopyArguments(const std::string& input, const MediaInfo& media,
                                       const std::vector<CopyTarget>& targets) {
    std::vector<std::string> arguments = Ffmpeg("ffmpeg");
    const bool tracks = !targets.empty() && !targets[0].subtitles.empty();
    const bool onHundredths = StartsOnHundredths(media, targets);
    // A stretch ends a thousandth of a frame early: whatever the rounding of
    // the times, the frame after it starts at or behind that end. Every DV
    // frame is a key frame, so that a stretch starts with its first frame.
    if (onHundredths && !tracks) {
        // The input read once, from the first stretch on, as ffmpeg copies a
        // whole file: each output drops what comes before its stretch and ends
        // after it. (ffmpeg gives each of several inputs a thread, and every
        // packet that passes from one to another costs: docs/benchmarks.md.)
        // Off whole hundredths, the audio packet that starts a stretch does
        // not start on a whole sample of the source's time, and the output's
        // audio would start a sample away from its video.
        const uint32_t first = targets.empty() ? 0 : targets[0].range.first;
        if (first > 0) arguments.insert(arguments.end(), {"-ss", SecondsText(first, media)});
        const std::vector<std::string> opened = InputArguments(media.formatName, input);
        arguments.insert(arguments.end(), opened.begin(), opened.end());
        // Chapters count from their output's first frame: only a whole input's
        // output holds several recordings, and it starts with the first stretch.
        std::vector<std::string> chapters(targets.size());
        size_t inputs = 1;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].tags.chapters.empty()) continue;
            arguments.insert(arguments.end(), {"-f", "ffmetadata", "-i", targets[i].tags.chapters});
            chapters[i] = std::to_string(inputs++);
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            const FrameRange& range = targets[i].range;
            if (range.first > first) {
                arguments.insert(arguments.end(), {"-ss", SecondsText(range.first - first, media)});
            }
            if (range.count > 0) arguments.insert(arguments.end(), {"-t", CopyLengthText(range.count, media)});
            AddOutput(targets[i], media, "0", ChapterOptions(chapters[i], inputs > 1), &arguments);
        }
        arguments.insert(arguments.end(), {"-progress", "pipe:1", "-nostats"});
        return arguments;
    }
    // Otherwise the input opened once for each stretch, as if each had a run of
    // its own, and cut by a seek there. ffmpeg writes the outputs in the order
    // of their times: with the source's times kept until each output moves its
    // stretch back to 0, it copies one stretch after another instead of all of
    // them a packet each in turn (docs/benchmarks.md), and a subtitle file moves to its
    // stretch's place, which takes whole hundredths.
    if (onHundredths) arguments.push_back("-copyts");
    for (const CopyTarget& target : targets) {
        const FrameRange& range = target.range;
        if (range.first > 0) arguments.insert(arguments.end(), {"-ss", SecondsText(range.first, media)});
        if (range.count > 0) arguments.insert(arguments.end(), {"-t", CopyLengthText(range.count, media)});
        const std::vector<std::string> opened = InputArguments(media.formatName, input);
        arguments.insert(arguments.end(), opened.begin(), opened.end());
    }
    for (size_t i = 0; tracks && i < targets.size(); ++i) {
        if (onHundredths && targets[i].range.first > 0) {
            arguments.insert(arguments.end(), {"-itsoffset", SecondsText(targets[i].range.first, media)});
        }
        const std::vector<std::string> opened = InputArguments("ass", targets[i].subtitles);
        arguments.insert(arguments.end(), opened.begin(), opened.end());
    }
    std::vector<std::string> chapters(targets.size());
    size_t inputs = targets.size() * (tracks ? 2 : 1);
    const size_t firstChapters = inputs;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].tags.chapters.empty()) continue;
        arguments.insert(arguments.end(), {"-f", "ffmetadata", "-i", targets[i].tags.chapters});
        chapters[i] = std::to_string(inputs++);
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        const CopyTarget& target = targets[i];
        std::vector<std::string> options = ChapterOptions(chapters[i], inputs > firstChapters);
        if (tracks) {
            options.insert(options.end(), {"-map", std::to_string(targets.size() + i) + ":0", "-c:s",
                                           target.format->subtitleCodec, "-disposition:s:0", "default"});
        }
        if (onHundredths && target.range.first > 0) {
            options.insert(options.end(), {"-output_ts_offset", "-" + SecondsText(target.range.first, media)});
        }
        AddOutput(target, media, std::to_string(i), options, &arguments);
    }
    arguments.insert(arguments.end(), {"-progress", "pipe:1", "-nostats"});
    return arguments;
}
