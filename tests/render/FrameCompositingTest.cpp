#include "plugin/render/FrameCompositing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/render/CaptionText.h"
#include "plugin/shared/FilterSettings.h"
#include "tests/support/GdiplusEnvironment.h"
#include "tests/support/PixelImage.h"
#include "tools/hostsim/HostSim.h"

namespace {

const auto* const gdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

constexpr uint32_t kUntouched = 0x5A5A5A5A;
constexpr uint8_t kUntouchedByte = 0x5A;
constexpr uint32_t kSourcePadding = 0x11111111;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint16_t kFieldUpper = 0x100;
constexpr uint16_t kFieldLower = 0x200;
constexpr uint16_t kFieldOrderSwap = 0x1000;

// A frame pair on the host simulator with a settings block of the test's own:
// white unadorned text, "Arial" at 24 points referring to 576 rows.
class CompositingTest : public testing::Test {
protected:
    CompositingTest() {
        settings_.color = RGB(255, 255, 255);
        settings_.font.lfHeight = -32;
        settings_.font.lfWeight = FW_NORMAL;
        settings_.font.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(settings_.font.lfFaceName, "Arial");
        settings_.fontrefheight = 576;
        settings_.x = 0.08;
        settings_.y = 0.75;
        sim_.Host().settingsHandle = &settingsBlock_;
    }

    // Source rows hold distinct opaque pixels (or one colour), source padding
    // kSourcePadding; the destination starts as kUntouched throughout.
    void MakeFrames(int32_t width, int32_t height, int32_t rowBytes = 0, const uint32_t* sourceColor = nullptr) {
        source_ = sim_.NewFrame(width, height, rowBytes);
        dest_ = sim_.NewFrame(width, height, rowBytes);
        sim_.SetFrames(source_, dest_);
        const int32_t stride = (*dest_)->rowBytes;
        std::memset(sim_.Pixels(dest_), kUntouchedByte, BufferBytes(dest_));
        uint8_t* pixels = sim_.Pixels(source_);
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t offset = 0; offset + 4 <= stride; offset += 4) {
                const int32_t x = offset / 4;
                uint32_t value = x < width ? (sourceColor ? *sourceColor : kBlack | (row << 12) | x) : kSourcePadding;
                std::memcpy(pixels + static_cast<size_t>(row) * stride + offset, &value, 4);
            }
        }
    }

    size_t BufferBytes(FrameBufferHandle frame) {
        RECT bounds = {};
        sim_.Host().services->frameBuffers->bounds(frame, &bounds);
        return static_cast<size_t>((*frame)->rowBytes) * (bounds.bottom > 0 ? bounds.bottom : 0);
    }

    PixelImage DestImage(int32_t width, int32_t height) {
        return PixelImage::FromBottomUp(sim_.Pixels(dest_), width, height, (*dest_)->rowBytes);
    }

    // Renders a caption onto a uniform black frame and returns what the host gets.
    PixelImage Compose(int32_t width, int32_t height, const char* caption) {
        MakeFrames(width, height, 0, &kBlack);
        EXPECT_EQ(DrawCaptionOnFrame(sim_.Record(), caption), 0);
        return DestImage(width, height);
    }

    HostSim sim_;
    FilterSettings settings_ = {};
    char* settingsBlock_ = reinterpret_cast<char*>(&settings_);
    FrameBufferHandle source_ = nullptr;
    FrameBufferHandle dest_ = nullptr;
};

// Names each case of a table after its name member.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

struct StrideCase {
    const char* name;
    int32_t extraBytes;  // row bytes beyond width x 4
    const char* caption; // null: pass-through copy
};

class RowCopyTest : public CompositingTest, public testing::WithParamInterface<StrideCase> {};

