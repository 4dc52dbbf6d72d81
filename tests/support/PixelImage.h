// 32-bit pixels (0xAARRGGBB words) held top line first, with the measurements that
// rendering tests make: where the ink is and how strong a channel gets.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Inclusive pixel rectangle; empty when nothing matched.
struct PixelBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    bool Empty() const { return right < left || bottom < top; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

inline uint8_t RedOf(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
inline uint8_t GreenOf(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
inline uint8_t BlueOf(uint32_t pixel) { return static_cast<uint8_t>(pixel); }

class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int32_t width, int32_t height, uint32_t fill);
    // From a buffer whose memory row 0 is the lowest line, as frame buffers and
    // bottom-up bitmaps hold them.
    static PixelImage FromBottomUp(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t At(int32_t x, int32_t y) const { return pixels_[Index(x, y)]; }
    uint32_t& At(int32_t x, int32_t y) { return pixels_[Index(x, y)]; }
    const uint32_t* Row(int32_t y) const { return &pixels_[Index(0, y)]; }

    PixelBox BoundsWhere(const std::function<bool(uint32_t)>& matches) const;
    PixelBox BoundsWhere(const PixelBox& within, const std::function<bool(uint32_t)>& matches) const;
    // Pixels that differ from the colour in the top-left corner.
    PixelBox InkBounds() const;
    uint8_t MaxChannel(uint8_t (*channel)(uint32_t)) const;

private:
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width_ + x; }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};
