/*
 * Checks the caption that joins a title template with up to four timecodes: timeline (TL), clip
 * (CL), source file (FL) and tape (TP). The first three are worked out from the frame number, the
 * clip position and the project rate, while the tape value is read from the DV source through a
 * CDvAviReader. The suite writes three source files once and shares them, and SetUp gives each
 * test a fresh settings block. The last tests cut the text at small capacities and feed extreme
 * stored values, watching for writes past the buffer.
 */
#include "plugin/caption/TimecodeCaption.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/dv/DvAviReader.h"
#include "plugin/shared/ModuleState.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"

namespace {

constexpr size_t kRenderCapacity = 254;
constexpr char kCanary = 0x7F;
// Valid source frames are 0 to 79; the tests that read a tape value use frames 10 and 75, and
// frame 80 is the first one beyond the file.
constexpr uint32_t kSourceFrames = 80;

// DV AVI sources whose every frame carries the same packs.
std::unique_ptr<TempFile> WriteSource(const DvFrameBuilder& frame) {
    auto file = std::make_unique<TempFile>();
    DvAviLayout layout;
    EXPECT_TRUE(WriteDvAvi(file->path(), DvAviOptions(), {frame}, kSourceFrames, &layout));
    return file;
}

// Settings of a clip that begins at timeline frame 100 and shows source frame 50
// first, in a 25/1 project, with the default timecode bits and display flags.
class TimecodeCaptionTest : public ::testing::Test {
protected:
    // Writing the files once for the whole suite spares each test the work. The raw static
    // pointers take ownership through release(), and TearDownTestSuite deletes them, so tests must
    // treat the files as read-only.
    static void SetUpTestSuite() {
        palTape = WriteSource(DvFrameBuilder(true).SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12))
                      .release();
        ntscTape = WriteSource(DvFrameBuilder(false).SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(2, 1, 2, 3, 4))
                       .release();
        // This source has a recording time but no time code pack, for the case where the tape
        // carries no label.
        ntscNoTape = WriteSource(DvFrameBuilder(false).SetRecording(2002, 5, 7, 9, 3, 7)).release();
    }

    static void TearDownTestSuite() {
        delete palTape;
        delete ntscTape;
        delete ntscNoTape;
    }

    void SetUp() override {
        hostVersion = 9;
        settings = FilterSettings();
        settings.mode = kModeTimecode;
        settings.timecodemode = kTimecodeTimeline | kTimecodeClip | kTimecodeTape;
        settings.flags = kFlagShowFrames | kFlagShowHours | kFlagShowPrefix;
        settings.lines = 2;
        settings.ratescale = 25;
        settings.ratesamplesize = 1;
        // The frame passed in counts from the start of the source, so the clip value is frame - 50
        // and the timeline value frame - 50 + 100.
        settings.location.clipstart = 100;
        settings.location.sourcestart = 50;
        // With this set the tape value, and with it the timecodes as a whole, depend on a reader
        // that can deliver; tests without a source file clear it.
        settings.sourceisdv = 1;
    }

    // The caption with the source opened as the frame pipeline opens it.
    std::string ComposeFrom(const TempFile* source, uint32_t frame) {
        // A new reader for each call keeps an earlier open file or cached sequence from affecting
        // the result.
        CDvAviReader reader;
        EXPECT_TRUE(reader.Open(source->path()));
        return Compose(&reader, frame);
    }

    // The reader may be null, which the tests use for sources that are not DV and for a DV source
    // that cannot be read.
    std::string Compose(CDvAviReader* reader, uint32_t frame) {
        char text[kRenderCapacity];
        memset(text, kCanary, sizeof text);
        ComposeTimecodeCaption(&settings, reader, frame, text, sizeof text);
        return text;
    }

    static TempFile* palTape;
    static TempFile* ntscTape;
    static TempFile* ntscNoTape;
    FilterSettings settings;
};

TempFile* TimecodeCaptionTest::palTape;
TempFile* TimecodeCaptionTest::ntscTape;
TempFile* TimecodeCaptionTest::ntscNoTape;

// Frame 75 lies 25 frames into the clip, one second at 25 per second, and at timeline frame 125,
// five seconds. The tape value is the label stored in the frame's packs and owes nothing to these
// positions.
TEST_F(TimecodeCaptionTest, DefaultModesWithPrefixesOnTwoLines) {
    EXPECT_EQ("TL#00:00:05:00\nCL#00:00:01:00\nTP#10:20:30:12", ComposeFrom(palTape, 75));
}

TEST_F(TimecodeCaptionTest, WithoutPrefixesOnOneLine) {
    settings.flags = kFlagShowFrames | kFlagShowHours;
    // One line puts two spaces between the timecodes in place of the line break.
    settings.lines = 1;
    EXPECT_EQ("00:00:05:00  00:00:01:00  10:20:30:12", ComposeFrom(palTape, 75));
}

