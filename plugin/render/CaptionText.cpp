#include "plugin/render/CaptionText.h"

#include <cmath>
#include <cstring>

#include "plugin/render/MemBm.h"
#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/ModuleState.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int32_t kPointsPerInch = 72;
// Captions come composed in at most 254 bytes; no byte gives more than one UTF-16 unit.
constexpr size_t kScratchUnits = 2 * kCaptionUnits;

// Anchors farther out than this from the image's corner put the caption off any
// frame (at most 32767 pixels a side) all the same.
constexpr double kMaxAnchorDistance = 100000.0;

// An anchor coordinate in single precision. Values far off the frame, which only a
// damaged project holds, are kept at kMaxAnchorDistance: near the float range the
// glyph path's points overflow to infinity inside GDI+, whose flattening of such a
// path recurses until the stack is exhausted.
float AnchorCoordinate(double value) {
    if (value > kMaxAnchorDistance) return static_cast<float>(kMaxAnchorDistance);
    if (value < -kMaxAnchorDistance) return static_cast<float>(-kMaxAnchorDistance);
    return static_cast<float>(value);
}

}  // namespace

int32_t ScaledFontHeight(int32_t fontHeight, int32_t imageHeight, uint32_t fontrefheight, int32_t dpiY) {
    double height = fontHeight;
    if (fontrefheight != 0) height = height * imageHeight / static_cast<double>(fontrefheight);
    // Kept inside the range MulDiv takes; it reports an overflow as -1.
    height = std::trunc(height);
    if (height > INT32_MAX) height = INT32_MAX;
    if (height < -INT32_MAX) height = -INT32_MAX;
    const int32_t cell = MulDiv(static_cast<int32_t>(height), dpiY, kPointsPerInch);
    // MulDiv can give INT32_MIN itself (an lfHeight of 0xA0000000 at 96 dpi),
    // whose negation has no int32 value.
    return cell == INT32_MIN ? INT32_MAX : -cell;
}

int WideFromCaption(const char* caption, int bytes, UINT codePage, wchar_t* text, int capacity) {
    const int units = MultiByteToWideChar(codePage, MB_PRECOMPOSED, caption, bytes, text, capacity);
    // UTF-8 and a few other code pages accept no flags at all.
    if (units == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        return MultiByteToWideChar(codePage, 0, caption, bytes, text, capacity);
    }
    return units;
}

void ConvertCaption(const char* caption, UINT codePage, wchar_t* text) {
    wchar_t scratch[kScratchUnits];
    const int bytes = static_cast<int>(strnlen(caption, kScratchUnits - 1));
    const int units = WideFromCaption(caption, bytes, codePage, scratch, kScratchUnits - 1);
    size_t kept = static_cast<size_t>(units);
    if (kept > kCaptionUnits - 1) {
        kept = kCaptionUnits - 1;
        // Never keep half of a surrogate pair.
        if (IS_HIGH_SURROGATE(scratch[kept - 1])) --kept;
    }
    std::memcpy(text, scratch, kept * sizeof(wchar_t));
    text[kept] = L'\0';
}

LOGFONTA CaptionFont(const FilterSettings& settings, HDC dc, int32_t height, uint32_t fontReferenceHeight) {
    LOGFONTA font = settings.font;
    // The face name comes from the project and need not be terminated.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    font.lfHeight = ScaledFontHeight(settings.font.lfHeight, height, fontReferenceHeight, GetDeviceCaps(dc, LOGPIXELSY));
    return font;
}

Gdiplus::PointF CaptionAnchor(const FilterSettings& settings, int32_t width, int32_t height) {
    return Gdiplus::PointF(AnchorCoordinate(width * settings.x), AnchorCoordinate(height * settings.y));
}

CCaptionText::CCaptionText(const FilterSettings& settings, HDC dc, int32_t width, int32_t height,
                           uint32_t fontReferenceHeight, const char* caption) {
    const LOGFONTA font = CaptionFont(settings, dc, height, fontReferenceHeight);
    GdipCreateFontFromLogfontA(dc, &font, font_.Receive());
    ConvertCaption(caption, codePage, text_);
    args.settings = &settings;
    args.font = font_.get();
    args.anchor = CaptionAnchor(settings, width, height);
    args.text = text_;
}

void DrawCaptionOnSurface(const FilterSettings& settings, const CMemBm& surface, int32_t width, int32_t height,
                          uint32_t fontReferenceHeight, const char* caption) {
    CCaptionText prepared(settings, surface.dc(), width, height, fontReferenceHeight, caption);
    ScopedGpGraphics graphics;
    GdipCreateFromHDC(surface.dc(), graphics.Receive());
    prepared.args.graphics = graphics.get();
    DrawCaption(prepared.args);
}
