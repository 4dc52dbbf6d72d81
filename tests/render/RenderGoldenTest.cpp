// Whole frames drawn across the caption's looks, compared with checksums of the
// frames as this renderer draws them under the project's Wine with the Liberation
// fonts. Any change to the drawing or the row copies that alters one byte of a
// frame (caption, untouched pixels, row padding, field rows) fails here; a
// deliberate change of the picture records the new checksums from the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/render/CaptionDrawing.h"
#include "plugin/render/FrameCompositing.h"
#include "plugin/shared/FilterSettings.h"
#include "tests/support/GdiplusEnvironment.h"
#include "tools/hostsim/HostSim.h"

namespace {

// Registration has to happen before RUN_ALL_TESTS, which the initialiser of a namespace-scope
// variable ensures. GoogleTest owns the environment and deletes it, so the pointer must not be
// deleted here.
const auto* const gdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Short names for the host's field flags, to keep the table narrow.
constexpr uint16_t kUpper = kFieldUpper;
constexpr uint16_t kLower = kFieldLower;
// Added to a field flag, it selects the other field: kUpper | kSwap and kLower alone have the same
// checksum in the table.
constexpr uint16_t kSwap = kFieldOrderSwap;
// Fills the destination before drawing. A byte the renderer leaves alone keeps this value, so both
// a skipped pixel and a write into the padding alter the checksum.
constexpr uint8_t kPaddingByte = 0x5A;

// Separate bits, so looks combine with |. The values belong to these tests alone; RenderChecksum
// turns each bit into its own setting.
enum Look : uint32_t {
    kPlain = 0,
    kOutline = 1,
    kShadow = 2,
    kBox = 4,
    kBold = 8,
    kItalic = 16,
};

// The table fills this struct by position, so a field added or moved here means changing every row
// of kCases and kFirstFrame too.
struct GoldenCase {
    const char* name;
    int32_t width;
    int32_t height;        // rows of the host's buffers (a field's rows when fields are on)
    int32_t extraRowBytes; // row padding
    uint16_t fieldFlags;
    uint32_t look;
    // 0 draws the caption in full; at 100 the frame has the same checksum as one with an empty
    // caption.
    uint32_t transp;
    int32_t angle;
    int32_t align;
    double x, y;
    // Goes into lfHeight, where a negative value asks for a character height rather than a cell
    // height.
    int32_t fontHeight;    // at 576 reference rows
    const char* caption;
    uint64_t checksum;
};

// FNV-1a over every byte of the destination buffer, row padding included.
uint64_t Checksum(const uint8_t* bytes, size_t count) {
    // The multiplication is meant to wrap modulo 2^64. For a given byte, both steps can be undone,
    // so two buffers of equal length that differ in just one byte never share a checksum.
    uint64_t hash = 14695981039346656037ULL;
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A source whose every pixel differs from its neighbours, alpha included, so that
// blending, misplaced rows and stray writes all show in the checksum.
void FillSource(uint8_t* pixels, int32_t height, int32_t rowBytes) {
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t offset = 0; offset < rowBytes; ++offset) {
            // The cast keeps the low 8 bits. In row 1, offset 4 gives 7 + 52 + 0 = 59 and offset 5
            // gives 7 + 65 + 61 = 133. A step of one pixel adds 52 to a channel and a step of one
            // row adds 7. The pattern runs on through the padding, so source padding copied to the
            // destination shows as well.
            pixels[static_cast<size_t>(row) * rowBytes + offset] =
                static_cast<uint8_t>(row * 7 + offset * 13 + (offset & 3) * 61);
        }
    }
}

const char kTwoLines[] = "09:03:07\n07.05.02";
const char kCrLf[] = "Title\r\n07.05.2002 09:03";

