#include "plugin/settings/SettingsPreview.h"

#include <cstdlib>
#include <cstring>

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/TimecodeCaption.h"
#include "plugin/render/CaptionText.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/render/MemBm.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/PixelPosition.h"
#include "plugin/settings/ScopedHandles.h"
#include "plugin/settings/SettingsState.h"

namespace {

constexpr int32_t kBytesPerPixel = 4;
constexpr size_t kCaptionBufferSize = 255;
constexpr const char* kColorDepthMessage = "Color depth of display must be 32 bits!";
constexpr COLORREF kGuideColor = 0x00FF0000;
// Taller images than 16 times the preview's width come only from a damaged
// project; they are not drawn.
constexpr int32_t kMaxPreviewHeight = 16 * kPreviewWidth;

void ComposePreviewCaption(CSettingsState& dialog, char* caption) {
    FilterSettings& settings = dialog.workingSettings;
    switch (settings.mode) {
        case kModeDateTime:
            ComposeDateTimeCaption(&settings, dialog.sampleTime, nullptr, caption, kCaptionBufferSize);
            break;
        case kModeTimecode:
            ComposeTimecodeCaption(&settings, dialog.previewReader.get(),
                                   static_cast<uint32_t>(settings.location.sourcestart), caption, kCaptionBufferSize);
            break;
        default:
            break;
    }
}

// A frame buffer from the host's frame-buffer service, prepared for filling and,
// at the end, announced for release and disposed of.
class HostFrameBuffer {
public:
    HostFrameBuffer(const FrameBufferServices* services, const RECT& bounds) : services_(services) {
        if (services_ && services_->newBuffer) buffer_ = services_->newBuffer(&bounds);
        if (buffer_ && services_->prepareBuffer) services_->prepareBuffer(buffer_);
    }
    ~HostFrameBuffer() {
        if (!buffer_) return;
        if (services_->releaseBuffer) services_->releaseBuffer(buffer_);
        if (services_->disposeBuffer) services_->disposeBuffer(buffer_);
    }
    HostFrameBuffer(const HostFrameBuffer&) = delete;
    HostFrameBuffer& operator=(const HostFrameBuffer&) = delete;

    FrameBufferHandle get() const { return buffer_; }

private:
    const FrameBufferServices* services_;
    FrameBufferHandle buffer_ = nullptr;
};

// Lets the host render the clip's first frame into buffer and copies it into
// pixels (width x height, lowest line first). Rows the host does not deliver stay black.
void FetchFirstFrame(const HostRecord& host, const HostFrameBuffer& buffer, const RECT& bounds, uint32_t* pixels,
                     int32_t width, int32_t height) {
    if (!buffer.get()) return;
    const FrameBufferServices& services = *host.services->frameBuffers;
    if (host.fetchFrame) host.fetchFrame(0, buffer.get(), &bounds, host.fetchCookie);
    const auto* source = static_cast<const uint32_t*>(services.pixels ? services.pixels(buffer.get()) : nullptr);
    if (!source) return;
    const int32_t stride = (*buffer.get())->rowBytes / kBytesPerPixel;
    if (stride <= 0) return;
    // Never more than the buffer holds, whatever size it was made.
    RECT held = bounds;
    if (services.bounds) services.bounds(buffer.get(), &held);
    int32_t rows = held.bottom - held.top;
    if (rows > height) rows = height;
    const int32_t columns = stride < width ? stride : width;
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(pixels + static_cast<size_t>(row) * width, source + static_cast<size_t>(row) * stride,
                    static_cast<size_t>(columns) * kBytesPerPixel);
    }
}

// The bit count of the host's buffer as a DIB of the 32-bit pixel array can be
// read with: more bits per pixel than the array holds are not.
WORD BufferBitCount(const HostFrameBuffer& buffer) {
    if (!buffer.get()) return 32;
    const int32_t bits = static_cast<int16_t>((*buffer.get())->bitsPerPixel);
    return bits > 0 && bits <= 32 ? static_cast<WORD>(bits) : 32;
}

void DrawColorDepthMessage(HDC dc, int32_t width, int32_t height) {
    const UINT previousAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, width / 2, height / 5, kColorDepthMessage, static_cast<int>(std::strlen(kColorDepthMessage)));
    SetTextAlign(dc, previousAlign);
}

