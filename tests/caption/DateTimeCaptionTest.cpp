/*
 * Checks the text that ComposeDateTimeCaption builds from a settings block, a recorded time and
 * optional camera settings, and the minute tokens that ExpandMinuteCount replaces. The fixture
 * fills the global format lists and the host version afresh before each of its tests; a test then
 * changes a few settings and compares what Compose returns. Tests of capacity call the functions
 * directly and look for canary bytes behind the permitted range. Format index 0 leaves an element
 * out, which many tests use to see the template or the time alone.
 */
#include "plugin/caption/DateTimeCaption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/caption/FormatLists.h"
#include "plugin/shared/ModuleState.h"
#include "tests/support/SystemTimes.h"

namespace {

constexpr size_t kRenderCapacity = 254;  // what the frame pipeline passes
// A value that occurs in none of the expected texts, so a byte that still holds it was not
// written.
constexpr char kCanary = 0x7F;


// Day, month and hour are different single digits, so swapped fields and missing leading zeros
// both show in the expected text.
const SYSTEMTIME kRecorded = MakeTime(2002, 5, 7, 9, 3, 7);

// Format lists as LoadFormatLists builds them, with user pictures in slots 2 on,
// and settings that show "HH':'mm':'ss" above "dd.MM.yy".
class DateTimeCaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lists, their counts and hostVersion are globals that outlive a test. They are set
        // again here because some tests change them.
        memset(dateFormats, 0, sizeof dateFormats);
        memset(timeFormats, 0, sizeof timeFormats);
        strcpy(dateFormats[0], " ");
        strcpy(dateFormats[1], "dd.MM.yy");
        strcpy(dateFormats[2], "yyyy");
        dateFormatCount = 3;
        strcpy(timeFormats[0], " ");
        strcpy(timeFormats[1], "HH':'mm':'ss");
        strcpy(timeFormats[2], "%9");
        strcpy(timeFormats[3], "%#9");
        timeFormatCount = 4;
        // Version 8 is one at which %f is expected to give the file name; at 9 it is expected to
        // stay as typed.
        hostVersion = 8;
        settings = FilterSettings();
        settings.timeformat = 1;
        settings.dateformat = 1;
        settings.timeup = 1;
        settings.lines = 2;
    }

    void SetTitle(const char* title) { strcpy(settings.title, title); }

    void SetSourcePath(const char* path) { strcpy(settings.location.sourcepath, path); }

    std::string Compose(const SYSTEMTIME& recorded = kRecorded, const DvCameraSettings* camera = nullptr) {
        char text[kRenderCapacity];
        // With no zero bytes left in the buffer, the string can end properly only if the composer
        // writes its own terminator.
        memset(text, kCanary, sizeof text);
        // The block is passed by address and can be changed by the call: indices outside the lists
        // come back clamped.
        ComposeDateTimeCaption(&settings, recorded, camera, text, sizeof text);
        return text;
    }

    FilterSettings settings;
};

