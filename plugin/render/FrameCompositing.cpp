#include "plugin/render/FrameCompositing.h"

#include <windows.h>
// mingw's GDI+ headers need IStream declared first.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "plugin/host/FilterSettings.h"
#include "plugin/host/PluginModule.h"
#include "plugin/render/CaptionDrawing.h"
#include "plugin/render/GdiplusObjects.h"
#include "plugin/render/MemBm.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int32_t kBytesPerPixel = 4;
constexpr int32_t kPointsPerInch = 72;
// The host's sizes are 16-bit and a row holds at most INT16_MAX / 4 pixels, so
// the work buffer's size (fields double the rows) always fits allocPtr's int32.
constexpr int64_t kMaxWorkBufferSize = (2 * int64_t{INT16_MAX} + 1) * (INT16_MAX / 4 + 1) * 4;
static_assert(kMaxWorkBufferSize <= INT32_MAX, "work buffer size must fit allocPtr's argument");
// Captions come composed in at most 254 bytes; no byte gives more than one UTF-16 unit.
constexpr size_t kScratchUnits = 2 * kCaptionUnits;

// The frame as the host describes it, reduced to what a row copy may touch.
struct FrameLayout {
    uint32_t* sourcePixels;
    uint32_t* destPixels;
    int32_t width;          // pixels copied per row
    int32_t height;         // rows in the host's buffers
    int32_t padding;        // pixels per buffer row beyond width
    int32_t fieldFactor;    // 2 when the host hands one field per call
    bool fieldOnEvenRows;   // which image rows the field occupies
    int32_t bitsPerPixel;
};

// False when there is nothing to copy. The host's numbers are used as 16-bit
// values; a stride narrower than the width limits the copy to what a row holds.
bool ReadFrameLayout(HostRecordHandle record, FrameLayout* layout) {
    const HostRecord& host = **record;
    if (!host.services || !host.services->frameBuffers || !host.sourceFrame || !host.destFrame) return false;
    const FrameBufferServices& frames = *host.services->frameBuffers;

    RECT bounds = {};
    frames.bounds(host.destFrame, &bounds);
    int32_t width = static_cast<int16_t>(static_cast<uint32_t>(bounds.right) - static_cast<uint32_t>(bounds.left));
    const int32_t height =
        static_cast<int16_t>(static_cast<uint32_t>(bounds.bottom) - static_cast<uint32_t>(bounds.top));
    const int32_t pixelsPerRow = static_cast<int16_t>(frames.rowBytes(host.destFrame)) / kBytesPerPixel;
    if (width > pixelsPerRow) width = pixelsPerRow;
    if (width <= 0 || height <= 0) return false;

    layout->sourcePixels = static_cast<uint32_t*>(frames.pixels(host.sourceFrame));
    layout->destPixels = static_cast<uint32_t*>(frames.pixels(host.destFrame));
    if (!layout->sourcePixels || !layout->destPixels) return false;
    layout->width = width;
    layout->height = height;
    layout->padding = pixelsPerRow - width;

    const uint16_t fieldFlags = host.fieldFlags;
    layout->fieldFactor = FieldFactor(fieldFlags);
    const bool swapped = (fieldFlags & kFieldOrderSwap) != 0;
    layout->fieldOnEvenRows = layout->fieldFactor == 2 && ((fieldFlags & kFieldLower) != 0 ? swapped : !swapped);
    // The host's buffers hold 32-bit pixels and the work buffer is sized for them; a
    // larger count would make GDI write rows wider than the buffer holds.
    layout->bitsPerPixel = std::min((**host.destFrame).bitsPerPixel, kBytesPerPixel * 8);
    return true;
}

// A block from the host's allocPtr, given back with its freePtr.
class HostBlock {
public:
    HostBlock(const MemoryServices& memory, int32_t size) : memory_(memory), block_(memory.allocPtr(size)) {}
    ~HostBlock() {
        if (block_) memory_.freePtr(block_);
    }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;
    void* get() const { return block_; }

private:
    const MemoryServices& memory_;
    void* block_;
};

