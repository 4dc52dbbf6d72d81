/*
 * Stores an image as one top-down array of pixels and measures it by scanning. The bounds
 * functions all end in the BoundsWhere overload that takes a rectangle, which clips it to the
 * image and grows a box around the matches.
 */
#include "tests/support/PixelImage.h"

#include <algorithm>
#include <cstring>

PixelImage::PixelImage(int32_t width, int32_t height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

PixelImage PixelImage::FromBottomUp(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes) {
    PixelImage image(width, height, 0);
    for (int32_t line = 0; line < height; ++line) {
        const uint8_t* row = pixels + static_cast<size_t>(height - 1 - line) * rowBytes;
        std::memcpy(&image.At(0, line), row, static_cast<size_t>(width) * 4);
    }
    return image;
}

PixelBox PixelImage::BoundsWhere(const std::function<bool(uint32_t)>& matches) const {
    return BoundsWhere(PixelBox{0, 0, width_ - 1, height_ - 1}, matches);
}

PixelBox PixelImage::BoundsWhere(const PixelBox& within, const std::function<bool(uint32_t)>& matches) const {
    // Starts inside out, so the first match sets all four edges.
    PixelBox box{width_, height_, -1, -1};
    for (int32_t y = std::max(within.top, 0); y <= std::min(within.bottom, height_ - 1); ++y) {
        for (int32_t x = std::max(within.left, 0); x <= std::min(within.right, width_ - 1); ++x) {
            if (!matches(At(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    // Without a match the inside-out start values are replaced by the standard empty box.
    return box.Empty() ? PixelBox{} : box;
}

PixelBox PixelImage::InkBounds() const {
    // Alpha is masked off, so a difference in alpha alone is not ink. The image needs at least one
    // pixel.
    const uint32_t background = At(0, 0) & 0x00FFFFFF;
    return BoundsWhere([background](uint32_t pixel) { return (pixel & 0x00FFFFFF) != background; });
}

uint8_t PixelImage::MaxChannel(uint8_t (*channel)(uint32_t)) const {
    uint8_t strongest = 0;
    for (uint32_t pixel : pixels_) strongest = std::max(strongest, channel(pixel));
    return strongest;
}