// On one line three spaces part the two elements, otherwise a line break does; the template gets
// no separator before the first element. A line break in the template is typed as a backslash and
// an n. In the last case 09:03 is minute 543 of the day, which is 453 past 90, hence 90+453.
TEST_F(DateTimeCaptionTest, ArrangesTemplateTimeAndDate) {
    struct {
        const char* name;
        const char* title;
        int32_t timeup, lines;
        uint32_t timeformat, dateformat;
        const char* expected;
    } const cases[] = {
        {"time above date", "", 1, 2, 1, 1, "09:03:07\n07.05.02"},
        {"one line", "", 1, 1, 1, 1, "09:03:07   07.05.02"},
        {"date first", "", 0, 2, 1, 1, "07.05.02\n09:03:07"},
        {"no time", "", 1, 2, 0, 1, "07.05.02"},
        {"no date", "", 1, 2, 1, 0, "09:03:07"},
        {"neither", "", 1, 2, 0, 0, ""},
        {"any lines but 1 break the line", "", 1, 0, 1, 1, "09:03:07\n07.05.02"},
        {"template runs into the first element", "At ", 0, 1, 1, 1, "At 07.05.02   09:03:07"},
        {"template line break", "Day\\n", 0, 2, 1, 1, "Day\n07.05.02\n09:03:07"},
        {"template alone", "Only", 0, 2, 0, 0, "Only"},
        // The second element follows whatever is written with a separator, even
        // when that is only the template.
        {"template and a second element only", "At ", 1, 2, 0, 1, "At \n07.05.02"},
        {"user pictures", "", 0, 1, 2, 2, "2002   90+453"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTitle(c.title);
        settings.timeup = c.timeup;
        settings.lines = c.lines;
        settings.timeformat = c.timeformat;
        settings.dateformat = c.dateformat;
        EXPECT_EQ(c.expected, Compose());
    }
}

// Versions 8 and 0 are expected to replace %f with the part of the path after the last backslash,
// and version 9 to leave the code in the text.
TEST_F(DateTimeCaptionTest, FileNameOnlyOnHostsThatLocateTheClip) {
    SetSourcePath("D:\\Capture\\Tape 12.avi");
    SetTitle("%f ");
    settings.dateformat = 0;
    hostVersion = 8;
    EXPECT_EQ("Tape 12.avi 09:03:07", Compose());
    hostVersion = 9;
    EXPECT_EQ("%f 09:03:07", Compose());
    hostVersion = 0;  // no setup call seen yet
    EXPECT_EQ("Tape 12.avi 09:03:07", Compose());

    hostVersion = 8;
    // A path without a backslash is a file name as a whole. The title also holds a lone percent
    // sign and an unknown code, both of which must come through unchanged.
    SetSourcePath("Tape 13.avi");
    SetTitle("[%f] 100% %x\\n");
    settings.timeformat = 0;
    settings.dateformat = 1;
    settings.timeup = 0;
    EXPECT_EQ("[Tape 13.avi] 100% %x\n07.05.02", Compose());
}

TEST_F(DateTimeCaptionTest, TextIsCutAtTheCapacity) {
    SetTitle("%f|");
    std::string longName(200, 'n');
    SetSourcePath(("C:\\" + longName).c_str());
    // The name's 200 characters, the bar, the time, the line break and the date make 218
    // characters.
    const std::string full = longName + "|09:03:07\n07.05.02";
    // The sizes cut at chosen places: 1 leaves room for the terminator only, 201 ends exactly
    // after the name, 215 falls within the date, 218 loses the last character and 219 is the first
    // that holds everything.
    for (const size_t capacity : {size_t{0}, size_t{1}, size_t{2}, size_t{150}, size_t{201}, size_t{215},
                                  full.size(), full.size() + 1, kRenderCapacity}) {
        SCOPED_TRACE(capacity);
        char text[kRenderCapacity + 16];
        memset(text, kCanary, sizeof text);
        ComposeDateTimeCaption(&settings, kRecorded, nullptr, text, capacity);
        // The check starts at the capacity itself, so for capacity 0 the entire buffer must be
        // untouched.
        for (size_t i = capacity; i < sizeof text; ++i) ASSERT_EQ(kCanary, text[i]) << "written at " << i;
        // Nothing may be written at capacity 0, not even a terminator, so there is no string to
        // compare.
        if (capacity == 0) continue;
        // One byte of the capacity belongs to the terminator, which leaves capacity - 1 characters
        // of text.
        EXPECT_EQ(full.substr(0, capacity - 1), std::string(text));
    }
}

// A block from a stored project need not terminate its strings.
TEST_F(DateTimeCaptionTest, UnterminatedFieldsAreReadWithinTheirBounds) {
    settings.timeformat = 0;
    settings.dateformat = 0;

    // The title's last byte is a backslash and the next field begins with 'n':
    // that pair lies across the field's end and is no line break.
    std::string title;
    // Fifteen pairs take 30 bytes, and the A and the backslash fill the last two. As each pair
    // shrinks to one line break, 17 characters are expected.
    for (int i = 0; i < 15; ++i) title += "\\n";
    title += "A\\";
    ASSERT_EQ(sizeof settings.title, title.size());
    memcpy(settings.title, title.data(), title.size());
    memcpy(&settings.angle, "nXYZ", 4);
    EXPECT_EQ(std::string(15, '\n') + "A\\", Compose());

    // A title of 32 characters keeps its first 31.
    memset(settings.title, 'T', sizeof settings.title);
    EXPECT_EQ(std::string(31, 'T'), Compose());

    // The path fills its field; the name ends with the field, not in sourcestart.
    SetTitle("%f");
    memset(settings.location.sourcepath, 'p', sizeof settings.location.sourcepath);
    // The field has 260 bytes, so the name runs from index 101 to 259 and is 159 characters long.
    settings.location.sourcepath[100] = '\\';
    memcpy(&settings.location.sourcestart, "QQQQ", 4);
    EXPECT_EQ(std::string(sizeof settings.location.sourcepath - 101, 'p'), Compose());
}

// Up to 90 the minutes of the day stand alone; beyond that the excess follows a plus sign. 1:35 is
// minute 95 and gives 90+05 or 90+5, and 23:59 is minute 1439 and gives 90+1349. Padding is to two
// digits, so longer numbers look the same in both forms.
TEST_F(DateTimeCaptionTest, MinuteCountTokens) {
    settings.dateformat = 0;
    struct {
        WORD hour, minute;
        const char* twoDigits;
        const char* plain;
    } const cases[] = {
        {1, 35, "90+05", "90+5"}, {1, 30, "90", "90"}, {0, 45, "45", "45"},
        {0, 5, "05", "5"},        {0, 0, "00", "0"},   {23, 59, "90+1349", "90+1349"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        const SYSTEMTIME t = MakeTime(2002, 5, 7, c.hour, c.minute, 0);
        // Slot 2 holds %9, the padded token, and slot 3 holds %#9, the plain one.
        settings.timeformat = 2;
        EXPECT_EQ(c.twoDigits, Compose(t));
        settings.timeformat = 3;
        EXPECT_EQ(c.plain, Compose(t));
    }
}

TEST(ExpandMinuteCountTest, CopiesOtherTextAndStopsAtTheCapacity) {
    const SYSTEMTIME t = MakeTime(2002, 5, 7, 1, 35, 0);
    char buffer[64];
    // Only the two tokens with a 9 may change; the quoted text, the lone percent signs and %#8
    // must be copied as they are.
    ExpandMinuteCount("'min' %9 % %#8 %#9%", buffer, 51, t);
    EXPECT_STREQ("'min' 90+05 % %#8 90+5%", buffer);

    memset(buffer, kCanary, sizeof buffer);
    // Uncut, the text would be HH 90+05. Five characters and the terminator use up the capacity of
    // 6, so the cut falls inside the replaced token.
    ExpandMinuteCount("HH %9", buffer, 6, t);
    EXPECT_STREQ("HH 90", buffer);
    EXPECT_EQ(kCanary, buffer[6]);
}

TEST_F(DateTimeCaptionTest, IndicesBeyondTheListsAreClampedInTheBlock) {
    settings.timeup = 0;
    settings.lines = 1;
    settings.dateformat = 6;
    // The largest unsigned value must end at the last entry; read as a signed -1 it could be taken
    // for an index below the list.
    settings.timeformat = 0xFFFFFFFF;
    EXPECT_EQ("2002   90+5", Compose(MakeTime(2002, 5, 7, 1, 35, 0)));
    // The corrected indices are written back to the block: three date formats leave 2 as the
    // highest index, four time formats leave 3.
    EXPECT_EQ(2u, settings.dateformat);
    EXPECT_EQ(3u, settings.timeformat);

    // Lists that were never loaded leave nothing but index 0 to choose.
    dateFormatCount = 0;
    // Only the counts are cleared and the pictures stay in the arrays, so a lookup that ignored
    // the counts would still print something.
    timeFormatCount = 0;
    settings.dateformat = 1;
    settings.timeformat = 1;
    EXPECT_EQ("", Compose());
    EXPECT_EQ(0u, settings.dateformat);
    EXPECT_EQ(0u, settings.timeformat);
}

// The parts are signed. Four minutes back from 09:03:07 is 08:59:07, and 127 seconds on from there
// is 09:01:14. Eight months after May is January of the next year, and 256 years after 2002 is
// 2258, shown as 58.
TEST_F(DateTimeCaptionTest, AdjustmentFieldsMapToTheirComponents) {
    settings.lines = 1;
    struct {
        const char* name;
        int8_t timeadjust[4];  // seconds, minutes, hours, unused
        int8_t dateadjust[4];  // days, months, years (i16)
        const char* expected;
    } const cases[] = {
        {"none", {0, 0, 0, 0}, {0, 0, 0, 0}, "09:03:07   07.05.02"},
        {"hours +2", {0, 0, 2, 0}, {0, 0, 0, 0}, "11:03:07   07.05.02"},
        {"minutes -4, seconds +127", {127, -4, 0, 0}, {0, 0, 0, 0}, "09:01:14   07.05.02"},
        {"unused byte only", {0, 0, 0, 5}, {0, 0, 0, 0}, "09:03:07   07.05.02"},
        {"days +2, years -1", {0, 0, 0, 0}, {2, 0, -1, -1}, "09:03:07   09.05.01"},
        {"months +8", {0, 0, 0, 0}, {0, 8, 0, 0}, "09:03:07   07.01.03"},
        {"years +256 from the high byte", {0, 0, 0, 0}, {0, 0, 0, 1}, "09:03:07   07.05.58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes go in raw instead of through TimeAdjustment and DateAdjustment, so the test
        // pins the stored order itself.
        memcpy(settings.timeadjust, c.timeadjust, 4);
        memcpy(settings.dateadjust, c.dateadjust, 4);
        EXPECT_EQ(c.expected, Compose());
    }
}

TEST_F(DateTimeCaptionTest, DateThePlatformRefusesLeavesTheTime) {
    // The date would come first here, so the expected text also shows that a refused date leaves
    // no separator in front of the time.
    settings.timeup = 0;
    settings.dateadjust[1] = 1;  // 31 January plus a month
    EXPECT_EQ("09:03:07", Compose(MakeTime(2002, 1, 31, 9, 3, 7)));
}

TEST_F(DateTimeCaptionTest, LocaleNamesComeFromThePlatform) {
    // The expected day and month names are English, so this holds only where the formatting uses
    // an English locale.
    strcpy(dateFormats[2], "dddd, MMMM d yyyy");
    settings.dateformat = 2;
    settings.timeformat = 0;
    EXPECT_EQ("Tuesday, May 7 2002", Compose());
}

// The settings of a camcorder's frame, as DecodeCameraSettings gives them.
DvCameraSettings Camcorder() {
    DvCameraSettings camera;
    camera.iris = DvIris::FNumber;
    // The f-number is kept in tenths, so 15 is expected to print as F1.5.
    camera.fnumberTenths = 15;
    camera.exposure = DvExposureMode::FullAuto;
    camera.gain = 0;
    camera.whiteBalanceMode = DvWhiteBalanceMode::Auto;
    camera.focus = DvFocusMode::Manual;
    camera.stabiliser = DvSwitch::On;
    camera.shutterDenominator = 50;
    return camera;
}

TEST_F(DateTimeCaptionTest, CameraCodesShowTheFrameSettingsOrNothing) {
    const DvCameraSettings camcorder = Camcorder();
    // Left at its defaults, this stands for a frame without recorded settings and must give the
    // same text as a null pointer.
    const DvCameraSettings none;
    const struct {
        const char* title;
        const DvCameraSettings* camera;
        const char* expected;
    } cases[] = {
        {"%a %s %g|", &camcorder, "F1.5 1/50 gain 0|09:03:07"},
        {"%e %w %o %i|", &camcorder, "AE auto WB auto MF IS on|09:03:07"},
        // The focal length and zoom are not recorded by this camera.
        {"[%z]", &camcorder, "[]09:03:07"},
        {"%a%s%g%e%w%o%z%i|", &none, "|09:03:07"},
        {"%a%s%g%e%w%o%z%i|", nullptr, "|09:03:07"},
        // Other codes, a lone percent sign and one at the end stay as they are.
        {"%q 5% %%a %", &camcorder, "%q 5% %F1.5 %09:03:07"},
    };
    // With the date off, the time follows the template directly, so a code that gives nothing
    // leaves no gap in the expected text.
    settings.dateformat = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetTitle(c.title);
        EXPECT_EQ(c.expected, Compose(kRecorded, c.camera));
    }
}

TEST_F(DateTimeCaptionTest, CameraCodesAndTheFileNameTogether) {
    const DvCameraSettings camcorder = Camcorder();
    // A file name is not read for codes.
    SetSourcePath("D:\\Capture\\%a.avi");
    SetTitle("%f %a\\n");
    settings.dateformat = 0;
    EXPECT_EQ("%a.avi F1.5\n09:03:07", Compose(kRecorded, &camcorder));
    // The host version governs %f alone: %a is still expected to be replaced.
    hostVersion = 9;
    EXPECT_EQ("%f F1.5\n09:03:07", Compose(kRecorded, &camcorder));
}

// Thirty-one characters of codes, each giving the longest text, are cut at the
// caption's capacity with nothing written beyond it.
TEST_F(DateTimeCaptionTest, ExpandedCodesAreCutAtTheCapacity) {
    DvCameraSettings camera;
    camera.iris = DvIris::Closed;
    SetTitle("%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a");
    settings.timeformat = 0;
    settings.dateformat = 0;
    // Fifteen times the 11 characters of the text is 165, which fits the capacity Compose passes,
    // so the first comparison sees the uncut caption.
    std::string all;
    for (int i = 0; i < 15; ++i) all += "iris closed";
    EXPECT_EQ(all, Compose(kRecorded, &camera));
    // Capacity 1 leaves an empty string, 12 holds exactly one whole text with its terminator, and
    // 100 holds nine.
    for (size_t capacity : {size_t(1), size_t(12), size_t(100)}) {
        SCOPED_TRACE(capacity);
        // The one byte beyond the capacity is there to show a write too far.
        std::vector<char> text(capacity + 1, kCanary);
        ComposeDateTimeCaption(&settings, kRecorded, &camera, text.data(), capacity);
        EXPECT_EQ(all.substr(0, capacity - 1), text.data());
        EXPECT_EQ(text[capacity], kCanary);
    }
}

}  // namespace
