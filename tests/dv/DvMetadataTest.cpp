/*
 * Checks how recording dates, times and tape timecodes are decoded from DV frames, first through
 * the small BCD and range helpers, then end to end. The end-to-end tests build frames in memory,
 * write them to a temporary AVI, open it with CDvAviReader and compare what ReadRecordingTime and
 * ReadRecordingTm return. Outputs are filled with a marker before the calls whose failure is
 * examined, because the contract separates two failures: an unreadable frame leaves all outputs
 * alone, while a readable frame without a valid recording still sets the tape timecode and zeroes
 * the tm, but not the SYSTEMTIME.
 */
#include "plugin/dv/DvMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/dv/DvAviReader.h"
#include "plugin/shared/Timecode.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"

namespace {

// Comparing text covers the rate as well as the digits: the same position reads 10:20:30:12 at 25
// fps and 10;20;30;12 for an NTSC source.
std::string Label(const CTimecode& tc) {
    char text[32];
    tc.Format(text, sizeof(text), kTimecodeSmpte);
    return text;
}

TEST(DvMetadataTest, DecodeBcdMasksTheFlagBits) {
    // The mask applies to the tens digit after it is shifted down; the units digit is taken whole.
    // 0xD9 with mask 7 gives (0xD & 7) = 5 tens plus 9, so 59; 0x7F gives 7 tens plus 15, so 85,
    // which a later range check has to refuse.
    struct {
        uint8_t value;
        uint8_t mask;
        int decoded;
    } cases[] = {
        {0x07, 0x3, 7},  {0xC7, 0x3, 7},  {0x31, 0x3, 31}, {0xE5, 0x1, 5},  {0x12, 0x1, 12}, {0x99, 0xF, 99},
        {0x69, 0xF, 69}, {0xC9, 0x3, 9},  {0x23, 0x3, 23}, {0xD9, 0x7, 59}, {0x7F, 0x7, 85}, {0xFF, 0x3, 45},
        {0x0F, 0xF, 15},  // the units digit is not range-checked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.value) << " mask " << int(c.mask));
        EXPECT_EQ(DecodeBcd(c.value, c.mask), c.decoded);
    }
}

TEST(DvMetadataTest, ValidDatesAreGregorianFrom1970To2222) {
    struct {
        int day, month, year;
        bool valid;
    } cases[] = {
        {1, 1, 1970, true},    {31, 12, 1969, false}, {31, 12, 2222, true}, {1, 1, 2223, false},
        {31, 4, 2002, false},  {30, 4, 2002, true},   {29, 2, 2003, false}, {29, 2, 2004, true},
        {29, 2, 2000, true},   {29, 2, 2100, false},  {28, 2, 2100, true},  {31, 1, 2002, true},
        {0, 5, 2002, false},   {32, 5, 2002, false},  {7, 0, 2002, false},  {7, 13, 2002, false},
        {31, 12, 2099, true},  {-1, 5, 2002, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(IsValidDate(c.day, c.month, c.year), c.valid);
    }
    // Every day of every year in range, counted: 253 years with 61 leap days (2100 and 2200 are none).
    int days = 0;
    // The loops run past both ends of the valid range, so a wrongly accepted year would raise the
    // count.
    for (int year = 1960; year <= 2230; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) days += IsValidDate(day, month, year) ? 1 : 0;
        }
    }
    // From 1972 to 2220 there are 63 multiples of four; without 2100 and 2200, 61 remain, for a
    // total of 92406 days.
    EXPECT_EQ(days, 253 * 365 + 61);
}

// Arguments run hour, minute, second. Second 60 is refused, so a leap second does not count as
// valid.
TEST(DvMetadataTest, ValidTimes) {
    EXPECT_TRUE(IsValidTime(0, 0, 0));
    EXPECT_TRUE(IsValidTime(23, 59, 59));
    EXPECT_FALSE(IsValidTime(24, 0, 0));
    EXPECT_FALSE(IsValidTime(0, 60, 0));
    EXPECT_FALSE(IsValidTime(0, 0, 60));
    EXPECT_FALSE(IsValidTime(-1, 0, 0));
    EXPECT_FALSE(IsValidTime(0, 0, -1));
}

