// The anchor's whole pixels and the fractions they are stored as. The product
// of size and fraction is taken in the x87's extended format in every build, so
// these tests see what the 32-bit deliverable computes.
#include "plugin/settings/PixelPosition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Widths and heights of the frames users edit: DV PAL and NTSC, the HD and UHD
// sizes, the anamorphic HDV width, VGA and the CIF family.
constexpr int32_t kFrameExtents[] = {720, 576, 480, 1920, 1080, 1280, 1440, 3840, 2160, 640, 352, 288, 240};

TEST(PixelPositionTest, EveryTypedPixelOfCommonFramesComesBack) {
    for (const int32_t size : kFrameExtents) {
        SCOPED_TRACE(size);
        int wrong = 0;
        int32_t firstWrong = -1;
        for (int32_t pixel = 0; pixel < size; ++pixel) {
            // Stored as the block keeps it: a double in memory.
            volatile double stored = FractionOfPixel(pixel, size);
            if (PixelOfFraction(stored, size) != pixel) {
                if (wrong++ == 0) firstWrong = pixel;
            }
        }
        EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
    }
}

// A click in the preview stores (pixels from the picture's edge) / (the
// picture's extent): the pixel it lies on is the truncated exact quotient.
TEST(PixelPositionTest, ClickedFractionsGiveThePixelTheyLieOn) {
    const struct {
        int32_t picture;  // the preview's client extent
        int32_t frame;
    } cases[] = {{360, 720}, {266, 576}, {266, 480}, {360, 1920}, {266, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " -> " << c.frame);
        for (int32_t clicked = 0; clicked <= c.picture; ++clicked) {
            const double fraction = static_cast<double>(clicked) / c.picture;
            const int32_t exact = static_cast<int32_t>(static_cast<int64_t>(c.frame) * clicked / c.picture);
            ASSERT_EQ(PixelOfFraction(fraction, c.frame), exact < c.frame ? exact : c.frame - 1) << clicked;
        }
    }
}

TEST(PixelPositionTest, OtherFractionsTruncateWithinTheFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double fraction;
        int32_t size;
        int32_t pixel;
    } cases[] = {
        {0.08, 720, 57},              // the default anchor: 57.6
        {0.75, 576, 432},
        {(100 - 1e-3) / 576, 576, 99},  // a thousandth of a pixel short stays short
        {100.5 / 576, 576, 100},
        {1.0, 720, 719},              // the right edge is not a pixel of the frame
        {3.0, 720, 719},
        {1e300, 720, 719},
        {-0.5, 720, 0},
        {-1e300, 720, 0},
        {nan, 720, 0},
        {0.5, 0, 0},                  // no frame
        {0.5, -720, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " of " << c.size);
        EXPECT_EQ(PixelOfFraction(c.fraction, c.size), c.pixel);
    }
}

}  // namespace