// The image row (lowest line first) that holds a row of the host's buffers: with
// one field per call the field's rows sit on every other row of the image;
// otherwise image and buffer rows match one to one.
int32_t ImageRowOf(const FrameLayout& layout, int32_t row) {
    if (layout.fieldFactor != 2) return row;
    return 2 * row + (layout.fieldOnEvenRows ? 0 : 1);
}

uint32_t* SourceRow(const FrameLayout& layout, int32_t row) {
    return layout.sourcePixels + static_cast<size_t>(row) * (layout.width + layout.padding);
}

uint32_t* DestRow(const FrameLayout& layout, int32_t row) {
    return layout.destPixels + static_cast<size_t>(row) * (layout.width + layout.padding);
}

// Image rows [first, end), lowest line first, held in a block from its start.
struct ImageBand {
    uint32_t* pixels;
    int32_t first;
    int32_t end;
};

enum class CopyDirection { kIntoImage, kOutOfImage };

// Copies the buffer rows that fall into the band between the frame and the band;
// the rows of the band that belong to the other field are neither read nor
// written, and neither are the buffers' padding pixels.
void CopyBandRows(const FrameLayout& layout, const ImageBand& band, CopyDirection direction) {
    const size_t rowBytes = static_cast<size_t>(layout.width) * kBytesPerPixel;
    for (int32_t row = 0; row < layout.height; ++row) {
        const int32_t imageRow = ImageRowOf(layout, row);
        if (imageRow < band.first || imageRow >= band.end) continue;
        uint32_t* image = band.pixels + static_cast<size_t>(imageRow - band.first) * layout.width;
        if (direction == CopyDirection::kIntoImage) {
            std::memcpy(image, SourceRow(layout, row), rowBytes);
        } else {
            std::memcpy(DestRow(layout, row), image, rowBytes);
        }
    }
}

// Rows the caption cannot reach go from source to destination unchanged.
void CopyRowsOutsideBand(const FrameLayout& layout, const ImageBand& band) {
    const size_t rowBytes = static_cast<size_t>(layout.width) * kBytesPerPixel;
    for (int32_t row = 0; row < layout.height; ++row) {
        const int32_t imageRow = ImageRowOf(layout, row);
        if (imageRow >= band.first && imageRow < band.end) continue;
        std::memcpy(DestRow(layout, row), SourceRow(layout, row), rowBytes);
    }
}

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
    return -MulDiv(static_cast<int32_t>(height), dpiY, kPointsPerInch);
}

