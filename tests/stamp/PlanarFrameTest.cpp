/*
 * Checks the conversion between planar YUV frames and bottom-up BGRA, and above all the way back:
 * MergeChanges compares the picture before and after drawing and touches only the samples under
 * changed pixels. The usual path is to fill planes, call ToBgra, alter a copy and merge it into
 * the same planes. Expected values come from separate BT.601 arithmetic in floating point, or from
 * a fixed-point formula where each bit has to match. Buffers with guards around them show writes
 * outside a frame, which odd frame sides make more likely.
 */
#include "tools/stamp/util/PlanarFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/hostsim/GuardedBlock.h"

namespace {

const char* const kFormats[] = {"yuv420p", "yuv411p", "yuv422p", "yuv444p"};
// Odd on both sides, so that every layout has a partial block at the right and
// (for 4:2:0) at the bottom.
constexpr int32_t kWidth = 13;
constexpr int32_t kHeight = 7;

// The bytes between a block's guards.
std::vector<uint8_t> Contents(const GuardedBlock& block) {
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

// Planes of pseudo-random samples, chroma kept inside its legal range so that
// every pixel has a colour BGRA can hold.
void FillPlanes(const CPlanarFrame& frame, uint8_t* planes) {
    const size_t luma = static_cast<size_t>(kWidth) * kHeight;
    uint32_t seed = 12345;
    // The fixed seed gives the same samples in each run, and unsigned overflow simply wraps. The
    // upper half of the seed is used because the low bits of such a generator repeat after a short
    // period. Luma falls in 16 to 235 and chroma in 96 to 159.
    for (size_t i = 0; i < frame.Bytes(); ++i) {
        seed = seed * 1103515245 + 12345;
        const uint32_t random = seed >> 16;
        planes[i] = static_cast<uint8_t>(i < luma ? 16 + random % 220 : 96 + random % 64);
    }
}

struct Geometry {
    int32_t blockWidth;
    int32_t blockHeight;
    int32_t chromaWidth;
    int32_t chromaHeight;
};

// Chroma sides are rounded up so that a partial block still gets a sample: 13 pixels in blocks of
// 2 need 7 samples, and in blocks of 4 they need 4.
Geometry GeometryOf(const PlanarLayout& layout) {
    return {layout.blockWidth, layout.blockHeight, (kWidth + layout.blockWidth - 1) / layout.blockWidth,
            (kHeight + layout.blockHeight - 1) / layout.blockHeight};
}

// The top row is stored last: pixel (0, 0) of a 13 x 7 frame is at byte (6 * 13 + 0) * 4 = 312. As
// a little-endian number the bytes B, G, R, A read as 0xAARRGGBB.
uint32_t PixelAt(const uint8_t* bgra, int32_t x, int32_t y) {
    uint32_t pixel;
    std::memcpy(&pixel, bgra + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4, 4);
    return pixel;
}

void SetPixel(uint8_t* bgra, int32_t x, int32_t y, uint32_t pixel) {
    std::memcpy(bgra + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4, &pixel, 4);
}

// BT.601, limited range, from the standard's definition.
void Bt601(double r, double g, double b, double* y, double* u, double* v) {
    // The divisors 1.772 and 1.402 are 2 * (1 - 0.114) and 2 * (1 - 0.299), which bring both
    // differences into the same range. White has a luma of 255 and gives Y 235 with U and V at
    // 128, and black gives Y 16.
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    *y = 16.0 + 219.0 * luma / 255.0;
    *u = 128.0 + 224.0 * (b - luma) / (1.772 * 255.0);
    *v = 128.0 + 224.0 * (r - luma) / (1.402 * 255.0);
}

// Luma takes 13 * 7 = 91 bytes. For yuv420p each chroma plane is 7 * 4 = 28, for yuv411p 4 * 7 =
// 28, so both frames have 147 bytes and size alone can't tell them apart.
TEST(PlanarFrameTest, KnowsTheFourLayoutsAndPacksPlanesAsFfmpeg) {
    // Sizes of one 13 x 7 frame as ffmpeg's rawvideo writes it.
    const struct {
        const char* format;
        size_t bytes;
    } cases[] = {{"yuv420p", 147}, {"yuv411p", 147}, {"yuv422p", 189}, {"yuv444p", 273}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const PlanarLayout* layout = PlanarLayoutNamed(c.format);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(CPlanarFrame(*layout, kWidth, kHeight).Bytes(), c.bytes);
    }
    // Near misses that must not pass for a known layout: packed and interleaved formats, deeper
    // samples, and the full-range variant of yuv420p. A prefix match would let yuv420p10le
    // through.
    for (const char* other : {"bgra", "rgb24", "yuv420p10le", "yuyv422", "nv12", "yuvj420p", ""}) {
        EXPECT_EQ(PlanarLayoutNamed(other), nullptr) << other;
    }
}

// Going to BGRA and back would round samples to other values, so pixels that didn't change must
// keep their decoded bytes.
TEST(PlanarFrameTest, UnchangedFrameComesBackByteForByte) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const CPlanarFrame frame(*PlanarLayoutNamed(format), kWidth, kHeight);
        GuardedBlock planes(frame.Bytes());
        FillPlanes(frame, planes.data());
        // The planes are both input and output of the merge, so a copy is kept to compare with.
        const std::vector<uint8_t> decoded = Contents(planes);
        GuardedBlock before(static_cast<size_t>(kWidth) * kHeight * 4);
        frame.ToBgra(planes.data(), before.data());
        const std::vector<uint8_t> after = Contents(before);
        frame.MergeChanges(before.data(), after.data(), planes.data());
        EXPECT_EQ(Contents(planes), decoded);
        // A change of alpha alone is no change of the picture.
        std::vector<uint8_t> alphaOnly = after;
        // Alpha is the fourth byte of each pixel.
        for (size_t i = 3; i < alphaOnly.size(); i += 4) alphaOnly[i] = 0;
        frame.MergeChanges(before.data(), alphaOnly.data(), planes.data());
        EXPECT_EQ(Contents(planes), decoded);
        EXPECT_TRUE(planes.Intact());
        EXPECT_TRUE(before.Intact());
        // ToBgra makes every pixel opaque, which also shows that clearing alpha above was a real
        // difference.
        for (size_t i = 3; i < after.size(); i += 4) ASSERT_EQ(after[i], 0xFF);
    }
}

