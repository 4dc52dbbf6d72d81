#include "plugin/render/CaptionDrawing.h"

#include <cstring>
#include <cwchar>

#include "plugin/host/FilterSettings.h"
#include "plugin/host/PluginModule.h"
#include "plugin/host/ProcessLock.h"
#include "plugin/render/FrameCompositing.h"

using namespace Gdiplus::DllExports;

namespace {

// A surface above this size (far beyond any video frame) is given back after its
// frame rather than kept.
constexpr int64_t kMaxKeptSurfaceBytes = int64_t{64} << 20;

CProcessLock keptLock;
CCaptionDrawing* keptDrawing = nullptr;
// Claimed by the frame that draws with it. The lock guards only the claim: a critical
// section lets the thread that holds it in again, and a thread that draws inside its
// own frame must not be given the drawing in use.
bool keptClaimed = false;

}  // namespace

bool CCaptionDrawing::Prepare(const FilterSettings& settings, int32_t width, int32_t height, int32_t bitCount,
                              uint32_t fontReferenceHeight, const char* caption) {
    PrepareSurface(width, height, bitCount);
    if (!surface_.created()) return false;

    PrepareFont(CaptionFont(settings, surface_.dc(), height, fontReferenceHeight),
                GetDeviceCaps(surface_.dc(), LOGPIXELSY));

    wchar_t text[kCaptionUnits];
    ConvertCaption(caption, codePage, text);
    const Gdiplus::PointF anchor = CaptionAnchor(settings, width, height);
    args_.settings = &settings;
    args_.graphics = nullptr;
    // Compared bit for bit, so that a NaN anchor (a damaged project) matches itself.
    const bool sameLayout = layout_ && std::wcscmp(text, text_) == 0 &&
                            std::memcmp(&anchor, &anchor_, sizeof anchor) == 0 && settings.align == align_ &&
                            settings.angle == angle_;
    if (sameLayout) return true;
    std::memcpy(text_, text, sizeof text_);
    anchor_ = anchor;
    align_ = settings.align;
    angle_ = settings.angle;
    args_.font = font_.get();
    args_.anchor = anchor_;
    args_.text = text_;
    layout_ = std::make_unique<CCaptionLayout>(args_);
    return true;
}

void CCaptionDrawing::PrepareSurface(int32_t width, int32_t height, int32_t bitCount) {
    if (surface_.created() && surface_.width() == width && surface_.height() == height &&
        surfaceBitCount_ == bitCount) {
        return;
    }
    surface_.Free();
    surface_.Create(nullptr, width, height, 1, bitCount, nullptr);
    surfaceBitCount_ = bitCount;
}

void CCaptionDrawing::PrepareFont(const LOGFONTA& font, int32_t dpi) {
    if (font_.get() && fontDpi_ == dpi && std::memcmp(&fontKey_, &font, sizeof font) == 0) return;
    // The layout holds glyphs of the old font.
    layout_.reset();
    GdipCreateFontFromLogfontA(surface_.dc(), &font, font_.Receive());
    fontKey_ = font;
    fontDpi_ = dpi;
}

void CCaptionDrawing::Free() {
    layout_.reset();
    font_.Reset();
    surface_.Free();
    args_ = {};
}

CKeptCaptionDrawing::CKeptCaptionDrawing() {
    if (keptLock.Enter()) {
        if (!keptClaimed) {
            if (!keptDrawing) keptDrawing = new CCaptionDrawing;
            keptClaimed = true;
            claimed_ = true;
            drawing_ = keptDrawing;
        }
        keptLock.Leave();
    }
    if (!claimed_) {
        own_ = std::make_unique<CCaptionDrawing>();
        drawing_ = own_.get();
    }
}

CKeptCaptionDrawing::~CKeptCaptionDrawing() {
    if (!claimed_) return;
    const CMemBm& surface = drawing_->surface();
    if (int64_t{surface.width()} * surface.height() * 4 > kMaxKeptSurfaceBytes) drawing_->Free();
    // Entered once already, so made.
    keptLock.Enter();
    keptClaimed = false;
    keptLock.Leave();
}

void ForgetKeptCaptionDrawing() {
    if (!keptLock.Enter()) return;
    delete keptDrawing;
    keptDrawing = nullptr;
    keptLock.Leave();
}
