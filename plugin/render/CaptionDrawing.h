// What drawing a caption on a frame needs beyond the frame's pixels: the memory
// surface, the scaled font and the laid-out glyph outline. Successive frames of a
// clip mostly share all three (the caption changes once a second at most), so the
// frame path keeps one set between calls and makes again only what the new frame's
// size, settings or text change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "plugin/render/CaptionRenderer.h"
#include "plugin/render/GdiplusObjects.h"
#include "plugin/render/MemBm.h"

struct FilterSettings;

class CCaptionDrawing {
public:
    CCaptionDrawing() = default;
    CCaptionDrawing(const CCaptionDrawing&) = delete;
    CCaptionDrawing& operator=(const CCaptionDrawing&) = delete;

    // Readies the surface (width x height at bitCount bits), the font scaled from
    // fontReferenceHeight rows, and the layout of the ANSI caption. False when the
    // surface cannot be had; the layout is then not made.
    bool Prepare(const FilterSettings& settings, int32_t width, int32_t height, int32_t bitCount,
                 uint32_t fontReferenceHeight, const char* caption);

    const CMemBm& surface() const { return surface_; }
    const CCaptionLayout& layout() const { return *layout_; }
    // The args the layout was made from; graphics is left to the caller.
    CaptionDrawArgs& args() { return args_; }

    // Gives back every object; the next Prepare makes them anew.
    void Free();

private:
    void PrepareSurface(int32_t width, int32_t height, int32_t bitCount);
    void PrepareFont(const LOGFONTA& font, int32_t dpi);

    CMemBm surface_;
    int32_t surfaceBitCount_ = 0;

    ScopedGpFont font_;
    LOGFONTA fontKey_ = {};
    int32_t fontDpi_ = 0;

    std::unique_ptr<CCaptionLayout> layout_;
    // What the layout was made from besides the font.
    wchar_t text_[kCaptionUnits] = {};
    Gdiplus::PointF anchor_;
    int32_t align_ = 0;
    int32_t angle_ = 0;

    CaptionDrawArgs args_ = {};
};

// The process's kept drawing for the calling frame, or, when another frame (of any
// thread) is drawing with it, one of the caller's own; given back at the end of scope.
class CKeptCaptionDrawing {
public:
    CKeptCaptionDrawing();
    ~CKeptCaptionDrawing();
    CKeptCaptionDrawing(const CKeptCaptionDrawing&) = delete;
    CKeptCaptionDrawing& operator=(const CKeptCaptionDrawing&) = delete;

    CCaptionDrawing& get() { return *drawing_; }

private:
    std::unique_ptr<CCaptionDrawing> own_;
    CCaptionDrawing* drawing_ = nullptr;
    bool claimed_ = false;
};

// Gives back the kept drawing's objects; for the module's unload, before GDI+ ends.
void ForgetKeptCaptionDrawing();