// clang-format off
const GoldenCase kCases[] = {
    // name                      w    h   pad  fields        look                              tr  ang al  x     y     font  caption   checksum
    {"DefaultLook",             720, 576,  0, 0,             kPlain,                            0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0x9beb1516371386f1ULL},
    {"Outline",                 720, 576,  0, 0,             kOutline,                          0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xc0f316857f12bfc3ULL},
    {"Shadow",                  720, 576,  0, 0,             kShadow,                           0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xd735199da870d8ebULL},
    {"Box",                     720, 576,  0, 0,             kBox,                              0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xa187d35848616f69ULL},
    {"OutlineShadowBox",        720, 576,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0x4dca7d4e7192fdfeULL},
    {"HalfTransparentAll",      720, 576,  0, 0,             kOutline | kShadow | kBox,        50,   0, 0, 0.08, 0.75, -32, kTwoLines, 0x73542fa02cd5c61bULL},
    {"Transparency33Shadow",    720, 576,  0, 0,             kShadow | kBold,                  33,   0, 1, 0.50, 0.40, -40, kTwoLines, 0xb7b575b0ec6490a8ULL},
    {"Invisible",               720, 576,  0, 0,             kOutline | kShadow | kBox,       100,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xdf84fc875b0e7925ULL},
    {"Centered",                720, 576,  0, 0,             kOutline | kBox,                   0,   0, 1, 0.50, 0.10, -32, kCrLf,     0x1dce8b3a07d7da47ULL},
    {"RightAligned",            720, 576,  0, 0,             kShadow | kItalic,                 0,   0, 2, 0.90, 0.50, -32, kTwoLines, 0x48dca2e216846c29ULL},
    {"Rotated90",               720, 576,  0, 0,             kOutline | kShadow | kBox,         0,  90, 0, 0.50, 0.20, -32, kTwoLines, 0xfdeeea06426722baULL},
    {"Rotated30Centered",       720, 576,  0, 0,             kOutline | kShadow,               20,  30, 1, 0.50, 0.50, -48, kTwoLines, 0x0903c4fbc8c5459fULL},
    {"RotatedMinus45Right",     720, 576,  0, 0,             kBox | kShadow | kBold | kItalic,  0, -45, 2, 0.70, 0.60, -32, kCrLf,     0xfd55ce65948055b1ULL},
    {"Rotated180Box",           720, 576,  0, 0,             kBox | kOutline,                  10, 180, 0, 0.50, 0.50, -32, "Hg 0:00", 0x414026eb5539a0c1ULL},
    {"LargeFontOffFrame",       720, 576,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.85, 0.90, -120, kTwoLines, 0x0ab5c65835dba853ULL},
    {"AnchorOutsideLeftTop",    720, 576,  0, 0,             kOutline | kShadow | kBox,         0,  15, 0, -0.05, -0.03, -64, kTwoLines, 0xd57dbc7aecf6a3a9ULL},
    {"SmallFont",               720, 576,  0, 0,             kOutline | kShadow,                0,   0, 0, 0.08, 0.75, -8,  kTwoLines, 0xb95153217298d4eaULL},
    {"NtscFrame",               720, 480,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xe3f29cbfec8eb1faULL},
    {"PaddedRows",              700, 400, 20, 0,             kOutline | kShadow | kBox,        25,  10, 1, 0.50, 0.50, -32, kTwoLines, 0x94e2ce326b70e563ULL},
    {"FieldUpper",              720, 288,  0, kUpper,        kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0x4a038866a1fd6d77ULL},
    {"FieldUpperSwapped",       720, 288,  0, kUpper | kSwap, kOutline | kShadow | kBox,        0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xfd6ec8c9a6620688ULL},
    {"FieldLower",              720, 288,  0, kLower,        kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, kTwoLines, 0xfd6ec8c9a6620688ULL},
    {"FieldLowerSwapped",       720, 288,  0, kLower | kSwap, kOutline | kShadow,              40,  20, 1, 0.50, 0.30, -32, kTwoLines, 0xfdd8b12fed1f7bceULL},
    {"FieldPaddedRotated",      360, 144, 12, kUpper,        kBox | kShadow,                    0, -30, 2, 0.80, 0.70, -48, kCrLf,     0x48f2843a97672ef7ULL},
    {"EmptyCaption",            720, 576,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, "",        0xdf84fc875b0e7925ULL},
    {"BlanksOnly",              720, 576,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.08, 0.75, -32, "   ",     0xdf84fc875b0e7925ULL},
    {"NanAnchor",               320, 240,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, NAN,  0.50, -32, kTwoLines, 0x53e76bbda3e4ef25ULL},
    {"NanAnchorLargeFont",      320, 240,  0, 0,             kOutline | kShadow | kBox,         0,   0, 0, NAN,  0.50, -500, kTwoLines, 0x53e76bbda3e4ef25ULL},
    {"FarAnchor",               320, 240,  0, 0,             kOutline | kShadow | kBox,         0,   7, 0, 3e9,  -3e9, -32, kTwoLines, 0x53e76bbda3e4ef25ULL},
    {"FarLeftRotated",          320, 240,  0, 0,             kOutline | kShadow | kBox,         0,  45, 0, -1e30, 0.50, -32, kTwoLines, 0x53e76bbda3e4ef25ULL},
    {"ExtremeAngle",            320, 240,  0, 0,             kOutline | kShadow | kBox,         0, INT32_MAX, 0, 0.5, 0.5, -32, kTwoLines, 0x3f9a71d256ed5e03ULL},
    {"TinyFrame",                16,  12,  4, 0,             kOutline | kShadow | kBox,         0,   0, 0, 0.10, 0.10, -32, kTwoLines, 0xa33bbe825bce2f89ULL},
};
// clang-format on

