#include "plugin/render/CaptionRenderer.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

#include "plugin/shared/FilterSettings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr REAL kOutlineWidth = 1.0f;
constexpr REAL kOutlineFlatness = 0.25f;
constexpr REAL kMaxShadowOffset = 5.0f;

// GDI+ wants alpha, red, green, blue from the top byte down; COLORREF holds red lowest.
ARGB ColorToArgb(COLORREF color, uint8_t alpha) {
    return (static_cast<ARGB>(alpha) << 24) | (static_cast<ARGB>(GetRValue(color)) << 16) |
           (static_cast<ARGB>(GetGValue(color)) << 8) | GetBValue(color);
}

int32_t Saturate(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Adds the lines one call each, one line spacing apart. Windows lays out a whole
// multi-line string the same way, but some GDI+ implementations keep only the
// first line of a string, so the text is never handed over with its breaks. A
// title from another version may break lines with CR LF or CR as well as LF.
void AddCaptionLines(GpPath* path, const wchar_t* text, GpFontFamily* family, INT style, REAL emSize,
                     PointF anchor, GpStringFormat* format) {
    UINT16 lineSpacing = 0;
    UINT16 emHeight = 0;
    GdipGetLineSpacing(family, style, &lineSpacing);
    GdipGetEmHeight(family, style, &emHeight);
    const REAL lineStep = emHeight != 0 ? lineSpacing * emSize / emHeight : 0.0f;

    const size_t length = wcsnlen(text, kCaptionUnits);
    size_t lineStart = 0;
    for (int lineIndex = 0; lineStart <= length; ++lineIndex) {
        size_t lineEnd = lineStart;
        while (lineEnd < length && text[lineEnd] != L'\n' && text[lineEnd] != L'\r') ++lineEnd;
        if (lineEnd > lineStart) {
            const RectF layout(anchor.X, anchor.Y + lineIndex * lineStep, 0.0f, 0.0f);
            GdipAddPathString(path, text + lineStart, static_cast<INT>(lineEnd - lineStart), family, style,
                              emSize, &layout, format);
        }
        const bool crLf = lineEnd + 1 < length && text[lineEnd] == L'\r' && text[lineEnd + 1] == L'\n';
        lineStart = lineEnd + (crLf ? 2 : 1);
    }
}

// The path's integer bounds, grown by the outline stroke and the shadow's reach.
GpRect BackgroundBox(GpPath* path, const FilterSettings& settings, REAL shadowOffset) {
    GpRect bounds(0, 0, 0, 0);
    GdipGetPathWorldBoundsI(path, &bounds, nullptr, nullptr);
    int64_t x = bounds.X;
    int64_t y = bounds.Y;
    int64_t width = bounds.Width;
    int64_t height = bounds.Height;
    if (settings.drawoutline != 0) {
        x -= 1;
        y -= 1;
        width += 2;
        height += 2;
    }
    if (settings.drawshadow != 0) {
        const int64_t growth = static_cast<int64_t>(shadowOffset) + 1;
        width += growth;
        height += growth;
    }
    return GpRect(Saturate(x), Saturate(y), Saturate(width), Saturate(height));
}

// Rows far outside any surface are kept well inside int32_t, so that callers can
// add and subtract surface heights.
int32_t FloorToRow(double value) {
    constexpr double kFarRow = 1 << 30;
    const double row = std::floor(value);
    if (!(row < kFarRow)) return static_cast<int32_t>(kFarRow);
    if (!(row > -kFarRow)) return static_cast<int32_t>(-kFarRow);
    return static_cast<int32_t>(row);
}

// Points this far outside the image on any side.
constexpr REAL kFarOffImage = 1000.0f;

// Stroking a path whose points lie far off the image exhausts the stack of some
// GDI+ implementations.
bool ReachesFarOffImage(const GpRectF& image, const GpRectF& caption) {
    return caption.X < image.X - kFarOffImage || caption.Y < image.Y - kFarOffImage ||
           caption.X + caption.Width > image.X + image.Width + kFarOffImage ||
           caption.Y + caption.Height > image.Y + image.Height + kFarOffImage;
}

// True when nothing of the caption, its outline or its shadow can reach the image.
// Such a caption changes no pixel, and drawing it is not harmless: some GDI+
// implementations spend time and stack in proportion to the distance, and a
// damaged project can place the anchor thousands of frames away.
bool LiesOffImage(const GpRectF& image, const GpRectF& caption, REAL shadowOffset) {
    const REAL reach = kOutlineWidth + (shadowOffset > 0 ? shadowOffset : 0) + 1;
    return caption.X - reach > image.X + image.Width || caption.X + caption.Width + reach < image.X ||
           caption.Y - reach > image.Y + image.Height || caption.Y + caption.Height + reach < image.Y;
}

// The path's bounds; false when GDI+ cannot tell them.
bool PathBounds(GpPath* path, GpRectF* bounds) {
    *bounds = GpRectF(0.0f, 0.0f, 0.0f, 0.0f);
    return GdipGetPathWorldBounds(path, bounds, nullptr, nullptr) == Ok;
}

}  // namespace