// Visible pixels arrive (away from the caption) and the destination's padding
// bytes keep what the host put there.
TEST_P(RowCopyTest, CopiesVisiblePixelsAndLeavesRowPaddingUntouched) {
    constexpr int32_t kWidth = 96;
    constexpr int32_t kHeight = 120;
    const int32_t stride = kWidth * 4 + GetParam().extraBytes;
    MakeFrames(kWidth, kHeight, stride);
    settings_.fontrefheight = kHeight;
    settings_.y = 0.0;  // keep the caption in the top lines
    if (GetParam().caption) {
        EXPECT_EQ(DrawCaptionOnFrame(sim_.Record(), GetParam().caption), 0);
    } else {
        PassThroughCopy(sim_.Record());
    }

    const uint8_t* source = sim_.Pixels(source_);
    const uint8_t* dest = sim_.Pixels(dest_);
    // The caption sits in the image's top lines, the high memory rows.
    const int32_t comparedRows = GetParam().caption && GetParam().caption[0] ? kHeight / 6 : kHeight;
    for (int32_t row = 0; row < kHeight; ++row) {
        SCOPED_TRACE(row);
        const size_t start = static_cast<size_t>(row) * stride;
        if (row < comparedRows) {
            EXPECT_EQ(std::memcmp(dest + start, source + start, kWidth * 4), 0);
        }
        for (int32_t offset = kWidth * 4; offset < stride; ++offset) ASSERT_EQ(dest[start + offset], kUntouchedByte);
    }
}

INSTANTIATE_TEST_SUITE_P(Strides, RowCopyTest,
                         testing::Values(StrideCase{"PassThroughPlain", 0, nullptr},
                                         StrideCase{"PassThroughPadded12", 12, nullptr},
                                         StrideCase{"PassThroughPadded16", 16, nullptr},
                                         StrideCase{"EmptyCaptionPlain", 0, ""},
                                         StrideCase{"EmptyCaptionPadded12", 12, ""},
                                         StrideCase{"CaptionPadded16", 16, "Hg"},
                                         StrideCase{"TwoLinesPadded12", 12, "20:15:07\n07.05.2002"}),
                         kCaseName);

struct FieldCase {
    const char* name;
    uint16_t fieldFlags;
    int32_t imageRowOfFirstFieldRow;  // memory rows, lowest line first
};

class FieldPlacementTest : public CompositingTest, public testing::WithParamInterface<FieldCase> {};

// A field drawn on a double-height image must receive exactly the image rows of
// its parity: each of its rows equals that row of the same caption drawn on a
// full frame of the image's height, and not the neighbouring row.
TEST_P(FieldPlacementTest, FieldReceivesTheImageRowsOfItsParity) {
    constexpr int32_t kWidth = 160;
    constexpr int32_t kFieldHeight = 60;
    const uint32_t background = 0xFF203040;
    const char* caption = "8H\n8H";
    settings_.fontrefheight = 2 * kFieldHeight;
    settings_.y = 0.1;

    MakeFrames(kWidth, 2 * kFieldHeight, 0, &background);
    ASSERT_EQ(DrawCaptionOnFrame(sim_.Record(), caption), 0);
    const std::vector<uint8_t> full(sim_.Pixels(dest_), sim_.Pixels(dest_) + BufferBytes(dest_));

    MakeFrames(kWidth, kFieldHeight, 0, &background);
    sim_.Host().fieldFlags = GetParam().fieldFlags;
    ASSERT_EQ(DrawCaptionOnFrame(sim_.Record(), caption), 0);
    const uint8_t* field = sim_.Pixels(dest_);

    const size_t rowBytes = kWidth * 4;
    int32_t rowsLikeOtherParity = 0;
    for (int32_t row = 0; row < kFieldHeight; ++row) {
        SCOPED_TRACE(row);
        const int32_t imageRow = 2 * row + GetParam().imageRowOfFirstFieldRow;
        const int32_t otherRow = 2 * row + 1 - GetParam().imageRowOfFirstFieldRow;
        EXPECT_EQ(std::memcmp(field + row * rowBytes, full.data() + imageRow * rowBytes, rowBytes), 0);
        if (std::memcmp(field + row * rowBytes, full.data() + otherRow * rowBytes, rowBytes) == 0) {
            ++rowsLikeOtherParity;
        }
    }
    // The caption's edges make neighbouring rows differ, so the check above has teeth.
    EXPECT_LT(rowsLikeOtherParity, kFieldHeight - 10);
}

