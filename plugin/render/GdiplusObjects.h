// Owners for GDI+ flat-interface objects. Each deletes its object with the matching
// Gdip* call; the GDI+ session must outlive them.
#pragma once

#include <windows.h>
// mingw's GDI+ headers need IStream declared first.
#include <objidl.h>
#include <gdiplus.h>

template <typename T, auto Delete>
class ScopedGdiplus {
public:
    ScopedGdiplus() = default;
    ~ScopedGdiplus() { Reset(); }
    ScopedGdiplus(const ScopedGdiplus&) = delete;
    ScopedGdiplus& operator=(const ScopedGdiplus&) = delete;

    T* get() const { return object_; }
    // For the Gdip* call that creates the object; releases any previous one.
    T** Receive() {
        Reset();
        return &object_;
    }
    void Reset() {
        if (object_) Delete(object_);
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

using ScopedGpGraphics = ScopedGdiplus<Gdiplus::GpGraphics, Gdiplus::DllExports::GdipDeleteGraphics>;
using ScopedGpFont = ScopedGdiplus<Gdiplus::GpFont, Gdiplus::DllExports::GdipDeleteFont>;
using ScopedGpFontFamily = ScopedGdiplus<Gdiplus::GpFontFamily, Gdiplus::DllExports::GdipDeleteFontFamily>;
using ScopedGpStringFormat =
    ScopedGdiplus<Gdiplus::GpStringFormat, Gdiplus::DllExports::GdipDeleteStringFormat>;
using ScopedGpPath = ScopedGdiplus<Gdiplus::GpPath, Gdiplus::DllExports::GdipDeletePath>;
using ScopedGpMatrix = ScopedGdiplus<Gdiplus::GpMatrix, Gdiplus::DllExports::GdipDeleteMatrix>;
using ScopedGpSolidFill = ScopedGdiplus<Gdiplus::GpSolidFill, Gdiplus::DllExports::GdipDeleteBrush>;
using ScopedGpPen = ScopedGdiplus<Gdiplus::GpPen, Gdiplus::DllExports::GdipDeletePen>;
