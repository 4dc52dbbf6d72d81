// ctest: registry
#include "plugin/host/SettingsRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/caption/FormatLists.h"
#include "plugin/settings/FormatListStore.h"
#include "plugin/settings/RegistryStore.h"
#include "plugin/shared/FilterSettings.h"
#include "tests/support/RegistryFixture.h"
#include "tools/hostsim/HostSim.h"

namespace {

// Each test starts with the lists loaded and a host whose project is 720 by 576 at rate 25/1 and
// whose start is 250 / 2. The expected default block is built from these same numbers, so a change
// here must be made there too.
class SettingsRecordTest : public CleanSettingsKeyTest {
protected:
    void SetUp() override {
        CleanSettingsKeyTest::SetUp();
        // This comes after the base class has prepared the registry key, because the lists take
        // their user entries from it, and before any createSettings call, because the saved format
        // indexes are limited by the list counts.
        LoadFormatLists();
        host.SetProject(720, 576, 25, 1);
        host.Host().startValue = 250;
        host.Host().startDivisor = 2;
    }

    // The reference leads into the block held by the host and is good only while that block stays
    // where it is. A test that needs the values for longer takes a copy.
    FilterSettings& Create() {
        EXPECT_EQ(createSettings(host.Record()), 0);
        return *host.Settings();
    }

    HostSim host;
};

// The block a new instance gets on an empty registry, built byte by byte at the
// documented offsets rather than through the structure.
std::string ExpectedDefaultBlock(int32_t screenDpi) {
    // The block starts as 506 zero bytes, so every offset not written below is expected to be
    // zero.
    std::string block(506, '\0');
    // Offsets such as 2 and 282 are not multiples of 4, hence memcpy instead of a store through a
    // cast pointer.
    auto put32 = [&block](size_t offset, uint32_t value) { std::memcpy(&block[offset], &value, 4); };
    auto putDouble = [&block](size_t offset, double value) { std::memcpy(&block[offset], &value, 8); };
    put32(2, 0x00E0E0E0);         // color
    put32(282, 125);              // clipstart = 250 / 2
    put32(294, 720);              // framerect right
    put32(298, 576);              // framerect bottom
    // 24 points in pixels of the screen: at 96 dpi, 24 * 96 / 72 = 32, stored as -32. A negative
    // LOGFONT height asks for the character height, not the cell height.
    put32(306, static_cast<uint32_t>(-MulDiv(24, screenDpi, 72)));  // font height
    put32(322, 400);              // weight
    block[329] = 1;               // charset
    // Five letters without a terminator; the zero fill supplies it.
    std::memcpy(&block[334], "Arial", 5);
    putDouble(370, 0.08);
    putDouble(378, 0.75);
    put32(386, 1);                // timeformat
    put32(390, 1);                // dateformat
    put32(394, 1);                // timeup
    put32(398, 1);                // drawoutline
    put32(402, 2);                // lines
    put32(406, 1);                // drawshadow
    put32(418, 11);               // timecodemode
    put32(430, 25);               // ratescale
    put32(434, 1);                // ratesamplesize
    put32(438, 576);              // fontrefheight
    put32(486, 7);                // flags
    return block;
}

// The font height depends on the screen's vertical resolution, so it is read at run time and the
// expected block fits any display.
int32_t ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int32_t dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

TEST_F(SettingsRecordTest, EmptyRegistryGivesTheDefaultBlock) {
    FilterSettings& s = Create();
    const std::string actual(reinterpret_cast<const char*>(&s), sizeof(s));
    const std::string expected = ExpectedDefaultBlock(ScreenDpi());
    for (size_t offset = 0; offset < expected.size(); ++offset) {
        EXPECT_EQ(static_cast<uint8_t>(actual[offset]), static_cast<uint8_t>(expected[offset])) << "offset " << offset;
    }
    EXPECT_EQ(host.Counters().handleAllocations, 1);
}

// The host may move the new block while it answers the project settings: every
// value still lands in the block the handle leads to.
TEST_F(SettingsRecordTest, BlockMovedByTheHostWhileItIsFilled) {
    host.SetMoveBlocksOnCalls(true);
    FilterSettings& s = Create();
    // Moving is switched off before the bytes are read, so that the reference stays good during
    // the comparison.
    host.SetMoveBlocksOnCalls(false);
    const std::string actual(reinterpret_cast<const char*>(&s), sizeof(s));
    const std::string expected = ExpectedDefaultBlock(ScreenDpi());
    int differing = 0;
    for (size_t offset = 0; offset < expected.size(); ++offset) differing += actual[offset] != expected[offset];
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(host.GuardsIntact());
}

TEST_F(SettingsRecordTest, StoredDefaultsAreHonouredAndClamped) {
    // Two user time formats: four entries, so the last valid index is 3.
    PutStringValue("tf02", "HH");
    PutStringValue("tf03", "mm");
    LoadFormatLists();
    ASSERT_EQ(timeFormatCount, 4u);
    const double x = 0.5;
    PutRawValue("x", REG_BINARY, &x, sizeof(x));
    const uint8_t shortY[4] = {0, 0, 0, 0};  // a shorter value fills the leading bytes
    PutRawValue("y", REG_BINARY, shortY, sizeof(shortY));
    PutDwordValue("timeformat", 9);
    PutDwordValue("dateformat", 0xFFFFFFFF);  // negative as a signed value
    PutDwordValue("transp", 40);
    // Packed as a little-endian dword: 0x01020304 lies in memory as 04 03 02 01, so element 0 is 4
    // and element 3 is 1.
    PutDwordValue("timecodestart", 0x01020304);
    // In memory this is 02 00 FF FF: the first byte is 2, and the last two together form the
    // 16-bit value -1.
    PutDwordValue("dateadjust", 0xFFFF0002);
    // The title holds a backslash and an n as two characters, and must come back that way, not as
    // a line break.
    PutStringValue("title", "Day \\n");

    FilterSettings& s = Create();
    EXPECT_EQ(s.x, 0.5);
    // The default 0.75 has zeros in its low four bytes already, so laying the short value over it
    // would still give 0.75. The result 0.0 shows that the bytes past a short value are zero, not
    // left from the default.
    EXPECT_EQ(s.y, 0.0);
    EXPECT_EQ(s.timeformat, 3u);
    EXPECT_EQ(s.dateformat, 1u);
    EXPECT_EQ(s.transp, 40u);
    EXPECT_EQ(s.timecodestart[3], 1);  // hours
    EXPECT_EQ(s.timecodestart[0], 4);  // frames
    EXPECT_EQ(s.dateadjust[0], 2);     // days
    int16_t years;
    std::memcpy(&years, &s.dateadjust[2], sizeof(years));
    EXPECT_EQ(years, -1);
    EXPECT_STREQ(s.title, "Day \\n");
}

// Only a stored 1 gives one line; 0 and numbers above 2 become 2 instead of being refused.
TEST_F(SettingsRecordTest, LinesBecomeOneOrTwo) {
    const struct {
        DWORD stored;
        int32_t lines;
    } cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PutDwordValue("lines", c.stored);
        // A new host for each case: createSettings keeps a block that exists, so a reused host
        // would show the first case's result again.
        HostSim fresh;
        ASSERT_EQ(createSettings(fresh.Record()), 0);
        EXPECT_EQ(fresh.Settings()->lines, c.lines);
    }
}