INSTANTIATE_TEST_SUITE_P(FieldFlags, FieldPlacementTest,
                         testing::Values(FieldCase{"LowerSwapped", kFieldLower | kFieldOrderSwap, 0},
                                         FieldCase{"Upper", kFieldUpper, 0}, FieldCase{"Lower", kFieldLower, 1},
                                         FieldCase{"UpperSwapped", kFieldUpper | kFieldOrderSwap, 1}),
                         kCaseName);

// The anchor is width x x and image height x y measured from the top line; moving
// it moves the ink by exactly the difference. Arial's ink of "H" starts a little
// right of and below the anchor of a left-aligned line.
TEST_F(CompositingTest, AnchorPlacesTheCaptionFromTheTopLeft) {
    const PixelBox base = Compose(720, 576, "H").InkBounds();
    ASSERT_FALSE(base.Empty());
    EXPECT_GE(base.left, 57.6);
    EXPECT_LT(base.left, 57.6 + 15);
    EXPECT_GE(base.top, 432.0);
    EXPECT_LT(base.top, 432.0 + 15);

    struct Move {
        double x, y;
        int32_t dx, dy;
    };
    for (const Move& move : {Move{0.18, 0.75, 72, 0}, Move{0.08, 0.5, 0, -144}, Move{0.58, 0.25, 360, -288}}) {
        SCOPED_TRACE(testing::Message() << move.x << ", " << move.y);
        settings_.x = move.x;
        settings_.y = move.y;
        const PixelBox moved = Compose(720, 576, "H").InkBounds();
        EXPECT_EQ(moved.left, base.left + move.dx);
        EXPECT_EQ(moved.right, base.right + move.dx);
        EXPECT_EQ(moved.top, base.top + move.dy);
        EXPECT_EQ(moved.bottom, base.bottom + move.dy);
    }
}

TEST(ScaledFontHeightTest, ScalesToTheImageAndConvertsPointsToACellHeight) {
    struct Case {
        int32_t fontHeight, imageHeight;
        uint32_t fontrefheight;
        int32_t dpiY, expected;
    };
    for (const Case& c : {Case{-32, 576, 576, 96, 43}, Case{-32, 1152, 576, 96, 85}, Case{-32, 480, 576, 96, 35},
                          Case{-32, 576, 576, 120, 53}, Case{-32, 576, 0, 96, 43}, Case{-32, 576, 0x80000000u, 96, 0},
                          Case{20, 576, 576, 96, -27}}) {
        SCOPED_TRACE(testing::Message() << c.fontHeight << " " << c.imageHeight << "/" << c.fontrefheight);
        EXPECT_EQ(ScaledFontHeight(c.fontHeight, c.imageHeight, c.fontrefheight, c.dpiY), c.expected);
    }
    // A height far beyond what the reference allows stays a defined, positive cell.
    EXPECT_GT(ScaledFontHeight(INT32_MIN, 65534, 1, 96), 0);
    // -1610612736 x 96 / 72 is INT32_MIN exactly, which MulDiv may return as it is.
    EXPECT_GT(ScaledFontHeight(static_cast<int32_t>(0xA0000000u), 576, 0, 96), 0);
}

// The cap height of "H" follows image height / fontrefheight; a zero fontrefheight
// leaves the font as stored.
TEST_F(CompositingTest, FontFollowsTheFrameHeight) {
    const double baseHeight = Compose(720, 576, "H").InkBounds().Height();
    ASSERT_GT(baseHeight, 20);
    struct Case {
        uint32_t fontrefheight;
        double ratio;
    };
    for (const Case& c : {Case{288, 2.0}, Case{1152, 0.5}, Case{0, 1.0}}) {
        SCOPED_TRACE(c.fontrefheight);
        settings_.fontrefheight = c.fontrefheight;
        EXPECT_NEAR(Compose(720, 576, "H").InkBounds().Height() / baseHeight, c.ratio, 0.08);
    }
}

