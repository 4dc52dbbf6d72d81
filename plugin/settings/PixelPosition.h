// The caption's anchor is stored as fractions of the frame and shown as whole
// pixels: the position page, and the preview's clicks while that page is shown.
#pragma once

#include <cstdint>

// The fraction a typed pixel stores: pixel / size.
double FractionOfPixel(int32_t pixel, int32_t size);

// The whole pixel a stored fraction of a frame extent of size pixels falls on,
// kept within 0..size-1 (0 without a frame), so that it is always accepted when
// it is put back into an edit. Every build gives the same pixel, and every pixel
// stored by FractionOfPixel comes back as itself.
int32_t PixelOfFraction(double fraction, int32_t size);