void ConvertCaption(const char* caption, UINT codePage, wchar_t* text) {
    wchar_t scratch[kScratchUnits];
    const int bytes = static_cast<int>(strnlen(caption, kScratchUnits - 1));
    int units = MultiByteToWideChar(codePage, MB_PRECOMPOSED, caption, bytes, scratch, kScratchUnits - 1);
    // UTF-8 and a few other code pages accept no flags at all.
    if (units == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        units = MultiByteToWideChar(codePage, 0, caption, bytes, scratch, kScratchUnits - 1);
    }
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

void PassThroughCopy(HostRecordHandle record) {
    FrameLayout layout;
    if (!ReadFrameLayout(record, &layout)) return;
    CopyRowsOutsideBand(layout, ImageBand{nullptr, 0, 0});
}

int32_t DrawCaptionOnFrame(HostRecordHandle record, const char* caption) {
    FrameLayout layout;
    if (!ReadFrameLayout(record, &layout)) return kFilterOk;
    if (!SettingsOf(record)) return kFilterNoSettings;
    const HostRecord& host = **record;
    const int32_t imageHeight = layout.height * layout.fieldFactor;

    DibHeader dib = {};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = layout.width;
    dib.header.biHeight = imageHeight;  // positive: bottom-up, memory row 0 is the lowest line
    dib.header.biPlanes = 1;
    dib.header.biBitCount = static_cast<WORD>(layout.bitsPerPixel);
    dib.header.biCompression = BI_RGB;
    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(&dib);

    // One spare row and column, as the host has always been asked for.
    const int32_t workSize = (imageHeight + 1) * (layout.width + 1) * kBytesPerPixel;
    if (!host.services->memory) return kFilterNoWorkBuffer;
    HostBlock workBuffer(*host.services->memory, workSize);
    if (!workBuffer.get()) return kFilterNoWorkBuffer;
    uint32_t* image = static_cast<uint32_t*>(workBuffer.get());
    // The allocation may have moved the settings block: reach it again.
    const FilterSettings* settingsBlock = SettingsOf(record);
    if (!settingsBlock) return kFilterNoSettings;
    const FilterSettings& settings = *settingsBlock;
    StartGdiplus();

    // Only the rows the caption can reach make the round trip through the work
    // buffer and the bitmap; the rest of the frame is copied straight across. The
    // band's rows sit at the start of the work buffer, so that a frame touches no
    // more of it than the caption needs.
    // GDI and GDI+ failures are deliberately ignored: the copy back still runs and
    // the destination then receives the source rows.
    // The surface, font and glyph layout of the last frame serve again where this
    // frame's size, settings and text leave them as they are.
    CKeptCaptionDrawing kept;
    CCaptionDrawing& drawing = kept.get();
    int32_t top = 0;
    int32_t bottom = 0;
    if (drawing.Prepare(settings, layout.width, imageHeight, layout.bitsPerPixel, settings.fontrefheight, caption)) {
        drawing.layout().ReachRows(&top, &bottom);
    }
    top = std::clamp(top, 0, imageHeight);
    bottom = std::clamp(bottom, top, imageHeight);
    // The caption's top-down rows as rows of the bottom-up image.
    const ImageBand band = {image, imageHeight - bottom, imageHeight - top};
    const UINT bandRows = static_cast<UINT>(band.end - band.first);

    CopyRowsOutsideBand(layout, band);
    if (bandRows == 0) return kFilterOk;
    const CMemBm& surface = drawing.surface();
    // A whole frame of unpadded 32-bit rows is laid out as the image already:
    // the bitmap then takes the band from the source and gives it back to the
    // destination without the work buffer's detour.
    const bool framesAreImage = layout.fieldFactor == 1 && layout.padding == 0 && layout.bitsPerPixel == 32;
    const size_t bandOffset = static_cast<size_t>(band.first) * layout.width;
    if (framesAreImage) {
        SetDIBits(surface.dc(), surface.bitmap(), static_cast<UINT>(band.first), bandRows,
                  layout.sourcePixels + bandOffset, info, DIB_RGB_COLORS);
    } else {
        CopyBandRows(layout, band, CopyDirection::kIntoImage);
        SetDIBits(surface.dc(), surface.bitmap(), static_cast<UINT>(band.first), bandRows, image, info,
                  DIB_RGB_COLORS);
    }
    {
        ScopedGpGraphics graphics;
        GdipCreateFromHDC(surface.dc(), graphics.Receive());
        CaptionDrawArgs& args = drawing.args();
        args.graphics = graphics.get();
        const Gdiplus::GpRectF wholeSurface(0.0f, 0.0f, static_cast<float>(layout.width),
                                            static_cast<float>(imageHeight));
        drawing.layout().Paint(args, &wholeSurface);
        args.graphics = nullptr;
    }
    if (framesAreImage) {
        uint32_t* dest = layout.destPixels + bandOffset;
        if (GetDIBits(surface.dc(), surface.bitmap(), static_cast<UINT>(band.first), bandRows, dest, info,
                      DIB_RGB_COLORS) != static_cast<int>(bandRows)) {
            std::memcpy(dest, layout.sourcePixels + bandOffset, bandRows * layout.width * size_t{kBytesPerPixel});
        }
    } else {
        GetDIBits(surface.dc(), surface.bitmap(), static_cast<UINT>(band.first), bandRows, image, info,
                  DIB_RGB_COLORS);
        CopyBandRows(layout, band, CopyDirection::kOutOfImage);
    }
    return kFilterOk;
}