// One frame and what reading it must give. The expected time matters only when ok is true, but the
// tape label is checked in both cases.
struct FrameCase {
    const char* name;
    DvFrameBuilder frame;
    bool ok;
    SYSTEMTIME expected;  // year, month, day of week, day, hour, minute, second, ms
    const char* tape;     // label of the tape timecode
};

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
    // The struct starts uninitialized and is later compared with memcmp, so all eight fields must
    // be set here, including the day of week, which the reader is expected to report as 0xFFFF.
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDayOfWeek = 0xFFFF;
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = 0;
    return t;
}

DvFrameBuilder Pal() {
    return DvFrameBuilder(true);
}

// A case's position in this list becomes its frame number in the test file.
std::vector<FrameCase> PalCases() {
    const SYSTEMTIME none{};
    const SYSTEMTIME may7 = Time(2002, 5, 7, 9, 3, 7);
    // Pack bytes are BCD, smallest unit first: date 07 05 02 is 7 May 2002, time 07 03 09 is
    // 09:03:07, and a time code pack starts with the frame. Years 70 to 99 belong to the 1900s, 00
    // to 69 to the 2000s. Subcode packs 0x62, 0x63 and 0x13 carry date, time and time code. Flag
    // bits are masked away, so D2 B0 A0 D0 reads as 10:20:30:12, while minute byte 7F decodes to
    // 85 and makes the reader move on to the next pack.
    return {
        {"VAUX packs", Pal().SetVauxDate(0x07, 0x05, 0x02).SetVauxTime(0x07, 0x03, 0x09), true, may7, "00:00:00:00"},
        {"year 69", Pal().SetVauxDate(0x07, 0x05, 0x69).SetVauxTime(0x07, 0x03, 0x09), true,
         Time(2069, 5, 7, 9, 3, 7), "00:00:00:00"},
        {"year 70", Pal().SetVauxDate(0x01, 0x01, 0x70).SetVauxTime(0, 0, 0), true, Time(1970, 1, 1, 0, 0, 0),
         "00:00:00:00"},
        {"year 99", Pal().SetVauxDate(0x31, 0x12, 0x99).SetVauxTime(0x59, 0x59, 0x23), true,
         Time(1999, 12, 31, 23, 59, 59), "00:00:00:00"},
        {"flag bits", Pal().SetVauxDate(0xC7, 0xE5, 0x02).SetVauxTime(0x87, 0x83, 0xC9), true, may7, "00:00:00:00"},
        {"subcode date beside the VAUX time", Pal().SetVauxTime(0x07, 0x03, 0x09).SetSubcodePack(2, 0x62, 0xFF, 0x07, 0x05, 0x02),
         true, may7, "00:00:00:00"},
        {"subcode time beside the VAUX date", Pal().SetVauxDate(0x07, 0x05, 0x02).SetSubcodePack(5, 0x63, 0xFF, 0x07, 0x03, 0x09),
         true, may7, "00:00:00:00"},
        {"VAUX wins over the subcode",
         Pal().SetVauxDate(0x07, 0x05, 0x02).SetVauxTime(0x07, 0x03, 0x09)
             .SetSubcodePack(0, 0x62, 0xFF, 0x01, 0x01, 0x03).SetSubcodePack(1, 0x63, 0xFF, 0x00, 0x00, 0x00),
         true, may7, "00:00:00:00"},
        {"first valid subcode pack wins",
         Pal().SetSubcodePack(0, 0x62, 0xFF, 0x31, 0x04, 0x02).SetSubcodePack(1, 0x62, 0xFF, 0x07, 0x05, 0x02)
             .SetSubcodePack(2, 0x62, 0xFF, 0x08, 0x05, 0x02).SetSubcodePack(3, 0x63, 0xFF, 0x07, 0x03, 0x09),
         true, may7, "00:00:00:00"},
        {"time code pack", Pal().SetRecording(2002, 5, 7, 9, 3, 7).SetSubcodePack(0, 0x13, 0x24, 0x59, 0x59, 0x23),
         true, may7, "23:59:59:24"},
        {"refused time code pack, then a good one",
         Pal().SetRecording(2002, 5, 7, 9, 3, 7).SetSubcodePack(0, 0x13, 0x12, 0x30, 0x7F, 0x10).SetTimecode(3, 10, 20, 30, 12),
         true, may7, "10:20:30:12"},
        {"first time code pack wins", Pal().SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(1, 1, 2, 3, 4).SetTimecode(4, 5, 6, 7, 8),
         true, may7, "01:02:03:04"},
        {"time code flag bits", Pal().SetRecording(2002, 5, 7, 9, 3, 7).SetSubcodePack(0, 0x13, 0xD2, 0xB0, 0xA0, 0xD0),
         true, may7, "10:20:30:12"},
        {"nothing recorded", Pal(), false, none, "00:00:00:00"},
        {"31 April", Pal().SetVauxDate(0x31, 0x04, 0x02).SetVauxTime(0x07, 0x03, 0x09), false, none, "00:00:00:00"},
        {"29 February 2003", Pal().SetVauxDate(0x29, 0x02, 0x03).SetVauxTime(0x07, 0x03, 0x09), false, none,
         "00:00:00:00"},
        {"hour 24", Pal().SetVauxDate(0x07, 0x05, 0x02).SetVauxTime(0x00, 0x00, 0x24), false, none, "00:00:00:00"},
        {"date without time, tape still read", Pal().SetVauxDate(0x07, 0x05, 0x02).SetTimecode(0, 1, 0, 0, 0), false,
         none, "01:00:00:00"},
        {"year 2069 is the last of its century rule", Pal().SetVauxDate(0x31, 0x12, 0x69).SetVauxTime(0, 0, 0), true,
         Time(2069, 12, 31, 0, 0, 0), "00:00:00:00"},
    };
}