// Draws the case's frame and returns the checksum of the destination buffer; the
// host must have been asked for one work buffer and got it back.
uint64_t RenderChecksum(const GoldenCase& c, void (*adjust)(FilterSettings&) = nullptr) {
    // Zeroed first, so that settings not named below have the same value in every run.
    FilterSettings settings = {};
    // In each of the four colours red, green and blue differ, so swapped channels change the
    // checksum.
    settings.color = RGB(250, 240, 30);
    settings.outlinecolor = RGB(10, 20, 200);
    settings.colorshadow = RGB(40, 160, 60);
    settings.colorbkground = RGB(120, 30, 90);
    settings.drawoutline = (c.look & kOutline) != 0;
    settings.drawshadow = (c.look & kShadow) != 0;
    settings.bkground = (c.look & kBox) != 0;
    settings.transp = c.transp;
    settings.angle = c.angle;
    settings.align = c.align;
    settings.x = c.x;
    settings.y = c.y;
    settings.font.lfHeight = c.fontHeight;
    settings.font.lfWeight = (c.look & kBold) != 0 ? FW_BOLD : FW_NORMAL;
    settings.font.lfItalic = (c.look & kItalic) != 0;
    settings.font.lfCharSet = DEFAULT_CHARSET;
    // The glyph shapes, and with them the recorded checksums, depend on the installed font that
    // answers to this name.
    std::strcpy(settings.font.lfFaceName, "Arial");
    settings.fontrefheight = 576;
    // Runs last so that it can override anything set above, including the face and the reference
    // height, for which GoldenCase has no field.
    if (adjust) adjust(settings);
    // The host passes settings by handle, a pointer to a pointer. Both this variable and the block
    // it points to must live until the draw call returns.
    char* settingsBlock = reinterpret_cast<char*>(&settings);

    HostSim sim;
    sim.Host().settingsHandle = &settingsBlock;
    sim.Host().fieldFlags = c.fieldFlags;
    // Four bytes a pixel plus the padding: PaddedRows has 700 * 4 + 20 = 2820 bytes a row.
    const int32_t rowBytes = c.width * 4 + c.extraRowBytes;
    FrameBufferHandle source = sim.NewFrame(c.width, c.height, rowBytes);
    FrameBufferHandle dest = sim.NewFrame(c.width, c.height, rowBytes);
    sim.SetFrames(source, dest);
    const size_t bytes = static_cast<size_t>(rowBytes) * c.height;
    FillSource(sim.Pixels(source), c.height, rowBytes);
    std::memset(sim.Pixels(dest), kPaddingByte, bytes);

    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the checksum is still computed.
    EXPECT_EQ(DrawCaptionOnFrame(sim.Record(), c.caption), 0);
    EXPECT_EQ(sim.Counters().pointerAllocations, 1);
    // The buffer is given back before the call returns, so nothing kept for the next frame may
    // live in it.
    EXPECT_EQ(sim.Counters().pointerFrees, 1);
    return Checksum(sim.Pixels(dest), bytes);
}

class RenderGoldenTest : public testing::TestWithParam<GoldenCase> {};

// Cases that leave no caption in the picture share a checksum for their frame size: Invisible,
// EmptyCaption and BlanksOnly at 720x576, and the NaN and far anchors at 320x240. If one of them
// changes alone, look at how that case is handled before recording a new value.
TEST_P(RenderGoldenTest, FrameMatchesItsRecordedChecksum) {
    const GoldenCase& c = GetParam();
    // The kept drawing is not forgotten first, so when cases run in one process each follows
    // another's leftovers and must still match.
    const uint64_t checksum = RenderChecksum(c);
    char printed[32];
    // Printed as the table writes it, ready to paste. The text takes 2 + 16 + 3 characters and a
    // terminating zero, 22 of the 32 bytes. The cast makes the argument fit %llx whatever type
    // uint64_t is.
    std::snprintf(printed, sizeof(printed), "0x%016llxULL", static_cast<unsigned long long>(checksum));
    EXPECT_EQ(checksum, c.checksum) << c.name << " now draws " << printed;
}

