// ctest: registry
#include "plugin/settings/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/shared/FilterSettings.h"
#include "tests/support/RegistryFixture.h"

namespace {

using RegistryStoreTest = CleanSettingsKeyTest;

// ReadDword takes a value of up to four bytes whatever its registry type. A missing or longer
// value gives the caller's default instead.
TEST_F(RegistryStoreTest, ReadDwordTakesWhatFitsInFourBytes) {
    const BYTE shortValue[2] = {0x34, 0x12};
    PutRawValue("short", REG_BINARY, shortValue, sizeof(shortValue));
    const BYTE longValue[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    PutRawValue("long", REG_BINARY, longValue, sizeof(longValue));
    PutDwordValue("negative", 0xFFFF0002u);
    PutStringValue("text", "ab");

    // The bytes 34 12 are read little-endian into the low half and the upper half is zero, hence
    // 0x1234.
    EXPECT_EQ(ReadDword("short", 77), 0x1234);
    // Eight bytes do not fit, so the whole default comes back, not the first four bytes as
    // 0x04030201.
    EXPECT_EQ(ReadDword("long", 77), 77);
    EXPECT_EQ(ReadDword("negative", 77), static_cast<int32_t>(0xFFFF0002u));
    EXPECT_EQ(ReadDword("text", 77), 0x006261);  // the type is not checked
    EXPECT_EQ(ReadDword("missing", -5), -5);
}

// Reading has a side effect: the key is created even though the value is missing and the default
// is returned. The first assertion makes sure the key was not there already.
TEST_F(RegistryStoreTest, ReadCreatesTheMissingKey) {
    ASSERT_FALSE(SettingsKeyExists());
    EXPECT_EQ(ReadDword("mode", 3), 3);
    EXPECT_TRUE(SettingsKeyExists());
}

// The size passed to ReadString counts the terminating zero. "0123456789" needs 11 bytes and the
// buffer has 8, so the default replaces it whole instead of a cut-off text.
TEST_F(RegistryStoreTest, ReadStringFallsBackAndStaysTerminated) {
    PutStringValue("fits", "HH:mm");
    PutStringValue("toolong", "0123456789");
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    PutRawValue("raw", REG_SZ, unterminated, sizeof(unterminated));

    char buffer[8];
    ReadString("fits", buffer, sizeof(buffer), "x");
    EXPECT_STREQ(buffer, "HH:mm");
    ReadString("toolong", buffer, sizeof(buffer), "dflt");
    EXPECT_STREQ(buffer, "dflt");
    ReadString("missing", buffer, sizeof(buffer), "dflt");
    EXPECT_STREQ(buffer, "dflt");
    // The "dflt" read before left a zero at index 4, just where "abcd" must end. Overwriting it
    // proves that ReadString adds the terminator itself.
    std::memset(buffer, 'z', sizeof(buffer));
    ReadString("raw", buffer, 5, "");
    EXPECT_STREQ(buffer, "abcd");
}

// The size is the buffer's capacity on entry and the count of stored bytes on return. Bytes of the
// buffer past the stored ones keep what the caller put there.
TEST_F(RegistryStoreTest, ReadBinaryFillsLeadingBytesOnly) {
    const BYTE stored[3] = {9, 8, 7};
    PutRawValue("part", REG_BINARY, stored, sizeof(stored));
    BYTE buffer[6] = {1, 1, 1, 1, 1, 1};
    DWORD size = sizeof(buffer);
    ASSERT_TRUE(ReadBinary("part", buffer, &size));
    EXPECT_EQ(size, 3u);
    const BYTE expected[6] = {9, 8, 7, 1, 1, 1};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof(buffer)), 0);

    BYTE small[2];
    size = sizeof(small);
    EXPECT_FALSE(ReadBinary("part", small, &size));
    // The size is both input and output, so it is set again before the next call.
    size = sizeof(small);
    EXPECT_FALSE(ReadBinary("missing", small, &size));
}

TEST_F(RegistryStoreTest, WritesStoreTheirTypesAndDeleteToleratesMissingValues) {
    WriteDword("d", -2);
    WriteString("s", "dd MMM");
    const double half = 0.5;
    WriteBinary("b", &half, sizeof(half));

    DWORD type = 0;
    EXPECT_EQ(RawValue("d", &type).size(), 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(DwordValue("d"), 0xFFFFFFFEu);
    EXPECT_EQ(RawValue("s", &type).size(), 7u);  // text and its zero
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    std::vector<BYTE> bytes = RawValue("b", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(bytes.size(), sizeof(half));
    EXPECT_EQ(std::memcmp(bytes.data(), &half, sizeof(half)), 0);

    DeleteValue("s");
    EXPECT_FALSE(ValueExists("s"));
    // Deleting a value a second time, or one that never existed, must pass quietly and leave the
    // other values alone.
    DeleteValue("s");
    DeleteValue("never-there");
    EXPECT_TRUE(ValueExists("d"));
}

// Only the space character is trimmed: tabs and inner spaces stay, and a text of nothing but
// spaces becomes empty.
TEST(TrimSpaces, RemovesOnlyOuterBlanks) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  Day 1  ", "Day 1"}, {"", ""}, {"    ", ""}, {"\tTab\t", "\tTab\t"}, {"a  b", "a  b"}, {" x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        // TrimSpaces edits its argument, so it needs a writable copy and not the literal.
        std::strcpy(buffer, c.text);
        TrimSpaces(buffer);
        EXPECT_STREQ(buffer, c.trimmed);
    }
}

