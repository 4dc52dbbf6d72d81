#include "plugin/render/CaptionRenderer.h"

#include <cstdint>
#include <cwchar>

#include "plugin/host/FilterSettings.h"
#include "plugin/render/GdiplusObjects.h"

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

// transp is a percentage from the project; values above 100 wrap like the low byte.
uint8_t CaptionAlpha(uint32_t transp) {
    const double alpha = 255.0 - static_cast<double>(transp) * 255.0 / 100.0;
    return static_cast<uint8_t>(static_cast<int64_t>(alpha));
}

REAL ShadowOffset(REAL emSize) {
    const REAL offset = emSize / 10.0f;
    return offset >= kMaxShadowOffset ? kMaxShadowOffset : offset;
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

}  // namespace

// GDI+ failures are deliberately not checked: a failed step draws nothing and the
// rest of the sequence still runs.
void DrawCaption(const CaptionDrawArgs& args) {
    const FilterSettings& settings = *args.settings;
    GpGraphics* graphics = args.graphics;

    ScopedGpStringFormat format;
    GdipCreateStringFormat(0, LANG_NEUTRAL, format.Receive());
    REAL emSize = 0.0f;
    GdipGetFontSize(args.font, &emSize);
    const uint8_t alpha = CaptionAlpha(settings.transp);
    const uint8_t shadowAlpha = static_cast<uint8_t>(alpha * 0.5);
    const REAL shadowOffset = ShadowOffset(emSize);

    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipSetStringFormatAlign(format.get(), static_cast<StringAlignment>(settings.align));

    ScopedGpFontFamily family;
    GdipGetFamily(args.font, family.Receive());
    INT style = FontStyleRegular;
    GdipGetFontStyle(args.font, &style);
    ScopedGpPath path;
    GdipCreatePath(FillModeAlternate, path.Receive());
    AddCaptionLines(path.get(), args.text, family.get(), style, emSize, args.anchor, format.get());
    // No glyphs (an empty caption, or blanks only): nothing is drawn, not even the box.
    INT points = 0;
    GdipGetPointCount(path.get(), &points);
    if (points == 0) return;

    // Turns the text about the anchor, clockwise on screen for positive angles.
    ScopedGpMatrix matrix;
    GdipCreateMatrix(matrix.Receive());
    GdipTranslateMatrix(matrix.get(), args.anchor.X, args.anchor.Y, MatrixOrderPrepend);
    GdipRotateMatrix(matrix.get(), static_cast<REAL>(settings.angle), MatrixOrderPrepend);
    GdipTranslateMatrix(matrix.get(), -args.anchor.X, -args.anchor.Y, MatrixOrderPrepend);
    GdipTransformPath(path.get(), matrix.get());

    if (settings.bkground != 0) {
        const GpRect box = BackgroundBox(path.get(), settings, shadowOffset);
        ScopedGpSolidFill boxBrush;
        GdipCreateSolidFill(ColorToArgb(settings.colorbkground, alpha), boxBrush.Receive());
        GdipFillRectangleI(graphics, boxBrush.get(), box.X, box.Y, box.Width, box.Height);
    }

    ScopedGpSolidFill textBrush;
    GdipCreateSolidFill(ColorToArgb(settings.color, alpha), textBrush.Receive());
    GdipFillPath(graphics, textBrush.get(), path.get());

    // Merges overlapping glyph parts into one boundary for the pen and the clip.
    // Some GDI+ implementations lack it; the glyph path then serves as it is.
    GdipWindingModeOutline(path.get(), nullptr, kOutlineFlatness);

    if (settings.drawoutline != 0) {
        ScopedGpPen pen;
        GdipCreatePen1(ColorToArgb(settings.outlinecolor, alpha), kOutlineWidth, UnitWorld, pen.Receive());
        GdipDrawPath(graphics, pen.get(), path.get());
    }

    // The shadow is the glyph shape moved right and down, kept outside the glyphs.
    if (settings.drawshadow != 0) {
        GdipSetClipPath(graphics, path.get(), CombineModeExclude);
        GdipTranslateWorldTransform(graphics, shadowOffset, shadowOffset, MatrixOrderPrepend);
        ScopedGpSolidFill shadowBrush;
        GdipCreateSolidFill(ColorToArgb(settings.colorshadow, shadowAlpha), shadowBrush.Receive());
        GdipFillPath(graphics, shadowBrush.get(), path.get());
        GdipResetClip(graphics);
    }
}
