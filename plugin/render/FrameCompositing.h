// The round trip of one frame's pixels through a GDI bitmap: from the host's
// source buffer into a work buffer and a memory bitmap, caption drawn there, and
// back into the destination buffer, field by field when the host renders fields.
#pragma once

#include <cstdint>

#include "plugin/render/CaptionRenderer.h"
#include "plugin/shared/HostInterface.h"

class CMemBm;
struct FilterSettings;

// Copies the source frame to the destination unchanged.
void PassThroughCopy(HostRecordHandle record);

// Draws the ANSI caption onto the frame with the record's settings. Returns
// kFilterOk, kFilterNoWorkBuffer when the work buffer cannot be had from the host,
// or kFilterNoSettings. An empty caption leaves the frame as it is.
int32_t DrawCaptionOnFrame(HostRecordHandle record, const char* caption);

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