// Writes the frames to a temporary file on construction and owns that file for its own lifetime.
// Check ok() before using the path, since a constructor can't return the failed write.
class FramesFile {
public:
    FramesFile(const std::vector<DvFrameBuilder>& frames, DvAviOptions options = DvAviOptions()) {
        ok_ = WriteDvAvi(file_.path(), options, frames, static_cast<uint32_t>(frames.size()), &layout_);
    }
    bool ok() const { return ok_; }
    const char* path() const { return file_.path(); }

private:
    TempFile file_;
    DvAviLayout layout_;
    bool ok_;
};

TEST(DvMetadataTest, ReadsRecordingTimeAndTapeTimecode) {
    const std::vector<FrameCase> cases = PalCases();
    std::vector<DvFrameBuilder> frames;
    for (const FrameCase& c : cases) frames.push_back(c.frame);
    FramesFile file(frames);
    ASSERT_TRUE(file.ok());
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(file.path()));

    for (size_t i = 0; i < cases.size(); ++i) {
        const FrameCase& c = cases[i];
        SCOPED_TRACE(c.name);
        SYSTEMTIME got;
        // Each 16-bit field now reads 0x5A5A, a value no valid result contains, so an untouched
        // struct can be told from a zeroed one.
        memset(&got, 0x5A, sizeof(got));
        CTimecode tape;
        // A nonzero start proves that a frame without a time code resets the tape to zero instead
        // of leaving it as it was.
        tape.SetFrames(777);
        EXPECT_EQ(ReadRecordingTime(reader, static_cast<uint32_t>(i), &got, &tape), c.ok);
        if (c.ok) {
            EXPECT_EQ(memcmp(&got, &c.expected, sizeof(got)), 0)
                << got.wYear << "-" << got.wMonth << "-" << got.wDay << " " << got.wHour << ":" << got.wMinute << ":"
                << got.wSecond << " dow " << got.wDayOfWeek << " ms " << got.wMilliseconds;
        } else {
            EXPECT_EQ(got.wYear, 0x5A5A);  // untouched
        }
        // Checked outside the branch because the tape is read independently of the date: the case
        // with a date but no time fails, yet must still deliver 01:00:00:00.
        EXPECT_EQ(Label(tape), c.tape);
        EXPECT_EQ(tape.fps, 25.0);

        tm recorded;
        memset(&recorded, 0x5A, sizeof(recorded));
        EXPECT_EQ(ReadRecordingTm(reader, static_cast<uint32_t>(i), &recorded, nullptr), c.ok);
        if (c.ok) {
            // tm counts years from 1900 and months from 0, so May 2002 is stored as 102 and 4. The
            // weekday, day of the year and daylight saving flag are not worked out, and -1 marks
            // them as unknown.
            EXPECT_EQ(recorded.tm_year + 1900, c.expected.wYear);
            EXPECT_EQ(recorded.tm_mon + 1, c.expected.wMonth);
            EXPECT_EQ(recorded.tm_mday, c.expected.wDay);
            EXPECT_EQ(recorded.tm_hour, c.expected.wHour);
            EXPECT_EQ(recorded.tm_min, c.expected.wMinute);
            EXPECT_EQ(recorded.tm_sec, c.expected.wSecond);
            EXPECT_EQ(recorded.tm_wday, -1);
            EXPECT_EQ(recorded.tm_yday, -1);
            EXPECT_EQ(recorded.tm_isdst, -1);
        } else {
            const tm zero{};
            EXPECT_EQ(memcmp(&recorded, &zero, sizeof(tm)), 0);  // absent: zeroed
        }
    }
}