void DrawGuide(HDC dc, int32_t width, int32_t height, double inner, double outer) {
    const int a = static_cast<int>(width * inner);
    const int b = static_cast<int>(height * inner);
    const int c = static_cast<int>(width * outer);
    const int d = static_cast<int>(height * outer);
    const POINT outline[] = {{a, b}, {c, b}, {c, d}, {a, d}, {a, b}};
    Polyline(dc, outline, 5);
}

void DrawGuides(HDC dc, int32_t width, int32_t height) {
    ScopedGdiObj<HPEN> pen(CreatePen(PS_DOT, 1, kGuideColor));
    ScopedSelectObject selected(dc, pen.get());
    DrawGuide(dc, width, height, 0.05, 0.95);
    DrawGuide(dc, width, height, 0.1, 0.9);
}

}  // namespace

int32_t PreviewImageHeight(int32_t frameWidth, int32_t frameHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) return 0;
    const int32_t height = MulDiv(kPreviewWidth, frameHeight, frameWidth);
    return height > 0 && height <= kMaxPreviewHeight ? height : 0;
}

void DrawPreview(CSettingsState& dialog, HDC dc, const RECT& client) {
    if (!dialog.hostRecordRef || !*dialog.hostRecordRef) return;
    const HostRecord& host = **dialog.hostRecordRef;
    const FilterSettings& settings = dialog.workingSettings;
    const int32_t width = client.right - client.left;
    const int32_t height = client.bottom - client.top;
    if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) < 32) {
        DrawColorDepthMessage(dc, width, height);
        return;
    }
    char caption[kCaptionBufferSize] = {};
    ComposePreviewCaption(dialog, caption);

    const int32_t frameHeight = settings.framerect.bottom;
    const int32_t imageHeight = PreviewImageHeight(settings.framerect.right, frameHeight);
    if (imageHeight == 0) return;
    auto* pixels = static_cast<uint32_t*>(
        std::calloc(static_cast<size_t>(kPreviewWidth) * static_cast<size_t>(imageHeight), kBytesPerPixel));
    if (!pixels) return;

    const RECT bounds = {0, 0, kPreviewWidth, imageHeight};
    {
        HostFrameBuffer buffer(host.services ? host.services->frameBuffers : nullptr, bounds);
        FetchFirstFrame(host, buffer, bounds, pixels, kPreviewWidth, imageHeight);

        DibHeader dib = {};
        dib.header.biSize = sizeof(BITMAPINFOHEADER);
        dib.header.biWidth = kPreviewWidth;
        dib.header.biHeight = imageHeight;  // positive: the array's first row is the lowest line
        dib.header.biPlanes = 1;
        dib.header.biBitCount = BufferBitCount(buffer);
        dib.header.biCompression = BI_RGB;
        // GDI and GDI+ failures leave the picture as far as it got, as on a frame.
        CMemBm image;
        image.Create(nullptr, kPreviewWidth, imageHeight, 1, dib.header.biBitCount, nullptr);
        SetDIBits(image.dc(), image.bitmap(), 0, imageHeight, pixels, reinterpret_cast<const BITMAPINFO*>(&dib),
                  DIB_RGB_COLORS);
        if (StartGdiplus()) {
            DrawCaptionOnSurface(settings, image, kPreviewWidth, imageHeight,
                                 static_cast<uint32_t>(frameHeight), caption);
        }
        image.StretchDraw(dc, 0, 0, width, height, SRCCOPY, COLORONCOLOR);
        image.Free();
        DrawGuides(dc, width, height);
    }
    std::free(pixels);
}

void PlaceCaptionAtCursor(CSettingsState& dialog, HWND control, HWND positionPage) {
    POINT cursor = {};
    RECT window = {};
    GetCursorPos(&cursor);
    GetWindowRect(control, &window);
    // The two-pixel client edge is not part of the picture.
    if (!(window.left + 1 < cursor.x && cursor.x < window.right - 1 && window.top + 1 < cursor.y &&
          cursor.y < window.bottom - 1)) {
        return;
    }
    FilterSettings& settings = dialog.workingSettings;
    settings.x = static_cast<double>(cursor.x - window.left - 2) / (window.right - window.left - 4);
    settings.y = static_cast<double>(cursor.y - window.top - 2) / (window.bottom - window.top - 4);
    // The position page takes the new pixels as typed values; the preview is
    // repainted once for the whole click.
    CSettingsState::CBuilding building(dialog);
    if (!positionPage) return;
    ShowNumber(positionPage, IDC_POS_X, PixelOfFraction(settings.x, settings.framerect.right));
    ShowNumber(positionPage, IDC_POS_Y, PixelOfFraction(settings.y, settings.framerect.bottom));
}