FilterSettings SampleSettings() {
    FilterSettings s;
    // Elements not assigned below must be zero, because the packed timeadjust and dateadjust
    // values expected later include them.
    std::memset(&s, 0, sizeof(s));
    s.mode = 1;
    s.font.lfHeight = -40;
    std::strcpy(s.font.lfFaceName, "Courier New");
    s.color = 0x112233;
    s.align = 2;
    s.outlinecolor = 0x445566;
    s.drawoutline = 0;
    s.drawshadow = 1;
    s.colorshadow = 0x778899;
    s.x = 0.5;
    s.y = 0.25;
    s.timeformat = 2;
    s.dateformat = 3;
    s.timeup = 0;
    s.lines = 1;
    s.transp = 40;
    s.bkground = 1;
    s.colorbkground = 0xABCDEF;
    s.timecodemode = 0x27;
    const int8_t start[4] = {4, 3, 2, 1};  // 1:02:03:04, frames first
    std::memcpy(s.timecodestart, start, sizeof(start));
    std::strcpy(s.title, "  Tape 1  ");
    s.angle = -90;
    s.showduration = 5;
    s.flags = 3;
    s.timeadjust[2] = 2;  // hours
    s.dateadjust[0] = 2;  // days
    // Elements 2 and 3 together form the 16-bit year, so -1 sets both bytes to 0xFF.
    s.dateadjust[2] = -1;  // years as i16: -1
    s.dateadjust[3] = -1;
    return s;
}

// SaveDefaults with the box ticked writes the flag and every default. It also changes the caller's
// block, since the title is trimmed there.
TEST_F(RegistryStoreTest, SaveDefaultsWritesEveryStoredField) {
    FilterSettings s = SampleSettings();
    SaveDefaults(&s, 1);

    EXPECT_EQ(CountValues(), 26);  // "sad" and the 25 defaults
    EXPECT_EQ(DwordValue("sad"), 1u);
    EXPECT_EQ(DwordValue("mode"), 1u);
    EXPECT_EQ(DwordValue("color"), 0x112233u);
    EXPECT_EQ(DwordValue("align"), 2u);
    EXPECT_EQ(DwordValue("outlinecolor"), 0x445566u);
    EXPECT_EQ(DwordValue("drawoutline"), 0u);
    EXPECT_EQ(DwordValue("drawshadow"), 1u);
    EXPECT_EQ(DwordValue("colorshadow"), 0x778899u);
    EXPECT_EQ(DwordValue("timeformat"), 2u);
    EXPECT_EQ(DwordValue("dateformat"), 3u);
    EXPECT_EQ(DwordValue("timeup"), 0u);
    EXPECT_EQ(DwordValue("lines"), 1u);
    EXPECT_EQ(DwordValue("transp"), 40u);
    EXPECT_EQ(DwordValue("bkground"), 1u);
    EXPECT_EQ(DwordValue("colorbkground"), 0xABCDEFu);
    EXPECT_EQ(DwordValue("timecodemode"), 0x27u);
    // The four bytes 4, 3, 2, 1 are stored as one little-endian DWORD, which puts the frames
    // lowest and the hours highest.
    EXPECT_EQ(DwordValue("timecodestart"), 0x01020304u);
    EXPECT_EQ(StringValue("title"), "Tape 1");
    EXPECT_EQ(DwordValue("angle"), static_cast<DWORD>(-90));
    EXPECT_EQ(DwordValue("showduration"), 5u);
    EXPECT_EQ(DwordValue("flags"), 3u);
    EXPECT_EQ(DwordValue("timeadjust"), 0x00020000u);
    // The bytes are 02 00 FF FF: 2 days in the lowest byte, the year -1 in the upper half.
    EXPECT_EQ(DwordValue("dateadjust"), 0xFFFF0002u);

    std::vector<BYTE> font = RawValue("font");
    ASSERT_EQ(font.size(), sizeof(LOGFONTA));
    EXPECT_EQ(std::memcmp(font.data(), &s.font, sizeof(LOGFONTA)), 0);
    std::vector<BYTE> x = RawValue("x");
    ASSERT_EQ(x.size(), 8u);
    double stored;
    std::memcpy(&stored, x.data(), sizeof(stored));
    EXPECT_EQ(stored, 0.5);
    // Only the stored default loses its blanks; the working copy is trimmed in place.
    EXPECT_STREQ(s.title, "Tape 1");
}

// With the box cleared only "sad" is written. The count of 2 is that flag plus the "transp" put
// there beforehand, which stays 40 although the block holds 90.
TEST_F(RegistryStoreTest, SaveDefaultsWithTheBoxClearedKeepsEarlierDefaults) {
    PutDwordValue("transp", 40);
    FilterSettings s = SampleSettings();
    s.transp = 90;
    SaveDefaults(&s, 0);
    EXPECT_EQ(CountValues(), 2);
    EXPECT_EQ(DwordValue("sad"), 0u);
    EXPECT_EQ(DwordValue("transp"), 40u);
}

TEST_F(RegistryStoreTest, SaveDefaultsStopsAtAnUnterminatedTitle) {
    FilterSettings s = SampleSettings();
    // No zero is left anywhere in the title, so SaveDefaults must stop at the array's end. The
    // last byte gives way to the terminator, leaving kTitleSize - 1 characters.
    std::memset(s.title, 'T', sizeof(s.title));
    SaveDefaults(&s, 1);
    EXPECT_EQ(StringValue("title"), std::string(kTitleSize - 1, 'T'));
}

}  // namespace
