/*
 * Pairs a memory DC with one bitmap so that callers can draw off screen and copy the result to
 * another DC. Create makes both and selects the bitmap; Blit and StretchDraw then read from it,
 * and do nothing until creation has succeeded. Free, also run by the destructor, puts the object
 * back in its empty state, so Create can then be called with another size.
 */
#include "plugin/render/MemBm.h"

CMemBm::~CMemBm() { Free(); }

bool CMemBm::Create(HDC referenceDc, int32_t width, int32_t height, int32_t planes, int32_t bitCount,
                    const void* bits) {
    if (created_) return true;
    // A failed attempt may have kept its DC: give it back before making another.
    Free();
    dc_ = CreateCompatibleDC(referenceDc);
    if (!dc_) return false;
    // On failure the DC stays for Free.
    bitmap_ = CreateBitmap(width, height, static_cast<UINT>(planes), static_cast<UINT>(bitCount), bits);
    if (!bitmap_) return false;
    oldObject_ = SelectObject(dc_, bitmap_);
    width_ = width;
    height_ = height;
    planes_ = planes;
    bitCount_ = bitCount;
    created_ = true;
    return true;
}

void CMemBm::Free() {
    if (dc_) {
        // GDI does not delete a bitmap while it is selected into a DC, so the old object goes back
        // first.
        if (oldObject_) SelectObject(dc_, oldObject_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    oldObject_ = nullptr;
    bitmap_ = nullptr;
    dc_ = nullptr;
    width_ = 0;
    height_ = 0;
    planes_ = 0;
    bitCount_ = 0;
    created_ = false;
}

void CMemBm::Blit(HDC destination, int32_t x, int32_t y, DWORD rop) const {
    if (!created_) return;
    BitBlt(destination, x, y, width_, height_, dc_, 0, 0, rop);
}

void CMemBm::StretchDraw(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop,
                         int32_t stretchMode) const {
    if (!created_) return;
    if (w == width_ && h == height_) {
        Blit(destination, x, y, rop);
        return;
    }
    const int previousMode = SetStretchBltMode(destination, stretchMode);
    StretchBlt(destination, x, y, w, h, dc_, 0, 0, width_, height_, rop);
    SetStretchBltMode(destination, previousMode);
}
