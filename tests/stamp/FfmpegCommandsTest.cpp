/*
 * Checks two things about the ffmpeg command for QuickTime output: how long a recording may be
 * before LengthProblem refuses it, and which time scale CopyArguments asks for. The two belong
 * together, since a track's length is stored as a 32-bit count of its time scale's units. No
 * ffmpeg is started: the tests build a MediaInfo by hand and look at the returned text and
 * arguments.
 */
#include "tools/stamp/ffmpeg/FfmpegCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/stamp/ffmpeg/OutputTypes.h"

namespace {

// NTSC's rate is kept as the fraction 30000/1001, because the limits below are exact to one frame.
MediaInfo Dv(bool pal) {
    MediaInfo media;
    media.formatName = "dv";
    media.rateNumerator = pal ? 25 : 30000;
    media.rateDenominator = pal ? 1 : 1001;
    return media;
}

// The value that follows option in arguments, or "" when it is not there.
std::string ValueOf(const std::vector<std::string>& arguments, const std::string& option) {
    // An option that comes last has no value, so the position after it is tested before it is
    // read.
    const auto at = std::find(arguments.begin(), arguments.end(), option);
    return at == arguments.end() || at + 1 == arguments.end() ? std::string() : *(at + 1);
}

// The limits come in pairs, the last length that fits and one frame more. PAL has 1920 samples of
// 48 kHz audio per frame: 1118481 * 1920 = 2147483520 fits below 2147483647, and another 1920
// doesn't. With captions a PAL frame is 40000 microseconds, so 53687 frames make 2147480000 and
// fit.
TEST(FfmpegCommandsTest, QuickTimeRefusesWhatItsTrackLengthsCannotHold) {
    // 2^31 - 1 units of a track's time scale: 12 h 25 min 39 s of 48 kHz audio,
    // 35 min 47 s of a caption track in ffmpeg's microseconds.
    const struct {
        bool pal;
        const char* type;
        bool captions;
        uint32_t frames;
        bool fits;
    } cases[] = {
        {true, "mov", false, 1118481, true},  {true, "mov", false, 1118482, false},
        {false, "mov", false, 1340836, true}, {false, "mov", false, 1340837, false},
        {true, "mov", true, 53687, true},     {true, "mov", true, 53688, false},
        {false, "mov", true, 64360, true},    {false, "mov", true, 64361, false},
        {true, "mkv", true, 4000000000u, true}, {false, "avi", false, 4000000000u, true},
        {true, "mov", true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.pal ? " PAL " : " NTSC ") + (c.captions ? "soft " : "") +
                     std::to_string(c.frames));
        EXPECT_EQ(LengthProblem(*OutputFormatNamed(c.type), Dv(c.pal), c.frames, c.captions).empty(), c.fits);
    }
    // 108000 frames * 1001 / 30000 are 3603.6 s, and the message cuts the fraction off instead of
    // rounding it.
    EXPECT_EQ(LengthProblem(*OutputFormatNamed("mov"), Dv(false), 108000, true),
              "QuickTime holds at most 0 h 35 min 47 s of this video with its audio and captions (a track's length "
              "is 32 bits of its time scale), and this is 1 h 00 min 03 s; .mkv holds it");
}

TEST(FfmpegCommandsTest, QuickTimeVideoKeepsDvsTimeScale) {
    // Whatever container the DV came from, so that the length it holds is known.
    for (bool pal : {true, false}) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        MediaInfo media = Dv(pal);
        media.formatName = "mov,mp4,m4a,3gp,3g2,mj2";
        CopyTarget target;
        target.format = OutputFormatNamed("mov");
        target.output = "out.mov";
        // Both scales give whole units per frame: 12800 / 25 = 512 for PAL, and 1001 of 30000 for
        // NTSC.
        EXPECT_EQ(ValueOf(CopyArguments("in.mov", media, {target}), "-video_track_timescale"),
                  pal ? "12800" : "30000");
        target.format = OutputFormatNamed("mkv");
        EXPECT_EQ(ValueOf(CopyArguments("in.mov", media, {target}), "-video_track_timescale"), "");
    }
}

}  // namespace
