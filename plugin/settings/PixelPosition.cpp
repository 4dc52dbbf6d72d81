#include "plugin/settings/PixelPosition.h"

#include <cmath>

namespace {

// A stored pixel's fraction is pixel / size rounded to a double, so its product
// with size can fall a few units of the last place below the pixel; truncating
// that would show the pixel before. The slack lifts such products back onto
// their pixel. It is far above that rounding error (size x 2^-52 at most) and
// far below the distance from a whole pixel of every other fraction the dialog
// stores: a click's fraction is a step of 1/360 or 1/266 of the preview.
constexpr long double kPixelSlack = 1.0L / (1 << 20);

}  // namespace

double FractionOfPixel(int32_t pixel, int32_t size) {
    return static_cast<double>(pixel) / size;
}

int32_t PixelOfFraction(double fraction, int32_t size) {
    if (size <= 0) return 0;
    // The x87 of the 32-bit build keeps products in extended precision while
    // the 64-bit build rounds them to doubles. Taking the product in long double,
    // the x87's extended format in both builds, lets the 64-bit tests see the
    // arithmetic of the 32-bit deliverable; the slack makes both agree.
    const long double pixel = std::floor(static_cast<long double>(size) * fraction + kPixelSlack);
    if (!(pixel >= 0)) return 0;  // NaN included
    if (pixel > size - 1) return size - 1;
    return static_cast<int32_t>(pixel);
}