// Separators go between the timecodes the mode bits select, in a fixed order.
TEST_F(TimecodeCaptionTest, ModeBitsSelectAndOrderTheTimecodes) {
    // The literal values tie the test to the bit numbers, so renumbering the constants would fail
    // here. The file value is the source frame itself: 75 frames are three seconds.
    struct {
        uint32_t mode;
        const char* expected;
    } const cases[] = {
        {0x01, "TL#00:00:05:00"},
        {0x02, "CL#00:00:01:00"},
        {0x04, "FL#00:00:03:00"},
        {0x08, "TP#10:20:30:12"},
        {0x0A, "CL#00:00:01:00\nTP#10:20:30:12"},
        {0x0C, "FL#00:00:03:00\nTP#10:20:30:12"},
        {0x05, "TL#00:00:05:00\nFL#00:00:03:00"},
        {0x0F, "TL#00:00:05:00\nCL#00:00:01:00\nFL#00:00:03:00\nTP#10:20:30:12"},
        {0x00, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        settings.timecodemode = c.mode;
        EXPECT_EQ(c.expected, ComposeFrom(palTape, 75));
    }
}

TEST_F(TimecodeCaptionTest, DisplayForms) {
    settings.sourceisdv = 0;
    // With both starts at zero the clip and file values equal the frame passed in.
    settings.location.clipstart = 0;
    settings.location.sourcestart = 0;
    // In the flags 1 shows frames or milliseconds, 2 hours and 4 the prefix. Frame 37 is 37 / 25 =
    // 1.48 s. Frame 90037 is one hour, one second and 12 frames, and without the hours field the
    // hour is dropped rather than added to the minutes.
    struct {
        const char* name;
        uint32_t mode;
        uint32_t flags;
        uint32_t frame;
        const char* expected;
    } const cases[] = {
        {"frames form alone", kTimecodeFile | kTimecodeFormFrames, 7, 1234, "FL#1234"},
        {"time form with milliseconds", kTimecodeClip | kTimecodeFormTime, 7, 37, "CL#00:00:01.480"},
        {"time form without milliseconds", kTimecodeClip | kTimecodeFormTime, 6, 37, "CL#00:00:01"},
        {"time form without hours", kTimecodeClip | kTimecodeFormTime, 5, 37, "CL#00:01.480"},
        {"SMPTE without hours", kTimecodeClip, 5, 90037, "CL#00:01:12"},
        // The tape value keeps to SMPTE whatever the form.
        {"tape in frames form", kTimecodeFile | kTimecodeTape | kTimecodeFormFrames, 7, 12,
         "FL#12\nTP#00:00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.timecodemode = c.mode;
        settings.flags = c.flags;
        EXPECT_EQ(c.expected, Compose(nullptr, c.frame));
    }
}

TEST_F(TimecodeCaptionTest, InitialTimecodeMovesOnlyTimelineAndClip) {
    settings.timecodemode = 0x0F;
    // The bytes run frames, seconds, minutes, hours. Ten seconds are 250 frames, which moves the
    // timeline from 125 to 375 and the clip from 25 to 275.
    const int8_t tenSeconds[4] = {0, 10, 0, 0};
    memcpy(settings.timecodestart, tenSeconds, sizeof tenSeconds);
    EXPECT_EQ("TL#00:00:15:00\nCL#00:00:11:00\nFL#00:00:03:00\nTP#10:20:30:12", ComposeFrom(palTape, 75));
}

TEST_F(TimecodeCaptionTest, DropFrameProjectWithOneHourStart) {
    settings.ratescale = 2997;
    settings.ratesamplesize = 100;
    settings.timecodemode = kTimecodeTimeline | kTimecodeClip;
    settings.location.clipstart = 0;
    settings.location.sourcestart = 0;
    settings.sourceisdv = 0;
    const int8_t oneHour[4] = {0, 0, 0, 1};
    memcpy(settings.timecodestart, oneHour, sizeof oneHour);
    // One hour is 107892 frames at 29.97; a minute later the labels skip 00 and
    // 01. A fractional rate separates every field with ';'.
    EXPECT_EQ("TL#01;00;00;00\nCL#01;00;00;00", Compose(nullptr, 0));
    // Frame 1800 plus 107892 is 109692: six ten-minute blocks and 1800 frames. The skipped labels
    // add 108 + 2, giving 109802, or 3660 seconds and 2 frames at 30 labels a second.
    EXPECT_EQ("TL#01;01;00;02\nCL#01;01;00;02", Compose(nullptr, 1800));
}

// The project stays at 25/1 here, so the ';' of the 525/60 rows can come only from the source's
// own rate.
TEST_F(TimecodeCaptionTest, TapeTimecodeAtTheSourceRate) {
    settings.timecodemode = kTimecodeTape;
    struct {
        const char* name;
        TempFile* const* source;
        uint32_t flags;
        uint32_t frame;
        const char* expected;
    } const cases[] = {
        {"525/60 tape", &ntscTape, 7, 10, "TP#01;02;03;04"},
        {"525/60 tape without frames keeps ';'", &ntscTape, 6, 10, "TP#01;02;03"},
        {"525/60 without a time code pack", &ntscNoTape, 7, 10, "TP#00;00;00;00"},
        {"625/50 without hours", &palTape, 5, 10, "TP#20:30:12"},
        // A frame the reader cannot deliver leaves the value as constructed.
        {"frame beyond the file", &ntscTape, 7, kSourceFrames, "TP#00:00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.flags = c.flags;
        EXPECT_EQ(c.expected, ComposeFrom(*c.source, c.frame));
    }
}

// The opened file holds 10:20:30:12 at this frame, so the zeros show that the tape value was not
// taken from it.
TEST_F(TimecodeCaptionTest, NonDvSourceReadsNoFile) {
    settings.sourceisdv = 0;
    settings.flags = kFlagShowFrames | kFlagShowHours;
    settings.lines = 1;
    EXPECT_EQ("00:00:05:00  00:00:01:00  00:00:00:00", ComposeFrom(palTape, 75));
}

// Without a usable reader a DV source loses the timeline and clip values too, though neither is
// read from the file, and no separator follows the template.
TEST_F(TimecodeCaptionTest, UnreadableDvSourceShowsTheTemplateAlone) {
    strcpy(settings.title, "Cam\\nA");
    CDvAviReader neverOpened;
    EXPECT_EQ("Cam\nA", Compose(&neverOpened, 75));
    EXPECT_EQ("Cam\nA", Compose(nullptr, 75));
}

TEST_F(TimecodeCaptionTest, TemplateRunsIntoTheFirstTimecode) {
    // Version 8 is needed for the file name to replace %f; SetUp chooses 9.
    hostVersion = 8;
    strcpy(settings.location.sourcepath, "E:\\dv\\clip 3.avi");
    // The break comes from the template itself. The first timecode adds no separator of its own,
    // or an empty line would appear.
    strcpy(settings.title, "%f\\n");
    settings.timecodemode = kTimecodeClip;
    EXPECT_EQ("clip 3.avi\nCL#00:00:01:00", ComposeFrom(palTape, 75));
}

TEST_F(TimecodeCaptionTest, TextIsCutAtTheCapacity) {
    strcpy(settings.title, "At ");
    const std::string full = "At TL#00:00:05:00\nCL#00:00:01:00\nTP#10:20:30:12";
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(palTape->path()));
    // The full text has 47 characters. Capacity 10 cuts inside the first timecode, 20 just after
    // the first line break, 47 loses the last digit and 48 holds everything.
    for (const size_t capacity : {size_t{0}, size_t{1}, size_t{3}, size_t{10}, size_t{20}, full.size(),
                                  full.size() + 1}) {
        SCOPED_TRACE(capacity);
        char text[64];
        memset(text, kCanary, sizeof text);
        ComposeTimecodeCaption(&settings, &reader, 75, text, capacity);
        for (size_t i = capacity; i < sizeof text; ++i) ASSERT_EQ(kCanary, text[i]) << "written at " << i;
        if (capacity == 0) continue;
        EXPECT_EQ(full.substr(0, capacity - 1), std::string(text));
    }
}

// Rates, starts and frame numbers from a stored project may be anything.
TEST_F(TimecodeCaptionTest, AnyBlockValuesGiveABoundedCaption) {
    settings.sourceisdv = 0;
    settings.timecodemode = 0x3F;
    // The rows cover a zero denominator, a zero rate, a rate far below one frame per second and
    // negative rates, with starts and label bytes at the ends of their ranges.
    const struct {
        int32_t ratescale, ratesamplesize, clipstart, sourcestart;
        int8_t start[4];
    } cases[] = {
        {0, 0, INT_MIN, INT_MAX, {-128, -128, -128, -128}},
        {0, 1, 0, 0, {127, 127, 127, 127}},
        {1, 1000, INT_MAX, INT_MIN, {127, 127, 127, 127}},
        {INT_MAX, -1, -1, 1, {-1, -1, -1, -1}},
        {INT_MIN, 7, 5, 5, {0, 0, 0, 0}},
    };
    for (const uint32_t form : {kTimecodeFormSmpte, kTimecodeFormTime, kTimecodeFormFrames, 0x30u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.ratescale) + "/" + std::to_string(c.ratesamplesize));
            // The low four bits select all four timecodes, so each form is tried with as many
            // parts as a caption can have.
            settings.timecodemode = 0x0F | form;
            settings.ratescale = c.ratescale;
            settings.ratesamplesize = c.ratesamplesize;
            settings.location.clipstart = c.clipstart;
            settings.location.sourcestart = c.sourcestart;
            memcpy(settings.timecodestart, c.start, 4);
            char text[kRenderCapacity + 8];
            memset(text, kCanary, sizeof text);
            ComposeTimecodeCaption(&settings, nullptr, UINT_MAX, text, kRenderCapacity);
            // What the caption says is not checked for such values, only that its terminator lies
            // inside the capacity and that the 8 bytes behind it stay untouched.
            EXPECT_LT(strnlen(text, kRenderCapacity), kRenderCapacity);
            for (size_t i = kRenderCapacity; i < sizeof text; ++i) ASSERT_EQ(kCanary, text[i]);
        }
    }
}

}  // namespace