uint8_t CaptionAlpha(uint32_t transp) {
    const double alpha = 255.0 - static_cast<double>(transp) * 255.0 / 100.0;
    return static_cast<uint8_t>(static_cast<int64_t>(alpha));
}

uint8_t ShadowAlpha(uint8_t captionAlpha) { return static_cast<uint8_t>(captionAlpha * 0.5); }

REAL ShadowOffset(REAL emSize) {
    const REAL offset = emSize / 10.0f;
    return offset >= kMaxShadowOffset ? kMaxShadowOffset : offset;
}

void DrawCaption(const CaptionDrawArgs& args) {
    CCaptionLayout layout(args);
    layout.Paint(args);
}

// GDI+ failures are deliberately not checked: a failed step draws nothing and the
// rest of the sequence still runs.
CCaptionLayout::CCaptionLayout(const CaptionDrawArgs& args) {
    const FilterSettings& settings = *args.settings;
    ScopedGpStringFormat format;
    GdipCreateStringFormat(0, LANG_NEUTRAL, format.Receive());
    GdipGetFontSize(args.font, &emSize_);
    GdipSetStringFormatAlign(format.get(), static_cast<StringAlignment>(settings.align));

    ScopedGpFontFamily family;
    GdipGetFamily(args.font, family.Receive());
    INT style = FontStyleRegular;
    GdipGetFontStyle(args.font, &style);
    GdipCreatePath(FillModeAlternate, path_.Receive());
    AddCaptionLines(path_.get(), args.text, family.get(), style, emSize_, args.anchor, format.get());
    INT points = 0;
    GdipGetPointCount(path_.get(), &points);
    empty_ = points == 0;
    if (empty_) return;

    // Turns the text about the anchor, clockwise on screen for positive angles.
    ScopedGpMatrix matrix;
    GdipCreateMatrix(matrix.Receive());
    GdipTranslateMatrix(matrix.get(), args.anchor.X, args.anchor.Y, MatrixOrderPrepend);
    GdipRotateMatrix(matrix.get(), static_cast<REAL>(settings.angle), MatrixOrderPrepend);
    GdipTranslateMatrix(matrix.get(), -args.anchor.X, -args.anchor.Y, MatrixOrderPrepend);
    GdipTransformPath(path_.get(), matrix.get());
    hasBounds_ = PathBounds(path_.get(), &bounds_);
    // Points that are not numbers (from a damaged project's anchor) have no place
    // on any surface, and stroking them exhausts the stack of some GDI+
    // implementations: such a caption draws nothing.
    if (hasBounds_ && !(std::isfinite(bounds_.X) && std::isfinite(bounds_.Y) && std::isfinite(bounds_.Width) &&
                        std::isfinite(bounds_.Height))) {
        empty_ = true;
        return;
    }

    // Merges overlapping glyph parts into one boundary for the pen and the clip,
    // on a copy: the fill takes the glyphs as they are. Some GDI+ implementations
    // lack the merge; the copy then serves as it is.
    GdipClonePath(path_.get(), outline_.Receive());
    GdipWindingModeOutline(outline_.get(), nullptr, kOutlineFlatness);
    hasOutlineBounds_ = PathBounds(outline_.get(), &outlineBounds_);
}

