// ctest: registry
// Frames rendered through the plug-in DLL as the host renders them, compared
// with the same source drawn with the caption that the frame must carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/caption/FormatLists.h"
#include "plugin/host/ClipLocator.h"
#include "plugin/host/PluginModule.h"
#include "plugin/render/FrameCompositing.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SampleClips.h"
#include "tests/support/TempFile.h"
#include "tools/hostsim/HostSim.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
constexpr int32_t kInstance = 3;

class ExecutePathTest : public CleanSettingsKeyTest {
protected:
    void SetUp() override {
        CleanSettingsKeyTest::SetUp();
        // The code linked into this program draws the expected frames.
        PluginAttach(GetModuleHandleA(nullptr));
        ASSERT_TRUE(host.LoadPlugin("fl-Kronex.prm"));
        host.Host().instanceId = kInstance;
        source = host.NewFrame(kWidth, kHeight);
        destination = host.NewFrame(kWidth, kHeight);
        uint8_t* pixels = host.Pixels(source);
        for (size_t i = 0; i < kFrameBytes; ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 5);
        host.SetFrames(source, destination);
    }

    void TearDown() override {
        PluginDetach(false);
        CleanSettingsKeyTest::TearDown();
    }

    std::vector<uint8_t> Render(int32_t clipFrame) {
        host.Host().frameTime = clipFrame;
        EXPECT_EQ(host.Call(0), 0);
        return Destination();
    }

    std::vector<uint8_t> Destination() {
        return std::vector<uint8_t>(host.Pixels(destination), host.Pixels(destination) + kFrameBytes);
    }

    // The same source with the given caption, drawn by the code linked into this test.
    std::vector<uint8_t> Expected(const char* caption) {
        EXPECT_EQ(DrawCaptionOnFrame(host.Record(), caption), 0);
        return Destination();
    }

    HostSim host;
    FrameBufferHandle source = nullptr;
    FrameBufferHandle destination = nullptr;
};

