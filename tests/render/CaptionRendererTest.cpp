#include "plugin/render/CaptionRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <cwchar>

#include "plugin/render/GdiplusObjects.h"
#include "plugin/render/MemBm.h"
#include "plugin/shared/FilterSettings.h"
#include "tests/support/GdiplusEnvironment.h"
#include "tests/support/PixelImage.h"

using namespace Gdiplus::DllExports;

namespace {

const auto* const gdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

constexpr int32_t kCanvasWidth = 480;
constexpr int32_t kCanvasHeight = 360;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A caption look with everything optional switched off: white text, opaque.
FilterSettings PlainSettings() {
    FilterSettings settings = {};
    settings.color = RGB(255, 255, 255);
    return settings;
}

// A 32-bit memory bitmap on black, drawn on through DrawCaption and read back.
class Canvas {
public:
    Canvas() {
        surface_.Create(nullptr, kCanvasWidth, kCanvasHeight, 1, 32, nullptr);
        const std::vector<uint32_t> black(static_cast<size_t>(kCanvasWidth) * kCanvasHeight, 0);
        BITMAPINFO info = Header();
        SetDIBits(surface_.dc(), surface_.bitmap(), 0, kCanvasHeight, black.data(), &info, DIB_RGB_COLORS);
    }

    // emHeight: the font's character height in pixels (a negative LOGFONT height).
    PixelImage Draw(const FilterSettings& settings, const wchar_t* text, float anchorX, float anchorY,
                    int32_t emHeight = 40) {
        LOGFONTA logFont = {};
        logFont.lfHeight = -emHeight;
        logFont.lfWeight = FW_NORMAL;
        logFont.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(logFont.lfFaceName, "Arial");
        {
            ScopedGpGraphics graphics;
            EXPECT_EQ(GdipCreateFromHDC(surface_.dc(), graphics.Receive()), Gdiplus::Ok);
            ScopedGpFont font;
            EXPECT_EQ(GdipCreateFontFromLogfontA(surface_.dc(), &logFont, font.Receive()), Gdiplus::Ok);
            CaptionDrawArgs args = {};
            args.settings = &settings;
            args.graphics = graphics.get();
            args.font = font.get();
            args.anchor = Gdiplus::PointF(anchorX, anchorY);
            args.text = text;
            DrawCaption(args);
        }
        PixelImage image(kCanvasWidth, kCanvasHeight, 0);
        BITMAPINFO info = Header();
        info.bmiHeader.biHeight = -kCanvasHeight;  // top line first
        GetDIBits(surface_.dc(), surface_.bitmap(), 0, kCanvasHeight, &image.At(0, 0), &info, DIB_RGB_COLORS);
        return image;
    }

private:
    static BITMAPINFO Header() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kCanvasWidth;
        info.bmiHeader.biHeight = kCanvasHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        return info;
    }

    CMemBm surface_;
};

PixelImage DrawOnce(const FilterSettings& settings, const wchar_t* text, float anchorX, float anchorY,
                    int32_t emHeight = 40) {
    Canvas canvas;
    return canvas.Draw(settings, text, anchorX, anchorY, emHeight);
}