TEST_F(SettingsRecordTest, FontValuesLongerThanTheFieldAreIgnored) {
    // LOGFONTA is 60 bytes, so 64 are too many. The whole value is dropped: a copy cut to size
    // would leave an empty face name and weight 0 instead of Arial and 400.
    uint8_t longFont[64] = {};
    longFont[0] = 0x55;
    PutRawValue("font", REG_BINARY, longFont, sizeof(longFont));
    FilterSettings& s = Create();
    EXPECT_STREQ(s.font.lfFaceName, "Arial");
    EXPECT_EQ(s.font.lfWeight, 400);

    // Eight bytes cover only lfHeight and lfWidth. The remaining fields become zero, so the
    // default weight and face name do not show through.
    const int32_t shortFont[2] = {-50, 7};
    PutRawValue("font", REG_BINARY, shortFont, sizeof(shortFont));
    HostSim fresh;
    ASSERT_EQ(createSettings(fresh.Record()), 0);
    const LOGFONTA& font = fresh.Settings()->font;
    EXPECT_EQ(font.lfHeight, -50);
    EXPECT_EQ(font.lfWidth, 7);
    EXPECT_EQ(font.lfWeight, 0);
    EXPECT_EQ(font.lfFaceName[0], '\0');
}

TEST_F(SettingsRecordTest, TitleTooLongForTheFieldIsEmpty) {
    // 32 characters need 33 bytes with the terminator. The result is an empty title, not a
    // shortened one.
    PutStringValue("title", std::string(32, 'x').c_str());
    EXPECT_STREQ(Create().title, "");
}

TEST_F(SettingsRecordTest, NoSpanOrNoMemoryCreatesNothing) {
    // A zero span is refused before the host is asked for memory, so the allocation count stays 0.
    host.Host().spanLength = 0;
    EXPECT_EQ(createSettings(host.Record()), -100);
    EXPECT_EQ(host.Host().settingsHandle, nullptr);
    EXPECT_EQ(host.Counters().handleAllocations, 0);
}