// One pixel may change at most three bytes: its own luma and one sample in each chroma plane. The
// chroma becomes the mean over the block's pixels inside the frame, not over the block's nominal
// size.
TEST(PlanarFrameTest, OneChangedPixelWritesItsLumaAndItsBlocksChroma) {
    // Inside the frame, and in the last, partial block at the bottom right.
    const int32_t spots[][2] = {{5, 2}, {kWidth - 1, kHeight - 1}, {0, 0}};
    const uint32_t newColour = 0xFF20C040;  // B 0x40, G 0xC0, R 0x20
    for (const char* format : kFormats) {
        for (const auto& spot : spots) {
            const int32_t x = spot[0];
            const int32_t y = spot[1];
            SCOPED_TRACE(std::string(format) + " at " + std::to_string(x) + "," + std::to_string(y));
            const PlanarLayout& layout = *PlanarLayoutNamed(format);
            const CPlanarFrame frame(layout, kWidth, kHeight);
            const Geometry g = GeometryOf(layout);
            GuardedBlock planes(frame.Bytes());
            FillPlanes(frame, planes.data());
            const std::vector<uint8_t> decoded = Contents(planes);
            GuardedBlock before(static_cast<size_t>(kWidth) * kHeight * 4);
            frame.ToBgra(planes.data(), before.data());
            std::vector<uint8_t> after = Contents(before);
            SetPixel(after.data(), x, y, newColour);
            frame.MergeChanges(before.data(), after.data(), planes.data());
            ASSERT_TRUE(planes.Intact());

            const std::vector<uint8_t> merged = Contents(planes);
            const size_t lumaBytes = static_cast<size_t>(kWidth) * kHeight;
            const size_t chromaBytes = static_cast<size_t>(g.chromaWidth) * g.chromaHeight;
            const size_t lumaAt = static_cast<size_t>(y) * kWidth + x;
            // For yuv420p at (5, 2) this is 1 * 7 + 2 = 9, so U is at byte 91 + 9 = 100 and V at
            // 91 + 28 + 9 = 128. The luma is at 2 * 13 + 5 = 31.
            const size_t chromaAt = static_cast<size_t>(y / g.blockHeight) * g.chromaWidth + x / g.blockWidth;
            double wantY, wantU, wantV;
            Bt601(0x20, 0xC0, 0x40, &wantY, &wantU, &wantV);
            // The block's pixels inside the frame: the changed one and the others
            // with the block's own chroma.
            const int32_t blockPixels =
                (std::min(kWidth, (x / g.blockWidth + 1) * g.blockWidth) - x / g.blockWidth * g.blockWidth) *
                (std::min(kHeight, (y / g.blockHeight + 1) * g.blockHeight) - y / g.blockHeight * g.blockHeight);
            // The old chroma stands in for the pixels that didn't change. The block has 4 pixels
            // for yuv420p at (5, 2), but only 1 at (12, 6), where both sides cut it off.
            const double oldU = decoded[lumaBytes + chromaAt];
            const double oldV = decoded[lumaBytes + chromaBytes + chromaAt];
            // With 4 pixels and an old U of 120, the new colour's U of about 95.5 gives (95.5 + 3
            // * 120) / 4, or about 113.9.
            wantU = (wantU + oldU * (blockPixels - 1)) / blockPixels;
            wantV = (wantV + oldV * (blockPixels - 1)) / blockPixels;
            for (size_t i = 0; i < merged.size(); ++i) {
                if (i == lumaAt) {
                    EXPECT_NEAR(merged[i], wantY, 1.0) << "luma";
                } else if (i == lumaBytes + chromaAt) {
                    EXPECT_NEAR(merged[i], wantU, 1.0) << "U";
                } else if (i == lumaBytes + chromaBytes + chromaAt) {
                    EXPECT_NEAR(merged[i], wantV, 1.0) << "V";
                } else {
                    // No tolerance here: bytes outside the three have to stay exactly as they
                    // were.
                    ASSERT_EQ(merged[i], decoded[i]) << "byte " << i;
                }
            }
        }
    }
}

