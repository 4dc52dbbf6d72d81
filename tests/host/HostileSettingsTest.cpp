// ctest: registry
// A settings block comes from a project file and the host's values from the
// host: whatever they hold, a frame renders, xFilter returns, and nothing is
// written outside the frame buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "plugin/shared/FilterSettings.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SampleClips.h"
#include "tools/hostsim/HostSim.h"

namespace {

// Every test here damages either the settings block or the host's own values, renders a frame
// through selector 0 of the loaded DLL, and requires a result of 0 with the row padding unchanged.
// SetUp prepares the shared state: the plug-in, two frames with padded rows, a clip on the
// timeline, and a first setup call that creates the block, whose bytes are saved in valid. The
// tests change the live block or the host record and then go through RenderAndCheck. What the
// caption looks like is not compared.
constexpr int32_t kWidth = 360;
constexpr int32_t kHeight = 288;
// A row takes (360 + 8) * 4 = 1472 bytes: 1440 bytes of pixels, then 32 bytes of padding.
constexpr int32_t kStride = (kWidth + 8) * 4;  // row padding the plug-in must leave alone
constexpr uint8_t kPadding = 0xA5;

class HostileSettingsTest : public CleanSettingsKeyTest {
protected:
    void SetUp() override {
        CleanSettingsKeyTest::SetUp();
        ASSERT_TRUE(host.LoadPlugin("fl-Kronex.prm"));
        host.SetProject(kWidth, kHeight, 25, 1);
        source = host.NewFrame(kWidth, kHeight, kStride);
        destination = host.NewFrame(kWidth, kHeight, kStride);
        std::memset(host.Pixels(source), 0x40, static_cast<size_t>(kStride) * kHeight);
        host.SetFrames(source, destination);
        host.PlaceClip(SamplePath("pal.avi").c_str(), 0);
        // Selector 1 creates the settings block, so it has to succeed before the block can be
        // copied into valid.
        ASSERT_EQ(host.Call(1), 0);
        std::memcpy(valid, host.Settings(), sizeof(valid));
    }

    // Renders one frame with the block as it stands; the padding of every row
    // must come back untouched.
    void RenderAndCheck(int32_t frameTime) {
        uint8_t* pixels = host.Pixels(destination);
        for (int32_t row = 0; row < kHeight; ++row) {
            // The padding of row r starts at r * 1472 + 1440. It is filled again before each
            // frame, so damage done by an earlier frame cannot show up in a later case.
            std::memset(pixels + static_cast<size_t>(row) * kStride + kWidth * 4, kPadding, kStride - kWidth * 4);
        }
        host.Host().frameTime = frameTime;
        // A wrong result does not end the function here, so the padding is still checked after a
        // failed call.
        EXPECT_EQ(host.Call(0), 0);
        for (int32_t row = 0; row < kHeight; ++row) {
            const uint8_t* padding = pixels + static_cast<size_t>(row) * kStride + kWidth * 4;
            // The assertion leaves the function at the first damaged byte, which keeps an overrun
            // from printing up to 288 * 32 = 9216 failures. The caller's loop goes on with its
            // next case.
            for (int32_t i = 0; i < kStride - kWidth * 4; ++i) ASSERT_EQ(padding[i], kPadding) << "row " << row;
        }
    }

    // The block is looked up through the host on each use rather than kept as a pointer, because
    // its address belongs to the host.
    FilterSettings& Settings() { return *host.Settings(); }
    void Restore() { std::memcpy(host.Settings(), valid, sizeof(valid)); }