TEST_F(SettingsRecordTest, HostWithoutMemoryOrProjectServicesGetsNoBlock) {
    // The tables are copied so that services can be taken away without changing the host's own.
    // They go one after another, from the single project function up to the whole table, and the
    // final null also leaves the host no pointer to these locals.
    HostServices services = *host.Host().services;
    UtilityServices noProject = *services.utility;
    noProject.projectSetting = nullptr;
    host.Host().services = &services;
    services.utility = &noProject;
    EXPECT_EQ(createSettings(host.Record()), -100);
    services.utility = nullptr;
    EXPECT_EQ(createSettings(host.Record()), -100);
    services.memory = nullptr;
    EXPECT_EQ(createSettings(host.Record()), -100);
    host.Host().services = nullptr;
    EXPECT_EQ(createSettings(host.Record()), -100);
    EXPECT_EQ(host.Host().settingsHandle, nullptr);
}

TEST_F(SettingsRecordTest, ClipStartIsTheHostQuotient) {
    // A zero divisor gives 0 without a division. -7 / 2 gives -3, where rounding down would give
    // -4.
    const struct {
        int32_t value;
        int32_t divisor;
        int32_t clipstart;
    } cases[] = {
        {250, 0, 0},
        {-7, 2, -3},                     // truncates toward zero
        {INT32_MIN, -1, INT32_MIN},      // the one quotient that overflows wraps instead of trapping
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MAX, -1, -INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.divisor);
        HostSim fresh;
        fresh.SetProject(720, 576, 25, 1);
        fresh.Host().startValue = c.value;
        fresh.Host().startDivisor = c.divisor;
        ASSERT_EQ(createSettings(fresh.Record()), 0);
        EXPECT_EQ(fresh.Settings()->location.clipstart, c.clipstart);
    }
}

TEST_F(SettingsRecordTest, FormatIndexOfAnUnloadedListStaysValid) {
    // A list that was never loaded holds no entries: the index must not wrap to 0xFFFFFFFF.
    const uint32_t savedCount = timeFormatCount;
    // The count is a global shared with the other tests, so it is put back after the check.
    timeFormatCount = 0;
    EXPECT_EQ(Create().timeformat, 0u);
    timeFormatCount = savedCount;
}

// Every default that OK saves with "Save as default" comes back, byte for byte,
// in the next instance's block; the fields of the project come from the host.
TEST_F(SettingsRecordTest, SavedDefaultsComeBackInTheNextBlock) {
    // A copy, so the edits below do not reach the first host's block. The fields that come from
    // the host, such as the clip start of 125, already hold what the second host will give.
    FilterSettings saved = Create();
    saved.mode = kModeTimecode;
    saved.font.lfHeight = -40;
    saved.font.lfItalic = 1;
    std::strcpy(saved.font.lfFaceName, "Courier New");
    saved.color = 0x112233;
    saved.align = 2;
    saved.outlinecolor = 0x445566;
    saved.drawoutline = 0;
    saved.drawshadow = 0;
    saved.colorshadow = 0x778899;
    saved.x = 0.5;
    saved.y = 0.3;
    saved.timeformat = 0;
    saved.dateformat = 0;
    saved.timeup = 0;
    saved.lines = 1;
    saved.transp = 40;
    saved.bkground = 1;
    saved.colorbkground = 0xABCDEF;
    saved.timecodemode = 0x27;
    // Mixed signs show whether each byte is packed on its own: these are FF 02 FD 04, and a
    // sign-extended -1 or -3 would spoil the bytes above it.
    const int8_t packed[4] = {-1, 2, -3, 4};
    std::memcpy(saved.timecodestart, packed, 4);
    std::memcpy(saved.timeadjust, packed, 4);
    std::memcpy(saved.dateadjust, packed, 4);
    std::strcpy(saved.title, "Tape 1");
    saved.angle = -90;
    saved.showduration = 5;
    saved.flags = kFlagShowPrefix;
    // SaveDefaults gets its own copy, so the reference for the comparison stays as set even if the
    // call changes its argument.
    FilterSettings written = saved;
    SaveDefaults(&written, 1);

    HostSim next;
    // The same project and start values as in SetUp; with others the host's fields would differ
    // and the byte comparison would fail.
    next.SetProject(720, 576, 25, 1);
    next.Host().startValue = 250;
    next.Host().startDivisor = 2;
    ASSERT_EQ(createSettings(next.Record()), 0);
    const FilterSettings& read = *next.Settings();
    for (size_t offset = 0; offset < sizeof(saved); ++offset) {
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&read)[offset], reinterpret_cast<const uint8_t*>(&saved)[offset])
            << "offset " << offset;
    }
}

TEST_F(SettingsRecordTest, ExistingSettingsAreKept) {
    FilterSettings& s = Create();
    s.transp = 77;
    // A second call reports success but neither refills the block nor allocates another: the 77
    // stays and the count remains 1.
    EXPECT_EQ(createSettings(host.Record()), 0);
    EXPECT_EQ(host.Settings()->transp, 77u);
    EXPECT_EQ(host.Counters().handleAllocations, 1);
}

}  // namespace
