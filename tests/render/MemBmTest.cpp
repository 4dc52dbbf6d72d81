/*
 * Checks an off-screen GDI bitmap through its whole life: creation, a repeated Create, release,
 * reuse, and copying onto another device context. The drawing tests create a target surface, paint
 * it a known background, draw into its DC, and then read its pixels back through GetDIBits. Copies
 * are judged by the bounding box of each colour in the image read back, so a shifted, mirrored or
 * cropped copy shows up as a wrong edge.
 */
#include "plugin/render/MemBm.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/PixelImage.h"

namespace {

// Pixels hold 0x00RRGGBB, the reverse of COLORREF's order, so RGB(255, 0, 0) would come out blue
// here.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

// Top line first, as CreateBitmap takes its initial bits.
std::vector<uint32_t> HalfRedHalfBlue(int32_t width, int32_t height) {
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) bits[y * width + x] = x < width / 2 ? kRed : kBlue;
    }
    return bits;
}

PixelImage ReadBack(const CMemBm& surface) {
    PixelImage image(surface.width(), surface.height(), 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = surface.width();
    // A negative height asks for rows from the top down; with a positive one At(0, 0) would
    // receive the bottom line.
    info.bmiHeader.biHeight = -surface.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(surface.dc(), surface.bitmap(), 0, surface.height(), &image.At(0, 0), &info, DIB_RGB_COLORS);
    return image;
}

TEST(MemBmTest, CreateKeepsTheFirstSurfaceUntilFree) {
    CMemBm surface;
    EXPECT_FALSE(surface.created());
    EXPECT_EQ(surface.dc(), nullptr);

    ASSERT_TRUE(surface.Create(nullptr, 8, 6, 1, 32, nullptr));
    EXPECT_NE(surface.dc(), nullptr);
    EXPECT_NE(surface.bitmap(), nullptr);
    // The bitmap must be selected into the DC, or drawing would miss it.
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BITMAP), surface.bitmap());
    // A second Create changes nothing.
    const HBITMAP first = surface.bitmap();
    EXPECT_TRUE(surface.Create(nullptr, 20, 20, 1, 32, nullptr));
    EXPECT_EQ(surface.bitmap(), first);
    EXPECT_EQ(surface.width(), 8);
    EXPECT_EQ(surface.height(), 6);

    surface.Free();
    EXPECT_FALSE(surface.created());
    EXPECT_EQ(surface.dc(), nullptr);
    EXPECT_EQ(surface.bitmap(), nullptr);
    EXPECT_EQ(surface.width(), 0);
    // Freeing twice must do no harm, and a freed object can then take a new size.
    surface.Free();
    ASSERT_TRUE(surface.Create(nullptr, 20, 10, 1, 32, nullptr));
    EXPECT_EQ(surface.width(), 20);
}

// A failed Create keeps its DC for Free; another Create on the same object must
// give it back first. Were it kept, the process's GDI handles would run out
// long before this many attempts.
TEST(MemBmTest, RetriesAfterAFailureLeakNoDeviceContext) {
    CMemBm surface;
    for (int attempt = 0; attempt < 70000; ++attempt) {
        ASSERT_FALSE(surface.Create(nullptr, 100000, 100000, 1, 32, nullptr)) << attempt;  // 40 GB
    }
    // The same object must still work, and then a new one, which needs GDI handles of its own.
    EXPECT_TRUE(surface.Create(nullptr, 8, 8, 1, 32, nullptr));
    CMemBm other;
    EXPECT_TRUE(other.Create(nullptr, 8, 8, 1, 32, nullptr));
}

TEST(MemBmTest, BlitAndStretchDrawCopyTheWholeBitmap) {
    const std::vector<uint32_t> bits = HalfRedHalfBlue(4, 4);
    CMemBm source;
    ASSERT_TRUE(source.Create(nullptr, 4, 4, 1, 32, bits.data()));

    struct Case {
        const char* name;
        int32_t x, y, w, h;
        // Both ends are inclusive: doubling a 4-pixel row puts red source columns 0-1 on 0-3 and
        // blue 2-3 on 4-7.
        uint32_t redLeft, redRight, blueLeft, blueRight;  // expected columns of each colour
    };
    const Case cases[] = {
        {"Blit", 2, 3, -1, -1, 2, 3, 4, 5},
        {"SameSizeStretch", 2, 3, 4, 4, 2, 3, 4, 5},
        {"DoubleSize", 0, 0, 8, 8, 0, 3, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemBm target;
        ASSERT_TRUE(target.Create(nullptr, 16, 16, 1, 32, nullptr));
        PatBlt(target.dc(), 0, 0, 16, 16, BLACKNESS);
        // HALFTONE differs from the COLORONCOLOR passed below, so the later check fails if
        // StretchDraw leaves its own mode set.
        SetStretchBltMode(target.dc(), HALFTONE);
        if (c.w < 0) {
            source.Blit(target.dc(), c.x, c.y, SRCCOPY);
        } else {
            source.StretchDraw(target.dc(), c.x, c.y, c.w, c.h, SRCCOPY, COLORONCOLOR);
        }
        EXPECT_EQ(GetStretchBltMode(target.dc()), HALFTONE);

        const PixelImage image = ReadBack(target);
        const int32_t height = c.w < 0 ? 4 : c.h;
        const PixelBox red = image.BoundsWhere([](uint32_t p) { return (p & 0xFFFFFF) == kRed; });
        const PixelBox blue = image.BoundsWhere([](uint32_t p) { return (p & 0xFFFFFF) == kBlue; });
        EXPECT_EQ(red.left, static_cast<int32_t>(c.redLeft));
        EXPECT_EQ(red.right, static_cast<int32_t>(c.redRight));
        EXPECT_EQ(blue.left, static_cast<int32_t>(c.blueLeft));
        EXPECT_EQ(blue.right, static_cast<int32_t>(c.blueRight));
        EXPECT_EQ(red.top, c.y);
        EXPECT_EQ(red.Height(), height);
        EXPECT_EQ(blue.Height(), height);
    }
}

TEST(MemBmTest, DrawingFromAnUncreatedBitmapDoesNothing) {
    CMemBm empty;
    CMemBm target;
    ASSERT_TRUE(target.Create(nullptr, 8, 8, 1, 32, nullptr));
    PatBlt(target.dc(), 0, 0, 8, 8, WHITENESS);
    // BLACKNESS needs no source pixels, so a call that reached GDI could blacken the white target
    // even without a source bitmap.
    empty.Blit(target.dc(), 0, 0, BLACKNESS);
    empty.StretchDraw(target.dc(), 0, 0, 4, 4, BLACKNESS, COLORONCOLOR);
    EXPECT_TRUE(ReadBack(target).InkBounds().Empty());
    EXPECT_EQ(ReadBack(target).At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