TEST(PlanarFrameTest, KnownColoursConvertAsBt601) {
    const struct {
        const char* name;
        uint8_t r, g, b;
    } colours[] = {
        {"black", 0, 0, 0},        {"white", 255, 255, 255}, {"grey", 128, 128, 128}, {"red", 255, 0, 0},
        {"green", 0, 255, 0},      {"blue", 0, 0, 255},      {"yellow", 255, 255, 0}, {"skin", 224, 172, 140},
    };
    // In yuv444p each pixel has its own chroma, so no averaging blurs the comparison with the
    // formula.
    const PlanarLayout& layout = *PlanarLayoutNamed("yuv444p");
    const CPlanarFrame frame(layout, kWidth, kHeight);
    const size_t lumaBytes = static_cast<size_t>(kWidth) * kHeight;
    for (const auto& c : colours) {
        SCOPED_TRACE(c.name);
        double y, u, v;
        Bt601(c.r, c.g, c.b, &y, &u, &v);
        // BGRA to YUV: the whole frame painted in the colour.
        std::vector<uint8_t> planes(frame.Bytes(), 0);
        // Planes of zeros turn into a dark green that is none of the listed colours, so painting
        // changes every pixel and the merge has to write every sample.
        std::vector<uint8_t> before(lumaBytes * 4);
        frame.ToBgra(planes.data(), before.data());
        const uint32_t pixel = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        std::vector<uint8_t> after(before.size());
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t column = 0; column < kWidth; ++column) SetPixel(after.data(), column, row, pixel);
        }
        frame.MergeChanges(before.data(), after.data(), planes.data());
        EXPECT_NEAR(planes[0], y, 1.0);
        EXPECT_NEAR(planes[lumaBytes], u, 1.0);
        EXPECT_NEAR(planes[2 * lumaBytes], v, 1.0);
        // YUV to BGRA: the standard's values back to the colour.
        std::vector<uint8_t> exact(frame.Bytes());
        // The values are rounded to bytes first, as a real frame holds them, hence the tolerance
        // of 1 on the way back.
        for (size_t i = 0; i < lumaBytes; ++i) {
            exact[i] = static_cast<uint8_t>(std::lround(y));
            exact[lumaBytes + i] = static_cast<uint8_t>(std::lround(u));
            exact[2 * lumaBytes + i] = static_cast<uint8_t>(std::lround(v));
        }
        frame.ToBgra(exact.data(), before.data());
        const uint32_t back = PixelAt(before.data(), kWidth - 1, kHeight - 1);
        EXPECT_NEAR(static_cast<int>(back >> 16 & 0xFF), c.r, 1);
        EXPECT_NEAR(static_cast<int>(back >> 8 & 0xFF), c.g, 1);
        EXPECT_NEAR(static_cast<int>(back & 0xFF), c.b, 1);
        EXPECT_EQ(back >> 24, 0xFFu);
    }
}