    HostSim host;
    FrameBufferHandle source = nullptr;
    FrameBufferHandle destination = nullptr;
    uint8_t valid[kFilterSettingsSize];
};

TEST_F(HostileSettingsTest, ExtremeFieldValues) {
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so a new case needs
        // only a name and the fields it breaks.
        void (*damage)(FilterSettings&);
    } cases[] = {
        {"huge font height", [](FilterSettings& s) { s.font.lfHeight = INT32_MIN; }},
        {"positive font height", [](FilterSettings& s) { s.font.lfHeight = INT32_MAX; }},
        {"zero font reference", [](FilterSettings& s) { s.fontrefheight = 0; }},
        {"huge font reference", [](FilterSettings& s) { s.fontrefheight = 0xFFFFFFFF; }},
        {"face name without zero", [](FilterSettings& s) { std::memset(s.font.lfFaceName, 'A', LF_FACESIZE); }},
        {"title without zero", [](FilterSettings& s) { std::memset(s.title, '%', kTitleSize); }},
        {"title of file names", [](FilterSettings& s) { std::memset(s.title, 0, kTitleSize); std::memcpy(s.title, "%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f", 30); }},
        {"path without zero", [](FilterSettings& s) { std::memset(s.location.sourcepath, 'p', MAX_PATH); }},
        {"format indices beyond the lists", [](FilterSettings& s) { s.timeformat = 0xFFFFFFFF; s.dateformat = 0x80000000; }},
        {"anchor not a number", [](FilterSettings& s) { s.x = std::nan(""); s.y = std::nan(""); }},
        {"anchor infinite", [](FilterSettings& s) { s.x = std::numeric_limits<double>::infinity(); s.y = -1e300; }},
        {"angle extremes", [](FilterSettings& s) { s.angle = INT32_MIN; }},
        {"alignment and lines out of range", [](FilterSettings& s) { s.align = -7; s.lines = INT32_MIN; }},
        {"transparency beyond 100", [](FilterSettings& s) { s.transp = 0xFFFFFFFF; }},
        {"timecode mode with every bit", [](FilterSettings& s) { s.mode = 1; s.timecodemode = 0xFFFFFFFF; s.flags = 0xFFFFFFFF; }},
        {"timecode rates of zero", [](FilterSettings& s) { s.mode = 1; s.ratescale = 0; s.ratesamplesize = 0; }},
        {"timecode rates negative", [](FilterSettings& s) { s.mode = 1; s.ratescale = INT32_MIN; s.ratesamplesize = -1; }},
        {"timecode start negative", [](FilterSettings& s) { s.mode = 1; std::memset(s.timecodestart, 0x80, 4); }},
        {"adjustments at their ends", [](FilterSettings& s) { std::memset(s.timeadjust, 0x7F, 4); std::memset(s.dateadjust, 0x80, 4); }},
        {"unknown mode", [](FilterSettings& s) { s.mode = 77; }},
        {"show duration negative", [](FilterSettings& s) { s.showduration = INT32_MIN; }},
        {"source start far away", [](FilterSettings& s) { s.location.sourcestart = INT32_MAX; s.location.clipstart = INT32_MIN; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from the saved bytes gives each case its own damage alone, so the traced
        // name points at the field responsible.
        Restore();
        c.damage(Settings());
        RenderAndCheck(12);
    }
}

TEST_F(HostileSettingsTest, RandomBlocks) {
    // The fixed seed gives the same blocks on every run. The generator is shared by all rounds, so
    // repeating a failing round means running the rounds before it too.
    std::mt19937 random(20261215);
    MessageBoxWatcher watcher;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        uint8_t* block = reinterpret_cast<uint8_t*>(host.Settings());
        // Each byte takes the low 8 bits of its own draw. The whole block is overwritten in every
        // round, so no Restore is needed.
        for (size_t i = 0; i < kFilterSettingsSize; ++i) block[i] = static_cast<uint8_t>(random());
        // Half the rounds on a newer host, where the stored location is used as it is.
        host.SetInterfaceVersion(round % 2 == 0 ? 8 : 9);
        // The remainder keeps the frame time between 0 and 99; extreme times are left to
        // HostValues.
        RenderAndCheck(static_cast<int32_t>(random() % 100));
    }
}

TEST_F(HostileSettingsTest, HostValues) {
    const struct {
        const char* name;
        uint32_t scale;
        int32_t sampleSize;
        uint16_t fieldFlags;
        int32_t frameTime;
    } cases[] = {
        {"zero sample size", 25, 0, 0, 10},
        {"negative sample size", 25, -1, 0, INT32_MIN},
        {"huge scale", 0xFFFFFFFF, 1, 0x300, INT32_MAX},
        {"every field flag", 25, 1, 0xFFFF, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the rate varies. The frame size stays at 360 by 288 because the buffers made in
        // SetUp have that size.
        host.SetProject(kWidth, kHeight, c.scale, c.sampleSize);
        host.Host().fieldFlags = c.fieldFlags;
        // A show duration is set so that the time limit on the caption takes part in these frames
        // as well.
        Settings().showduration = 1;
        RenderAndCheck(c.frameTime);
    }
}

}  // namespace