TEST_F(CompositingTest, WorkBufferComesFromTheHostAndGoesBack) {
    Compose(320, 240, "H");
    EXPECT_EQ(sim_.Counters().pointerAllocations, 1);
    EXPECT_EQ(sim_.Counters().pointerFrees, 1);
}

TEST_F(CompositingTest, NoWorkBufferLeavesTheDestinationUntouched) {
    MakeFrames(64, 32);
    sim_.FailPointerAllocations(true);
    EXPECT_EQ(DrawCaptionOnFrame(sim_.Record(), "H"), -100);
    const uint8_t* dest = sim_.Pixels(dest_);
    for (size_t i = 0; i < BufferBytes(dest_); ++i) ASSERT_EQ(dest[i], kUntouchedByte);
}

struct GeometryCase {
    const char* name;
    int32_t width, height;  // frame bounds
    int32_t bufferRowBytes; // what the buffers really hold per row
    int32_t reportedRowBytes;
    int32_t copiedPixels;   // per row
};

class GeometryTest : public CompositingTest, public testing::WithParamInterface<GeometryCase> {};

// Degenerate sizes from the host copy nothing, and a stride narrower than the
// width limits the copy to the pixels a row holds: nothing beyond the reported
// rows is written, and no work buffer is asked for when there is nothing to do.
TEST_P(GeometryTest, NeverWritesOutsideTheReportedRows) {
    const GeometryCase& c = GetParam();
    for (const char* caption : {static_cast<const char*>(nullptr), "HHHHHHHHHHHHHHHHHHHHHHHHHH"}) {
        SCOPED_TRACE(caption ? "compose" : "pass-through");
        MakeFrames(c.width, c.height, c.bufferRowBytes);
        (*source_)->rowBytes = c.reportedRowBytes;
        (*dest_)->rowBytes = c.reportedRowBytes;
        const int pointerAllocations = sim_.Counters().pointerAllocations;
        if (caption) {
            EXPECT_EQ(DrawCaptionOnFrame(sim_.Record(), caption), 0);
            EXPECT_EQ(sim_.Counters().pointerAllocations - pointerAllocations, c.copiedPixels > 0 ? 1 : 0);
        } else {
            PassThroughCopy(sim_.Record());
        }
        const uint8_t* dest = sim_.Pixels(dest_);
        const size_t written = c.copiedPixels > 0 ? static_cast<size_t>(c.reportedRowBytes) * c.height : 0;
        const size_t bufferBytes = static_cast<size_t>(c.bufferRowBytes) * (c.height > 0 ? c.height : 0);
        for (size_t i = written; i < bufferBytes; ++i) ASSERT_EQ(dest[i], kUntouchedByte) << i;
        if (!caption && c.copiedPixels > 0) {
            const uint8_t* source = sim_.Pixels(source_);
            EXPECT_EQ(std::memcmp(dest, source, c.copiedPixels * 4), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostSizes, GeometryTest,
                         testing::Values(GeometryCase{"HeightZero", 64, 0, 256, 256, 0},
                                         GeometryCase{"HeightNegative", 64, -8, 256, 256, 0},
                                         GeometryCase{"WidthZero", 0, 16, 256, 256, 0},
                                         GeometryCase{"StrideNegative", 64, 16, 256, -256, 0},
                                         GeometryCase{"StrideBelowOnePixel", 64, 16, 256, 2, 0},
                                         GeometryCase{"StrideNarrowerThanWidth", 64, 16, 256, 100, 25},
                                         GeometryCase{"StrideBeyond16Bits", 64, 16, 256, 0x10000 + 128, 32}),
                         kCaseName);

// Bit counts other than 32 only change how GDI reads the work buffer; nothing is
// written outside the destination's rows or padding.
TEST_F(CompositingTest, OddBitCountsStayInsideTheBuffers) {
    for (int32_t bitsPerPixel : {0, 1, 8, 16, 24, 48, 64, -32}) {
        SCOPED_TRACE(bitsPerPixel);
        MakeFrames(40, 20, 40 * 4 + 8);
        (*dest_)->bitsPerPixel = bitsPerPixel;
        EXPECT_EQ(DrawCaptionOnFrame(sim_.Record(), "H"), 0);
        const uint8_t* dest = sim_.Pixels(dest_);
        for (int32_t row = 0; row < 20; ++row) {
            EXPECT_EQ(dest[row * (40 * 4 + 8) + 160], kUntouchedByte);
            EXPECT_EQ(dest[row * (40 * 4 + 8) + 167], kUntouchedByte);
        }
    }
}

// A face name filling all 32 bytes without a terminator still yields a caption.
TEST_F(CompositingTest, UnterminatedFaceNameStillDraws) {
    std::memset(settings_.font.lfFaceName, 'Q', sizeof(settings_.font.lfFaceName));
    settings_.align = 0x41414141;
    EXPECT_FALSE(Compose(320, 240, "H").InkBounds().Empty());
}

// 200 characters do not fit 128 UTF-16 units; the part that fits is drawn and
// runs off the right edge of the frame.
TEST_F(CompositingTest, OverlongCaptionDrawsThePartThatFits) {
    settings_.x = 0.0;
    const std::string caption(200, 'H');
    const PixelBox ink = Compose(320, 240, caption.c_str()).InkBounds();
    ASSERT_FALSE(ink.Empty());
    EXPECT_EQ(ink.right, 319);
}

// Placement values from a damaged project draw wherever they land, or nowhere,
// and the frame still goes back to the host.
TEST_F(CompositingTest, DamagedPlacementStillCompletes) {
    struct Placement {
        double x, y;
        int32_t angle;
    };
    settings_.bkground = 1;
    settings_.drawshadow = 1;
    settings_.drawoutline = 1;
    for (const Placement& p : {Placement{std::nan(""), 0.5, 0}, Placement{1e300, -1e300, 0},
                               Placement{-1e30, 0.5, 45}, Placement{3e9, -3e9, 7},
                               Placement{0.5, 0.5, INT32_MIN}, Placement{0.5, 0.5, INT32_MAX}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.angle);
        settings_.x = p.x;
        settings_.y = p.y;
        settings_.angle = p.angle;
        Compose(320, 240, "20:15:07\n07.05.2002");
    }
}

TEST(ConvertCaptionTest, ConvertsWithTheCodePageAndKeepsWhatFits) {
    struct Case {
        const char* name;
        UINT codePage;
        std::string caption;
        std::wstring expected;
    };
    std::string emoji;
    for (int i = 0; i < 40; ++i) emoji += "\xF0\x9F\x98\x80";
    std::wstring emojiKept;
    for (int i = 0; i < 31; ++i) emojiKept += L"\xD83D\xDE00";
    const Case cases[] = {
        {"Windows-1252", 1252, "\xC4pfel\n07.05.02", L"\xC4pfel\n07.05.02"},
        {"Windows-1251", 1251, "\xC2\xF2", L"\x0412\x0442"},
        // UTF-8 takes no MB_PRECOMPOSED flag.
        {"UTF-8", CP_UTF8, "\xC3\x84pfel", L"\xC4pfel"},
        {"Empty", 1252, "", L""},
        {"Overlong", 1252, std::string(200, 'a'), std::wstring(127, L'a')},
        // 64 units, then pairs: the pair that would straddle unit 127 is dropped whole.
        {"NoHalfPair", CP_UTF8, std::string(64, 'a') + emoji, std::wstring(64, L'a') + emojiKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t text[kCaptionUnits];
        std::wmemset(text, L'#', kCaptionUnits);
        ConvertCaption(c.caption.c_str(), c.codePage, text);
        EXPECT_EQ(std::wstring(text), c.expected);
    }
}

}  // namespace