TEST(PlanarFrameTest, WideLinesConvertPixelForPixelAsTheFormula) {
    // Lines long enough for the sixteen-pixel steps, then one eight-pixel step
    // and an odd tail, every luma value and chroma up to the ends of the byte
    // range, where the clamps bite.
    constexpr int32_t kWideWidth = 16 * 16 + 8 + 5;
    constexpr int32_t kRows = 4;
    const uint8_t chromaValues[] = {0, 1, 16, 64, 127, 128, 129, 200, 240, 254, 255};
    // Values have 16 fraction bits. The clamp comes after the shift and in signed arithmetic,
    // because strong chroma takes a channel below 0 or above 255.
    auto clamp8 = [](int64_t value) {
        return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(value >> 16, 0), 255));
    };
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const PlanarLayout& layout = *PlanarLayoutNamed(format);
        const CPlanarFrame frame(layout, kWideWidth, kRows);
        const int32_t chromaWidth = (kWideWidth + layout.blockWidth - 1) / layout.blockWidth;
        const int32_t chromaRows = (kRows + layout.blockHeight - 1) / layout.blockHeight;
        const size_t lumaBytes = static_cast<size_t>(kWideWidth) * kRows;
        const size_t chromaBytes = static_cast<size_t>(chromaWidth) * chromaRows;
        std::vector<uint8_t> planes(frame.Bytes());
        // 7 and 256 have no common factor, so 256 neighbouring samples take every byte value once,
        // and each line of 269 has them all.
        for (size_t i = 0; i < lumaBytes; ++i) planes[i] = static_cast<uint8_t>(i * 7);
        // U moves on with every sample and V once in 11, so the first 121 samples hold all 11 * 11
        // pairs. Each layout here has more chroma samples than that.
        for (size_t i = 0; i < chromaBytes; ++i) {
            planes[lumaBytes + i] = chromaValues[i % std::size(chromaValues)];
            planes[lumaBytes + chromaBytes + i] = chromaValues[(i / std::size(chromaValues)) % std::size(chromaValues)];
        }
        std::vector<uint8_t> bgra(lumaBytes * 4);
        frame.ToBgra(planes.data(), bgra.data());
        for (int32_t y = 0; y < kRows; ++y) {
            for (int32_t x = 0; x < kWideWidth; ++x) {
                const size_t chroma = static_cast<size_t>(y / layout.blockHeight) * chromaWidth + x / layout.blockWidth;
                // 76309 / 65536 is about 255 / 219, which spreads luma 16 to 235 over 0 to 255.
                // Adding 32768 is half a unit, so the later shift rounds: luma 16 gives 0 and 235
                // gives 255 when chroma is 128.
                const int64_t scaled = int64_t{76309} * (planes[static_cast<size_t>(y) * kWideWidth + x] - 16) + 32768;
                const int64_t u = planes[lumaBytes + chroma] - 128;
                const int64_t v = planes[lumaBytes + chromaBytes + chroma] - 128;
                const uint32_t want = 0xFF000000u | clamp8(scaled + 104597 * v) << 16 |
                                      clamp8(scaled - 25675 * u - 53279 * v) << 8 | clamp8(scaled + 132201 * u);
                // The buffer is bottom-up.
                uint32_t got;
                std::memcpy(&got, bgra.data() + (static_cast<size_t>(kRows - 1 - y) * kWideWidth + x) * 4, 4);
                // Equality is exact, so a faster step that rounds differently from the formula
                // fails even by one.
                ASSERT_EQ(got, want) << "pixel " << x << "," << y;
            }
        }
    }
}

// Chroma is repeated over its block and not blended with its neighbours, so each pixel must equal
// the one at its block's top left.
TEST(PlanarFrameTest, EachChromaSampleCoversItsBlock) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const PlanarLayout& layout = *PlanarLayoutNamed(format);
        const CPlanarFrame frame(layout, kWidth, kHeight);
        const Geometry g = GeometryOf(layout);
        GuardedBlock planes(frame.Bytes());
        FillPlanes(frame, planes.data());
        const size_t lumaBytes = static_cast<size_t>(kWidth) * kHeight;
        // Grey luma everywhere: a pixel's colour then depends on its chroma alone.
        std::memset(planes.data(), 126, lumaBytes);
        GuardedBlock bgra(lumaBytes * 4);
        frame.ToBgra(planes.data(), bgra.data());
        ASSERT_TRUE(bgra.Intact());
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                // Integer division finds the block's first column: with blocks of 4, x = 7 gives 4
                // and x = 12 gives 12, the start of the partial block.
                const int32_t first = x / g.blockWidth * g.blockWidth;
                const int32_t top = y / g.blockHeight * g.blockHeight;
                ASSERT_EQ(PixelAt(bgra.data(), x, y), PixelAt(bgra.data(), first, top)) << x << "," << y;
            }
        }
        // Neighbouring blocks differ (the samples are random), so the spread is
        // no wider than a block.
        EXPECT_NE(PixelAt(bgra.data(), 0, 0), PixelAt(bgra.data(), g.blockWidth, 0));
    }
}

}  // namespace