// The ink of each line, found as bands of rows with ink between empty rows.
std::vector<PixelBox> LineBoxes(const PixelImage& image) {
    std::vector<PixelBox> lines;
    bool inBand = false;
    for (int32_t y = 0; y < image.Height(); ++y) {
        bool rowHasInk = false;
        for (int32_t x = 0; x < image.Width() && !rowHasInk; ++x) rowHasInk = (image.At(x, y) & 0xFFFFFF) != 0;
        if (rowHasInk && !inBand) lines.push_back(PixelBox{0, y, image.Width() - 1, y});
        if (rowHasInk) lines.back().bottom = y;
        inBand = rowHasInk;
    }
    for (PixelBox& line : lines) line = image.BoundsWhere(line, [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
    return lines;
}

// Names each case of a table after its name member.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

struct AlignCase {
    int32_t align;
    const char* name;
};

class CaptionAlignTest : public testing::TestWithParam<AlignCase> {};

// Both lines must appear, one line spacing apart, each aligned on its own
// against the anchor's x: the left edges, centres or right edges agree.
TEST_P(CaptionAlignTest, EachLineOfATwoLineCaptionIsAlignedOnItsOwn) {
    FilterSettings settings = PlainSettings();
    settings.align = GetParam().align;
    const float anchorX = 240.0f;
    const float anchorY = 100.0f;
    const PixelImage image = DrawOnce(settings, L"HHHHHH\nHH", anchorX, anchorY);

    const std::vector<PixelBox> lines = LineBoxes(image);
    ASSERT_EQ(lines.size(), 2u);
    const PixelBox& wide = lines[0];
    const PixelBox& narrow = lines[1];
    EXPECT_GT(wide.Width(), 2 * narrow.Width());
    // Arial's line spacing is 2355/2048 of its em height (40 pixels).
    EXPECT_NEAR(narrow.top - wide.top, 40.0 * 2355 / 2048, 1.0);
    EXPECT_GE(wide.top, anchorY);
    EXPECT_LT(wide.top, anchorY + 40 * 0.4);

    switch (GetParam().align) {
        case 0:
            EXPECT_NEAR(narrow.left, wide.left, 1);
            EXPECT_GE(wide.left, anchorX);
            EXPECT_LT(wide.left, anchorX + 40 * 0.4);
            break;
        case 1:
            EXPECT_NEAR((narrow.left + narrow.right) / 2.0, (wide.left + wide.right) / 2.0, 1.0);
            EXPECT_NEAR((wide.left + wide.right) / 2.0, anchorX, 1.5);
            break;
        case 2:
            EXPECT_NEAR(narrow.right, wide.right, 1);
            EXPECT_LE(wide.right, anchorX);
            EXPECT_GT(wide.right, anchorX - 40 * 0.4);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, CaptionAlignTest,
                         testing::Values(AlignCase{0, "Left"}, AlignCase{1, "Center"}, AlignCase{2, "Right"}),
                         kCaseName);

// A title from another version may break its lines with CR LF or CR: each must give
// exactly the picture of the same lines broken with LF, one line spacing apart.
TEST(CaptionRendererTest, EveryKindOfLineBreakLaysOutTheSameLines) {
    FilterSettings settings = PlainSettings();
    settings.drawoutline = 1;
    const PixelImage byLf = DrawOnce(settings, L"HHHHHH\nHH\n\nH", 40.0f, 40.0f);
    ASSERT_EQ(LineBoxes(byLf).size(), 3u);
    for (const wchar_t* text : {L"HHHHHH\r\nHH\r\n\r\nH", L"HHHHHH\rHH\r\rH", L"HHHHHH\r\nHH\n\rH"}) {
        SCOPED_TRACE(testing::Message() << std::wcslen(text) << " units");
        const PixelImage image = DrawOnce(settings, text, 40.0f, 40.0f);
        EXPECT_TRUE(std::equal(byLf.Row(0), byLf.Row(0) + kCanvasWidth * kCanvasHeight, image.Row(0)));
    }
}

// A frame without a recording date gets an empty caption: with every element
// switched on, not a single pixel may change (no box at the corner either).
TEST(CaptionRendererTest, CaptionWithoutGlyphsDrawsNothing) {
    FilterSettings settings = PlainSettings();
    settings.bkground = 1;
    settings.colorbkground = kRed;
    settings.drawoutline = 1;
    settings.outlinecolor = kGreen;
    settings.drawshadow = 1;
    settings.colorshadow = kBlue;
    settings.angle = 30;
    for (const wchar_t* text : {L"", L"   ", L"\r\n\n"}) {
        SCOPED_TRACE(testing::Message() << std::wcslen(text) << " units");
        EXPECT_TRUE(DrawOnce(settings, text, 100.0f, 100.0f).InkBounds().Empty());
    }
    EXPECT_FALSE(DrawOnce(settings, L".", 100.0f, 100.0f).InkBounds().Empty());
}

// The turned ink must sit where the unturned ink's corners land when turned
// clockwise on screen about the anchor.
TEST(CaptionRendererTest, AngleTurnsTheCaptionClockwiseAboutTheAnchor) {
    const float anchorX = 240.0f;
    const float anchorY = 180.0f;
    const PixelBox upright = DrawOnce(PlainSettings(), L"HHHH", anchorX, anchorY).InkBounds();
    ASSERT_FALSE(upright.Empty());
    ASSERT_GT(upright.Width(), upright.Height());

    for (int32_t angle : {90, -90, 180}) {
        SCOPED_TRACE(angle);
        FilterSettings settings = PlainSettings();
        settings.angle = angle;
        const PixelBox turned = DrawOnce(settings, L"HHHH", anchorX, anchorY).InkBounds();

        const double radians = angle * 3.14159265358979 / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (double x : {upright.left + 0.0, upright.right + 1.0}) {
            for (double y : {upright.top + 0.0, upright.bottom + 1.0}) {
                // y grows downward, so this turn is clockwise on screen.
                const double tx = anchorX + (x - anchorX) * c - (y - anchorY) * s;
                const double ty = anchorY + (x - anchorX) * s + (y - anchorY) * c;
                left = std::min(left, tx);
                right = std::max(right, tx);
                top = std::min(top, ty);
                bottom = std::max(bottom, ty);
            }
        }
        EXPECT_NEAR(turned.left, left, 2.0);
        EXPECT_NEAR(turned.right + 1, right, 2.0);
        EXPECT_NEAR(turned.top, top, 2.0);
        EXPECT_NEAR(turned.bottom + 1, bottom, 2.0);
    }
}

struct BoxCase {
    const char* name;
    int32_t emHeight;
    int32_t drawoutline;
    int32_t drawshadow;
    int32_t growLeftTop;      // pixels beyond the plain box above and to the left
    int32_t growRightBottom;  // pixels beyond it to the right and below
    int32_t angle;
};

class BackgroundBoxTest : public testing::TestWithParam<BoxCase> {};

// The box is the path's integer bounds; the outline adds a pixel on every side and
// the shadow (truncated offset + 1) to the right and bottom. The plain box is the
// reference; it must closely enclose the ink drawn without a box.
TEST_P(BackgroundBoxTest, BoxFollowsThePathBoundsAndGrowsForOutlineAndShadow) {
    const BoxCase& param = GetParam();
    const float anchorX = 200.0f;
    const float anchorY = 120.0f;
    const auto isBox = [](uint32_t pixel) { return BlueOf(pixel) != 0; };

    FilterSettings plainSettings = PlainSettings();
    plainSettings.angle = param.angle;
    const PixelBox ink = DrawOnce(plainSettings, L"Hg", anchorX, anchorY, param.emHeight).InkBounds();
    plainSettings.bkground = 1;
    plainSettings.colorbkground = kBlue;
    const PixelBox plain =
        DrawOnce(plainSettings, L"Hg", anchorX, anchorY, param.emHeight).BoundsWhere(isBox);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(plain.left, ink.left);
    EXPECT_LE(plain.top, ink.top);
    EXPECT_GE(plain.right, ink.right);
    EXPECT_GE(plain.bottom, ink.bottom);
    EXPECT_LE(ink.left - plain.left, 1);
    EXPECT_LE(ink.top - plain.top, 1);
    EXPECT_LE(plain.right - ink.right, 1);
    EXPECT_LE(plain.bottom - ink.bottom, 1);

    FilterSettings settings = plainSettings;
    settings.drawoutline = param.drawoutline;
    settings.drawshadow = param.drawshadow;
    settings.outlinecolor = kRed;
    settings.colorshadow = kRed;
    const PixelBox grown = DrawOnce(settings, L"Hg", anchorX, anchorY, param.emHeight).BoundsWhere(isBox);
    EXPECT_EQ(grown.left, plain.left - param.growLeftTop);
    EXPECT_EQ(grown.top, plain.top - param.growLeftTop);
    EXPECT_EQ(grown.right, plain.right + param.growRightBottom);
    EXPECT_EQ(grown.bottom, plain.bottom + param.growRightBottom);
}

// Shadow offsets near 3.5, near 4.5, and at the 5.0 cap. The em size a LOGFONT
// height yields differs by a pixel between GDI+ implementations, so the heights
// keep clear of whole offsets.
INSTANTIATE_TEST_SUITE_P(Growth, BackgroundBoxTest,
                         testing::Values(BoxCase{"Plain", 40, 0, 0, 0, 0, 0},
                                         BoxCase{"Outline", 40, 1, 0, 1, 1, 0},
                                         BoxCase{"ShadowOffset3", 35, 0, 1, 0, 4, 0},
                                         BoxCase{"ShadowOffset4", 45, 0, 1, 0, 5, 0},
                                         BoxCase{"ShadowOffsetCapped", 80, 0, 1, 0, 6, 0},
                                         BoxCase{"OutlineAndShadow", 45, 1, 1, 1, 6, 0},
                                         BoxCase{"PlainTurned90", 40, 0, 0, 0, 0, 90},
                                         BoxCase{"OutlineAndShadowTurned90", 45, 1, 1, 1, 6, 90}),
                         kCaseName);

struct TranspCase {
    const char* name;
    uint32_t transp;
    uint8_t alpha;
    uint8_t shadowAlpha;
};

class TransparencyTest : public testing::TestWithParam<TranspCase> {};

// Red text over a blue box with a green shadow, on black: each channel's strongest
// value is that element's alpha (full-coverage pixels exist for text, box and
// shadow), and the red ends up in the red channel.
TEST_P(TransparencyTest, EveryElementCarriesTheAlphaAndTheShadowHalfOfIt) {
    FilterSettings settings = PlainSettings();
    settings.transp = GetParam().transp;
    settings.color = kRed;
    settings.bkground = 1;
    settings.colorbkground = kBlue;
    settings.drawshadow = 1;
    settings.colorshadow = kGreen;
    const PixelImage image = DrawOnce(settings, L"HI", 100.0f, 100.0f, 80);

    EXPECT_NEAR(image.MaxChannel(RedOf), GetParam().alpha, 1);
    EXPECT_NEAR(image.MaxChannel(BlueOf), GetParam().alpha, 1);
    EXPECT_NEAR(image.MaxChannel(GreenOf), GetParam().shadowAlpha, 1);
    if (GetParam().transp == 100) {
        EXPECT_TRUE(image.InkBounds().Empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Percentages, TransparencyTest,
                         testing::Values(TranspCase{"Opaque", 0, 255, 127}, TranspCase{"Half", 50, 127, 63},
                                         TranspCase{"Invisible", 100, 0, 0}),
                         kCaseName);

// The shadow is clipped to the outside of the glyphs: every pixel the glyphs
// cover fully keeps the text colour, while the shadow shows right of and below.
TEST(CaptionRendererTest, ShadowStaysOutsideTheGlyphs) {
    FilterSettings settings = PlainSettings();
    settings.color = kRed;
    settings.colorshadow = kGreen;
    const PixelImage bare = DrawOnce(settings, L"HI", 100.0f, 100.0f, 80);
    settings.drawshadow = 1;
    const PixelImage shadowed = DrawOnce(settings, L"HI", 100.0f, 100.0f, 80);

    int32_t glyphPixels = 0;
    for (int32_t y = 0; y < bare.Height(); ++y) {
        for (int32_t x = 0; x < bare.Width(); ++x) {
            if ((bare.At(x, y) & 0xFFFFFF) != 0xFF0000) continue;
            ++glyphPixels;
            ASSERT_EQ(shadowed.At(x, y) & 0xFFFFFF, 0xFF0000u) << x << ", " << y;
        }
    }
    EXPECT_GT(glyphPixels, 500);
    const PixelBox glyphs = bare.InkBounds();
    const PixelBox shadow = shadowed.BoundsWhere([](uint32_t p) { return GreenOf(p) != 0; });
    ASSERT_FALSE(shadow.Empty());
    EXPECT_NEAR(shadow.right - glyphs.right, 5, 1);
    EXPECT_NEAR(shadow.bottom - glyphs.bottom, 5, 1);
}

// The outline pen draws in its own colour around the glyphs, and only when asked.
TEST(CaptionRendererTest, OutlineIsDrawnOnlyWhenAsked) {
    for (int32_t drawoutline : {0, 1}) {
        SCOPED_TRACE(drawoutline);
        FilterSettings settings = PlainSettings();
        settings.color = kRed;
        settings.drawoutline = drawoutline;
        settings.outlinecolor = kBlue;
        const PixelImage image = DrawOnce(settings, L"HI", 100.0f, 100.0f, 60);
        EXPECT_EQ(image.BoundsWhere([](uint32_t p) { return BlueOf(p) != 0; }).Empty(), drawoutline == 0);
    }
}

}  // namespace
