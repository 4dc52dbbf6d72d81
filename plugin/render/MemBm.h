// A memory device context with one bitmap selected into it: the drawing surface
// of every rendered frame and of the settings preview.
#pragma once

#include <windows.h>

#include <cstdint>

// A bitmap header with room for the largest colour table, so that GDI never reads
// or writes past it whatever bit count the host reports. Zeroed, every colour of
// the table is black.
struct DibHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

class CMemBm {
public:
    CMemBm() = default;
    virtual ~CMemBm();
    CMemBm(const CMemBm&) = delete;
    CMemBm& operator=(const CMemBm&) = delete;

    // Returns the created flag; an object already created stays as it is. A null
    // referenceDc means the screen; null bits leave the contents undefined.
    bool Create(HDC referenceDc, int32_t width, int32_t height, int32_t planes, int32_t bitCount,
                const void* bits);
    // Restores the DC's old selection and releases DC and bitmap; safe to repeat.
    void Free();
    void Blit(HDC destination, int32_t x, int32_t y, DWORD rop) const;
    // Blits when the rectangle has the bitmap's size; otherwise stretches with the
    // given stretch mode and puts the destination's previous mode back.
    void StretchDraw(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop,
                     int32_t stretchMode) const;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool created() const { return created_; }

private:
    HGDIOBJ oldObject_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t planes_ = 0;
    int32_t bitCount_ = 0;
    bool created_ = false;
};
