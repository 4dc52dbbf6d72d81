// ctest: registry
// The plug-in DLL driven as the host drives it: loaded with LoadLibrary, called
// through xFilter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plugin/host/ClipLocator.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RegistryFixture.h"
#include "tools/hostsim/HostSim.h"

namespace {

class EntryTest : public CleanSettingsKeyTest {
protected:
    void SetUp() override {
        CleanSettingsKeyTest::SetUp();
        ASSERT_TRUE(host.LoadPlugin("fl-Kronex.prm"));
    }

    // A clip of this instance on the timeline: any time finds it.
    void PlaceClip() {
        TimelineNode* media = host.AddMedia("C:\\no\\such\\clip.avi", 0, 0);
        host.AddSegment(-1000000, 1000000, 0, host.AddEffect(kEffectMatchName, host.Host().instanceId, 0, media));
    }

    HostSim host;
};

TEST_F(EntryTest, SelectorsWithoutWork) {
    const struct {
        int16_t selector;
        int32_t result;
    } cases[] = {{4, 0x4000}, {8, 0}, {2, -100}, {3, -100}, {5, -100}, {7, -100}, {9, -100}, {-1, -100}, {100, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(host.Call(c.selector), c.result);
    }
}

TEST_F(EntryTest, PixelFormatQueryOffersOnlyBgra) {
    host.Host().pixelFormatIndex = 0;
    EXPECT_EQ(host.Call(6), 0);
    EXPECT_EQ(std::memcmp(&host.Host().pixelFormatOut, "bgra", 4), 0);

    host.Host().pixelFormatOut = 0x12345678;
    host.Host().pixelFormatIndex = 1;
    EXPECT_EQ(host.Call(6), 1);
    EXPECT_EQ(host.Host().pixelFormatOut, 0x12345678u);
}

TEST_F(EntryTest, ExecuteWithoutSettingsFails) {
    FrameBufferHandle source = host.NewFrame(16, 16);
    FrameBufferHandle destination = host.NewFrame(16, 16);
    std::memset(host.Pixels(destination), 0x5A, 16 * 16 * 4);
    host.SetFrames(source, destination);
    EXPECT_EQ(host.Call(0), -100);
    EXPECT_EQ(host.Pixels(destination)[0], 0x5A);
}

TEST_F(EntryTest, FirstSetupCreatesSettingsWithoutDialog) {
    EXPECT_EQ(host.Call(1), 0);
    ASSERT_NE(host.Settings(), nullptr);
    EXPECT_EQ(host.Settings()->color, 0x00E0E0E0u);
    EXPECT_EQ(host.Counters().segmentsHandedOut, 0);  // the locator does not run on this call
}

TEST_F(EntryTest, SecondSetupKeepsTheSettings) {
    PlaceClip();
    ASSERT_EQ(host.Call(1), 0);
    host.Settings()->transp = 55;
    host.Settings()->changecount = 65535;
    // The settings dialog opens and is cancelled.
    EXPECT_EQ(RunSettingsDialog(host, [](HWND) {}), 0);
    EXPECT_EQ(host.Settings()->transp, 55u);
    EXPECT_EQ(host.Settings()->changecount, 65535);
    EXPECT_STREQ(host.Settings()->location.sourcepath, "C:\\no\\such\\clip.avi");
}

TEST_F(EntryTest, SetupFailsWhenTheClipCannotBeLocated) {
    ASSERT_EQ(host.Call(1), 0);
    EXPECT_EQ(host.Call(1), -100);
}

TEST_F(EntryTest, NewerHostsAreWarnedOncePerProcess) {
    MessageBoxWatcher watcher;
    host.SetInterfaceVersion(9);
    ASSERT_EQ(host.Call(1), 0);
    std::strcpy(host.Settings()->location.sourcepath, "saved.avi");
    FrameBufferHandle source = host.NewFrame(32, 8);
    FrameBufferHandle destination = host.NewFrame(32, 8);
    host.SetFrames(source, destination);
    // The watcher presses OK on the warning and then on the settings dialog.
    EXPECT_EQ(host.Call(1), 0);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(host.Call(0), 0);

    const std::vector<AnsweredBox> shown = watcher.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, L"Kronex Settings");
    EXPECT_EQ(shown[0].caption, L"\x0412\x043D\x0438\x043C\x0430\x043D\x0438\x0435!");
    EXPECT_EQ(shown[0].text,
              L"Date/Time of record does not work in Adobe Premiere Pro SC4 until there is no SDK for CS4.\n"
              L"So hold your breath.");
    // The locator does not run for such hosts: the saved location stays.
    EXPECT_STREQ(host.Settings()->location.sourcepath, "saved.avi");
    EXPECT_EQ(host.Counters().segmentsHandedOut, 0);
}

// A host loads and unloads the plug-in with every project it opens: each time GDI+
// is started on the first frame and given back at the unload, and the frames agree.
TEST(PluginLifetimeTest, LoadedAndUnloadedRepeatedly) {
    std::vector<uint8_t> firstFrame;
    const DWORD start = GetTickCount();
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        {
            HostSim host;
            ASSERT_TRUE(host.LoadPlugin("fl-Kronex.prm"));
            ASSERT_NE(GetModuleHandleA("fl-Kronex.prm"), nullptr);
            FrameBufferHandle source = host.NewFrame(320, 240);
            FrameBufferHandle destination = host.NewFrame(320, 240);
            host.SetFrames(source, destination);
            host.AddSegment(-1000000, 1000000, 0,
                            host.AddEffect(kEffectMatchName, host.Host().instanceId, 0, host.AddMedia("x.mov", 0, 0)));
            ASSERT_EQ(host.Call(1), 0);
            ASSERT_EQ(host.Call(0), 0);
            const uint8_t* pixels = host.Pixels(destination);
            const std::vector<uint8_t> frame(pixels, pixels + 320 * 240 * 4);
            if (cycle == 0) firstFrame = frame;
            EXPECT_TRUE(frame == firstFrame);
        }
        EXPECT_EQ(GetModuleHandleA("fl-Kronex.prm"), nullptr);
    }
    EXPECT_NE(std::count(firstFrame.begin(), firstFrame.end(), 0), static_cast<long>(firstFrame.size()));
    EXPECT_LT(GetTickCount() - start, 60000u);
}

}  // namespace