void CCaptionLayout::ReachRows(int32_t* top, int32_t* bottom) const {
    *top = 0;
    *bottom = 0;
    if (empty_) return;
    const GpRectF& bounds = bounds_;
    // Far outside any surface (only a damaged project puts a caption there) the
    // integer box bounds no longer follow the outline: every row then counts.
    constexpr double kFarCoordinate = 1e6;
    const bool nearby = hasBounds_ && std::fabs(bounds.X) < kFarCoordinate && std::fabs(bounds.Y) < kFarCoordinate &&
                      std::fabs(bounds.Width) < kFarCoordinate && std::fabs(bounds.Height) < kFarCoordinate;
    if (!nearby) {
        // Unknown reach: every row.
        *top = FloorToRow(-HUGE_VAL);
        *bottom = FloorToRow(HUGE_VAL);
        return;
    }
    // Beyond the outline's bounds: the box's pixel, the outline's half stroke and
    // anti-aliasing above; the shadow, its box growth and the same below.
    const double margin = 4.0 + std::ceil(ShadowOffset(emSize_));
    *top = FloorToRow(bounds.Y - margin);
    *bottom = FloorToRow(static_cast<double>(bounds.Y) + bounds.Height + margin) + 1;
}

void CCaptionLayout::Paint(const CaptionDrawArgs& args, const GpRectF* visibleBounds) const {
    const FilterSettings& settings = *args.settings;
    GpGraphics* graphics = args.graphics;
    const uint8_t alpha = CaptionAlpha(settings.transp);
    const uint8_t shadowAlpha = ShadowAlpha(alpha);
    const REAL shadowOffset = ShadowOffset(emSize_);

    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    if (empty_) return;
    GpPath* path = path_.get();
    GpRectF image(0.0f, 0.0f, 0.0f, 0.0f);
    if (visibleBounds) image = *visibleBounds;
    const bool hasImage = visibleBounds || GdipGetVisibleClipBounds(graphics, &image) == Ok;
    if (hasImage && hasBounds_ && LiesOffImage(image, bounds_, shadowOffset)) return;

    if (settings.bkground != 0) {
        const GpRect box = BackgroundBox(path, settings, shadowOffset);
        ScopedGpSolidFill boxBrush;
        GdipCreateSolidFill(ColorToArgb(settings.colorbkground, alpha), boxBrush.Receive());
        GdipFillRectangleI(graphics, boxBrush.get(), box.X, box.Y, box.Width, box.Height);
    }

    ScopedGpSolidFill textBrush;
    GdipCreateSolidFill(ColorToArgb(settings.color, alpha), textBrush.Receive());
    GdipFillPath(graphics, textBrush.get(), path);

    GpPath* outline = outline_.get();
    // An outline that far out belongs to a caption many times the image's size,
    // whose fill alone is drawn.
    const bool farOff = !hasImage || !hasOutlineBounds_ || ReachesFarOffImage(image, outlineBounds_);
    if (settings.drawoutline != 0 && !farOff) {
        ScopedGpPen pen;
        GdipCreatePen1(ColorToArgb(settings.outlinecolor, alpha), kOutlineWidth, UnitWorld, pen.Receive());
        GdipDrawPath(graphics, pen.get(), outline);
    }

    // The shadow is the glyph shape moved right and down, kept outside the glyphs.
    if (settings.drawshadow != 0) {
        GdipSetClipPath(graphics, outline, CombineModeExclude);
        GdipTranslateWorldTransform(graphics, shadowOffset, shadowOffset, MatrixOrderPrepend);
        ScopedGpSolidFill shadowBrush;
        GdipCreateSolidFill(ColorToArgb(settings.colorshadow, shadowAlpha), shadowBrush.Receive());
        GdipFillPath(graphics, shadowBrush.get(), outline);
        GdipResetClip(graphics);
    }
}
