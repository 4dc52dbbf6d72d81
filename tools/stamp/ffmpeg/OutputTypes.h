// The output types: what each container is called, which muxer and codecs write
// it, and what it can hold (stamped video, DV copies, a subtitle track). The
// type comes from an output's extension, here and nowhere else.
#pragma once

#include <cstdint>
#include <string>

#include "tools/stamp/ffmpeg/MediaInfo.h"

enum class OutputContainer { kMp4, kMatroska, kAvi, kQuickTime, kRawDv };

// Everything the tool knows of an output type, read from here alone.
struct OutputFormat {
    OutputContainer container;
    const char* extension;  // lower case, with the dot
    const char* muxer;
    const char* description;  // of stamped video in it, in words; null: it takes copies only
    const char* name;         // the container, for messages
    // Stamped video: the encoder with its options (null-ended; none: the type
    // takes copies only), the pixel format it is encoded in (null: the source's
    // chroma layout, kept where the codec has it) and the audio codec with its options.
    const char* stampVideo[8];
    const char* stampPixels;
    const char* stampAudio[8];
    bool carriesDv;             // DV frames go in as they are (--copy)
    const char* subtitleCodec;  // the caption as a track (--soft); null: it holds none
    // The track's codec (mov_text) reads the ASS that it is given without its
    // escapes, so the caption goes to it as plain ASS.
    bool subtitlesUnescaped;
    // Each track's length is 32 bits of its time scale (QuickTime).
    bool lengthIn32Bits;
    bool holdsChapters;  // a chapter per recording (Chapters.h)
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

// ffmpeg's own time scale for a QuickTime copy of the media's video track.
uint32_t QuickTimeVideoScale(const MediaInfo& media);
// Empty when the format's times hold `frames` frames of the media with its
// audio (and a caption track, when asked); otherwise why not, naming the length
// it holds and a type that holds more.
std::string LengthProblem(const OutputFormat& format, const MediaInfo& media, uint32_t frames, bool captionTrack);
