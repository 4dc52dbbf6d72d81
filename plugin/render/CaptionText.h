// The caption as a surface takes it: the project's font scaled to the surface, the
// anchor in its pixels, the text in UTF-16. The frame path's kept drawing and the
// settings preview's whole-surface drawing both prepare it this way.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/GdiplusObjects.h"

class CMemBm;
struct FilterSettings;

// The caption font on a surface of height rows: the project's font, its face name
// terminated, its height scaled from fontReferenceHeight rows at dc's resolution.
LOGFONTA CaptionFont(const FilterSettings& settings, HDC dc, int32_t height, uint32_t fontReferenceHeight);
// The caption's anchor in pixels of a width x height surface.
Gdiplus::PointF CaptionAnchor(const FilterSettings& settings, int32_t width, int32_t height);

// The caption as the renderer takes it on a surface of width x height pixels:
// the font scaled from fontReferenceHeight rows to height on dc, the anchor at
// (width x x, height x y), the text in UTF-16. args.graphics is left to the caller.
class CCaptionText {
public:
    CCaptionText(const FilterSettings& settings, HDC dc, int32_t width, int32_t height, uint32_t fontReferenceHeight,
                 const char* caption);
    CCaptionText(const CCaptionText&) = delete;
    CCaptionText& operator=(const CCaptionText&) = delete;

    CaptionDrawArgs args = {};

private:
    ScopedGpFont font_;
    wchar_t text_[kCaptionUnits];
};

// Draws the ANSI caption onto a whole surface as every frame gets it. The frame
// path and the settings preview share the caption's preparation above.
void DrawCaptionOnSurface(const FilterSettings& settings, const CMemBm& surface, int32_t width, int32_t height,
                          uint32_t fontReferenceHeight, const char* caption);

// The GDI cell height of the caption font on an image of imageHeight rows:
// fontHeight refers to fontrefheight rows and to points at dpiY dots per inch.
// A zero fontrefheight leaves the height unscaled.
int32_t ScaledFontHeight(int32_t fontHeight, int32_t imageHeight, uint32_t fontrefheight, int32_t dpiY);

// The ANSI caption in codePage as UTF-16 in kCaptionUnits units, terminator
// included; a longer caption keeps the leading part that fits.
void ConvertCaption(const char* caption, UINT codePage, wchar_t* text);
// The first bytes of a caption in the code page as UTF-16 units, into text (room
// for capacity units; null with capacity 0 to count them); how many units, 0 when
// they do not convert.
int WideFromCaption(const char* caption, int bytes, UINT codePage, wchar_t* text, int capacity);