// The rate must come from the video standard even when no time code is recorded, so the empty NTSC
// label already has semicolons.
TEST(DvMetadataTest, TapeRateFollowsTheSource) {
    struct {
        bool pal;
        bool timecode;
        const char* label;
    } cases[] = {
        {false, false, "00;00;00;00"},
        {true, false, "00:00:00:00"},
        {false, true, "10;20;30;12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DvFrameBuilder frame(c.pal);
        frame.SetRecording(2002, 5, 7, 9, 3, 7);
        if (c.timecode) frame.SetTimecode(0, 10, 20, 30, 12);
        FramesFile file({frame});
        ASSERT_TRUE(file.ok());
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(file.path()));
        CTimecode tape;
        SYSTEMTIME got;
        EXPECT_TRUE(ReadRecordingTime(reader, 0, &got, &tape));
        EXPECT_EQ(Label(tape), c.label);
        EXPECT_EQ(tape.numerator, c.pal ? 25 : 2997);
    }
}

TEST(DvMetadataTest, UnreadableFramesLeaveEverythingUntouched) {
    DvFrameBuilder frame(true);
    frame.SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12);
    // The second frame's sequence 6 lies beyond the end of the file.
    DvAviOptions options;
    // A DV sequence is 12000 bytes, so sequence 6 ends 84000 bytes into its frame, well beyond the
    // 50000 stored for the last one.
    options.frameBytes = 50000;
    options.legacyIndex = false;
    options.openDml = true;
    options.dvtype = 1;
    FramesFile file({frame, frame}, options);
    ASSERT_TRUE(file.ok());
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(file.path()));

    // In turn: a frame in range but cut short, the first number past the two frames, and the
    // largest possible number.
    const uint32_t frames[] = {1, 2, UINT32_MAX};
    for (uint32_t f : frames) {
        SCOPED_TRACE(f);
        SYSTEMTIME got;
        memset(&got, 0x5A, sizeof(got));
        CTimecode tape;
        tape.SetFrames(777);
        EXPECT_FALSE(ReadRecordingTime(reader, f, &got, &tape));
        EXPECT_EQ(got.wYear, 0x5A5A);
        EXPECT_EQ(tape.framecount, 777);
        tm recorded;
        memset(&recorded, 0x5A, sizeof(recorded));
        // Here the tm keeps its marker, unlike for a readable frame without a recording, where it
        // is zeroed. Callers must therefore test the return value and not look for a zeroed
        // struct.
        EXPECT_FALSE(ReadRecordingTm(reader, f, &recorded, &tape));
        EXPECT_EQ(recorded.tm_year, 0x5A5A5A5A);
    }

    // After Close even frame 0 must fail without touching the output, and a null tape pointer is
    // accepted on this path too.
    reader.Close();
    SYSTEMTIME got;
    memset(&got, 0x5A, sizeof(got));
    EXPECT_FALSE(ReadRecordingTime(reader, 0, &got, nullptr));
    EXPECT_EQ(got.wYear, 0x5A5A);
}

}  // namespace
