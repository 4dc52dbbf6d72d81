// Draws one composed caption onto a GDI+ surface: glyph outline path turned about
// its anchor, optional box behind it, fill, outline and drop shadow, all with one
// transparency. The frame pipeline and the settings preview both draw with it.
#pragma once

#include <windows.h>
// mingw's GDI+ headers need IStream declared first.
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>

#include "plugin/render/GdiplusObjects.h"

struct FilterSettings;

// Capacity of the caption text handed to the renderer, terminator included.
constexpr size_t kCaptionUnits = 128;

struct CaptionDrawArgs {
    const FilterSettings* settings;
    Gdiplus::GpGraphics* graphics;
    Gdiplus::GpFont* font;      // already scaled to the target
    Gdiplus::PointF anchor;     // target pixels
    const wchar_t* text;        // UTF-16, NUL-terminated within kCaptionUnits; LF, CR or CR LF break lines
};

// The alpha of everything the caption draws for a transparency percentage (values
// above 100 wrap like the low byte), and that of its shadow.
uint8_t CaptionAlpha(uint32_t transp);
uint8_t ShadowAlpha(uint8_t captionAlpha);
// How far right and down the shadow lies for a font of this em size.
Gdiplus::REAL ShadowOffset(Gdiplus::REAL emSize);

// Leaves the graphics' clip reset and, after a shadow, its world transform moved
// by the shadow offset; the caller deletes the graphics object.
void DrawCaption(const CaptionDrawArgs& args);

// DrawCaption in two steps, for a caller that wants to know which rows the
// caption reaches before it prepares the surface: the glyph outline laid out and
// turned about the anchor (args.graphics is not used), then painted.
class CCaptionLayout {
public:
    explicit CCaptionLayout(const CaptionDrawArgs& args);
    CCaptionLayout(const CCaptionLayout&) = delete;
    CCaptionLayout& operator=(const CCaptionLayout&) = delete;

    // No glyphs (an empty caption, or blanks only), or glyphs at no finite place:
    // painting draws nothing.
    bool Empty() const { return empty_; }
    // Rows [top, bottom) of the surface, counted from its top line, that painting
    // can change: the outline's bounds with room for the outline stroke, the
    // box's margin, the shadow and anti-aliasing. Empty layouts reach no row.
    void ReachRows(int32_t* top, int32_t* bottom) const;
    // Paints on args.graphics with the settings the layout was made from; the
    // layout stays as it is, so that it can be painted again. A caller that knows
    // the graphics' visible bounds (a whole surface, no clip) passes them, which
    // spares asking GDI+ for them.
    void Paint(const CaptionDrawArgs& args, const Gdiplus::GpRectF* visibleBounds = nullptr) const;

private:
    ScopedGpPath path_;     // the glyphs, turned: what the text fill covers
    ScopedGpPath outline_;  // their merged boundary: stroked, and the shadow's shape
    Gdiplus::GpRectF bounds_ = {};
    Gdiplus::GpRectF outlineBounds_ = {};
    bool hasBounds_ = false;
    bool hasOutlineBounds_ = false;
    float emSize_ = 0.0f;
    bool empty_ = true;
};