TEST_F(ExecutePathTest, FramesCarryTheRecordingTimeOfTheirSourceFrame) {
    host.PlaceClip(SamplePath("pal.avi").c_str(), 100);
    ASSERT_EQ(host.Call(1), 0);
    // Recorded 09:03:07 at the file's first frame, one second per 25 frames.
    const struct {
        int32_t clipFrame;
        const char* caption;
    } cases[] = {{0, "09:03:07\n07.05.02"}, {24, "09:03:07\n07.05.02"}, {25, "09:03:08\n07.05.02"},
                 {49, "09:03:08\n07.05.02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipFrame);
        const std::vector<uint8_t> rendered = Render(c.clipFrame);
        EXPECT_EQ(host.Settings()->sourceisdv, 1);
        EXPECT_EQ(host.Settings()->location.clipstart, 100);
        EXPECT_EQ(host.Settings()->location.sourcestart, 0);
        EXPECT_TRUE(rendered == Expected(c.caption));
        EXPECT_FALSE(rendered == Expected("09:03:09\n07.05.02"));
    }
}

// The title's camera codes show what the source frame's camera packs say: the
// second frame of the file carries none, and its codes give nothing.
TEST_F(ExecutePathTest, CameraCodesShowTheSourceFrameSettings) {
    DvFrameBuilder camcorder(true);
    camcorder.SetRecording(2003, 8, 15, 14, 0, 0)
        .SetVauxPack(0, 4, 0x70, 0xC5, 0x03, 0x1F, 0x80 | 25 << 2 | 1)
        .SetVauxPack(2, 14, 0x7F, 0xFF, 0xFF, 100, 0x80);
    DvFrameBuilder plain(true);
    plain.SetRecording(2003, 8, 15, 14, 0, 0);
    TempFile dv(".avi");
    DvAviLayout layout;
    ASSERT_TRUE(WriteDvAvi(dv.path(), DvAviOptions(), {camcorder, plain}, 4, &layout));
    host.PlaceClip(dv.path(), 0);
    ASSERT_EQ(host.Call(1), 0);
    strcpy(host.Settings()->title, "%a %s %o|");
    const std::vector<uint8_t> withCamera = Render(0);
    EXPECT_TRUE(withCamera == Expected("F1.5 1/100 MF 2.5m|14:00:00\n15.08.03"));
    EXPECT_FALSE(withCamera == Expected("  |14:00:00\n15.08.03"));
    EXPECT_TRUE(Render(1) == Expected("  |14:00:00\n15.08.03"));
    EXPECT_TRUE(Render(2) == Expected("F1.5 1/100 MF 2.5m|14:00:00\n15.08.03"));
}

TEST_F(ExecutePathTest, NonDvSourceShowsTimecodesAndSwitchesTheMode) {
    TempFile notDv(".mov");
    ASSERT_TRUE(WriteFileBytes(notDv.path(), std::vector<uint8_t>(4096, 0)));
    host.PlaceClip(notDv.path(), 100);
    ASSERT_EQ(host.Call(1), 0);
    ASSERT_EQ(host.Settings()->mode, 0);
    const std::vector<uint8_t> rendered = Render(30);
    EXPECT_EQ(host.Settings()->mode, 1);
    EXPECT_EQ(host.Settings()->timecodemode & 0x08u, 0u);
    EXPECT_EQ(host.Settings()->timecodemode, 3u);
    EXPECT_TRUE(rendered == Expected("TL#00:00:05:05\nCL#00:00:01:05"));
}

// The host may move the settings block on any of its calls: what the frame path
// writes (location, forced mode) must land in the block where it is now, and the
// caption must be drawn with the settings as they are, not from the old place.
TEST_F(ExecutePathTest, SettingsBlockMovedByTheHostDuringAFrame) {
    host.PlaceClip(SamplePath("pal.avi").c_str(), 100);
    ASSERT_EQ(host.Call(1), 0);
    host.SetMoveBlocksOnCalls(true);
    EXPECT_TRUE(Render(25) == Expected("09:03:08\n07.05.02"));
    EXPECT_EQ(host.Settings()->location.clipstart, 100);
    EXPECT_STREQ(host.Settings()->location.sourcepath, SamplePath("pal.avi").c_str());

    host.SetMoveBlocksOnCalls(false);
    host.ClearTimeline();
    TempFile notDv(".mov");
    ASSERT_TRUE(WriteFileBytes(notDv.path(), std::vector<uint8_t>(4096, 0)));
    host.PlaceClip(notDv.path(), 100);
    host.Settings()->mode = 0;
    host.SetMoveBlocksOnCalls(true);
    const std::vector<uint8_t> rendered = Render(30);
    EXPECT_EQ(host.Settings()->mode, 1);
    EXPECT_EQ(host.Settings()->timecodemode, 3u);
    EXPECT_STREQ(host.Settings()->location.sourcepath, notDv.path());
    EXPECT_TRUE(rendered == Expected("TL#00:00:05:05\nCL#00:00:01:05"));
}

TEST_F(ExecutePathTest, ShowDurationEndsTheCaption) {
    TempFile notDv(".mov");
    ASSERT_TRUE(WriteFileBytes(notDv.path(), std::vector<uint8_t>(4096, 0)));
    host.PlaceClip(notDv.path(), 0);
    ASSERT_EQ(host.Call(1), 0);
    // Two seconds at 25 frames per second: clip frames 0 to 50 carry the caption.
    host.Settings()->showduration = 2;
    EXPECT_TRUE(Render(50) == Expected("TL#00:00:02:00\nCL#00:00:02:00"));
    const std::vector<uint8_t> plain = Render(51);
    EXPECT_EQ(std::memcmp(plain.data(), host.Pixels(source), kFrameBytes), 0);
}

TEST_F(ExecutePathTest, ErrorCaptions) {
    ASSERT_EQ(host.Call(1), 0);
    // No clip of this instance on the timeline.
    host.AddSegment(0, 100000, 0, host.AddEffect(kEffectMatchName, kInstance + 1, 0, host.AddMedia("x.avi", 0, 0)));
    EXPECT_TRUE(Render(0) == Expected("Kronex error. Try reattach filter."));

    // A DV source that has gone: newer hosts keep the saved location.
    MessageBoxWatcher watcher;
    host.SetInterfaceVersion(9);
    // The watcher presses OK on the version warning and then on the settings dialog.
    EXPECT_EQ(host.Call(1), 0);
    std::strcpy(host.Settings()->location.sourcepath, "Z:\\no\\such\\tape.avi");
    host.Settings()->sourceisdv = 1;
    EXPECT_TRUE(Render(0) == Expected("Kronex error. AVI access fail."));
    ASSERT_EQ(watcher.Shown().size(), 2u);
    EXPECT_EQ(watcher.Shown()[1].caption, L"Kronex Settings");
}

TEST_F(ExecutePathTest, HostValuesThatCannotBeUsedDoNotStopTheFrame) {
    host.PlaceClip(SamplePath("pal.avi").c_str(), 0);
    ASSERT_EQ(host.Call(1), 0);
    // A zero rate from the host: no division by it; the frame is the clip's first.
    host.SetProject(kWidth, kHeight, 25, 0);
    host.Host().frameTime = 1234;
    EXPECT_EQ(host.Call(0), 0);
    // The most negative time at a sample size of -1.
    host.SetProject(kWidth, kHeight, 25, -1);
    host.Host().frameTime = INT32_MIN;
    EXPECT_EQ(host.Call(0), 0);
}

}  // namespace