// Successive frames share the surface, font and glyph layout that the frame path
// keeps between calls. A frame that differs from the one before in any one thing
// the drawing depends on must come out exactly as when drawn first.
struct FollowingFrame {
    const char* change;
    GoldenCase frame;
    // Null when the change fits in the GoldenCase itself; otherwise it alters a setting the case
    // cannot express, such as the font face.
    void (*adjust)(FilterSettings&);
};

// The checksum is 0 because it is never compared. Keep this above kFollowingFrames, whose
// initialiser copies it and calls With on it.
const GoldenCase kFirstFrame = {"First", 720, 576, 0, 0, kOutline | kShadow, 0, 0, 0, 0.08, 0.75, -32, kTwoLines, 0};

// Changes a copy, so each entry differs from kFirstFrame only in what its lambda sets. The lambdas
// must capture nothing, or they would not convert to a function pointer.
GoldenCase With(void (*change)(GoldenCase&)) {
    GoldenCase frame = kFirstFrame;
    change(frame);
    return frame;
}

// Some steps are tiny on purpose: x moves from 0.08 to 0.0801, which a comparison of rounded
// values could take for no change and so reuse the old drawing. When the drawing starts to depend
// on another setting, add an entry for it here.
const FollowingFrame kFollowingFrames[] = {
    {"same frame again", kFirstFrame, nullptr},
    {"next second", With([](GoldenCase& f) { f.caption = "09:03:08\n07.05.02"; }), nullptr},
    {"anchor a hair right", With([](GoldenCase& f) { f.x = 0.0801; }), nullptr},
    {"anchor a hair lower", With([](GoldenCase& f) { f.y = 0.7501; }), nullptr},
    {"centred", With([](GoldenCase& f) { f.align = 1; }), nullptr},
    {"turned a degree", With([](GoldenCase& f) { f.angle = 1; }), nullptr},
    {"font a point larger", With([](GoldenCase& f) { f.fontHeight = -33; }), nullptr},
    {"bold", With([](GoldenCase& f) { f.look |= kBold; }), nullptr},
    {"box and transparency", With([](GoldenCase& f) { f.look |= kBox; f.transp = 30; }), nullptr},
    {"NTSC frame", With([](GoldenCase& f) { f.height = 480; }), nullptr},
    {"a pixel narrower", With([](GoldenCase& f) { f.width = 719; }), nullptr},
    {"upper field", With([](GoldenCase& f) { f.height = 288; f.fieldFlags = kUpper; }), nullptr},
    {"other face", kFirstFrame, [](FilterSettings& s) { std::strcpy(s.font.lfFaceName, "Courier New"); }},
    {"other reference height", kFirstFrame, [](FilterSettings& s) { s.fontrefheight = 480; }},
    {"other colours", kFirstFrame, [](FilterSettings& s) { s.color = RGB(0, 200, 255); s.outlinecolor = RGB(255, 0, 0); }},
};

TEST(KeptDrawingTest, EveryFrameComesOutAsIfDrawnFirst) {
    for (const FollowingFrame& following : kFollowingFrames) {
        ForgetKeptCaptionDrawing();
        // The reference is drawn in the same run, so this test needs no recorded checksums and
        // does not rest on a particular font.
        const uint64_t drawnFirst = RenderChecksum(following.frame, following.adjust);
        // Needed again because the reference drawing has just been kept; without it the frame
        // under test could find its own earlier drawing instead of only the first frame's.
        ForgetKeptCaptionDrawing();
        // Called for the drawing it leaves behind; its checksum is not needed.
        RenderChecksum(kFirstFrame);
        EXPECT_EQ(RenderChecksum(following.frame, following.adjust), drawnFirst) << following.change;
    }
}

// GoogleTest builds the test name from this, as in
// Looks/RenderGoldenTest.FrameMatchesItsRecordedChecksum/Box, so names in kCases must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Looks, RenderGoldenTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
