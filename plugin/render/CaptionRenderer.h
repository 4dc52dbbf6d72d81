// Draws one composed caption onto a GDI+ surface: glyph outline path turned about
// its anchor, optional box behind it, fill, outline and drop shadow, all with one
// transparency. The frame pipeline and the settings preview both draw with it.
#pragma once

#include <windows.h>
// mingw's GDI+ headers need IStream declared first.
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>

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

// Leaves the graphics' clip reset and, after a shadow, its world transform moved
// by the shadow offset; the caller deletes the graphics object.
void DrawCaption(const CaptionDrawArgs& args);
