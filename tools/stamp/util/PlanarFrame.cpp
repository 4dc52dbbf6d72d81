#include "tools/stamp/util/PlanarFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

const PlanarLayout kLayouts[] = {
    {"yuv420p", 2, 2},
    {"yuv411p", 4, 1},
    {"yuv422p", 2, 1},
    {"yuv444p", 1, 1},
};

// BT.601 in 16-bit fixed point, limited range: Y 16..235 and U, V 16..240 for
// R, G, B 0..255. Rounded so that each chroma row sums to zero and the luma row
// to 219/255: greys come out with U = V = 128 and white as Y = 235 exactly.
constexpr int32_t kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);
constexpr int32_t kYFromR = 16829, kYFromG = 33039, kYFromB = 6416;
constexpr int32_t kUFromR = -9714, kUFromG = -19070, kUFromB = 28784;
constexpr int32_t kVFromR = 28784, kVFromG = -24103, kVFromB = -4681;
constexpr int32_t kRgbFromY = 76309, kRFromV = 104597, kGFromU = 25675, kGFromV = 53279, kBFromU = 132201;

constexpr uint32_t kColourBits = 0x00FFFFFFu;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Clamp8(int32_t value) {
    return static_cast<uint32_t>(std::min(std::max(value >> kShift, 0), 255));
}

// A pixel's colours weighted, in fixed point: luma less 16, or chroma less 128.
int32_t Weighted(uint32_t pixel, int32_t fromR, int32_t fromG, int32_t fromB) {
    const int32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    return fromR * r + fromG * g + fromB * b;
}

// Pixels looked at together for a change of colour; a whole number of blocks.
constexpr int32_t kGroupPixels = 8;

// Whether any of kGroupPixels pixels changed colour (alpha aside).
bool GroupChanged(const uint32_t* before, const uint32_t* after) {
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(kColourBits));
    const __m128i first = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(after)));
    const __m128i second = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 4)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + 4)));
    const __m128i differences = _mm_and_si128(_mm_or_si128(first, second), colour);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differences, _mm_setzero_si128())) != 0xFFFF;
#else
    uint32_t differences = 0;
    for (int32_t i = 0; i < kGroupPixels; ++i) differences |= before[i] ^ after[i];
    return (differences & kColourBits) != 0;
#endif
}

uint8_t LumaOf(uint32_t pixel) {
    return static_cast<uint8_t>((Weighted(pixel, kYFromR, kYFromG, kYFromB) + (16 << kShift) + kHalf) >> kShift);
}

// The mean of `count` fixed-point chroma values less 128, rounded, as a sample.
// Each value is above -128, so the sum offset by 128 a value is positive.
uint8_t MeanChroma(int32_t sum, int32_t count) {
    const int32_t mean = (sum + count * (128 << kShift) + count * kHalf) / (count << kShift);
    return static_cast<uint8_t>(std::min(std::max(mean, 0), 255));
}

// A chroma row's contributions to each colour, a value a chroma sample, in
// fixed point with the rounding half included; a pixel takes its block's sample.
struct ChromaTerms {
    const int32_t* red;
    const int32_t* green;
    const int32_t* blue;
    int32_t blockShift;  // log2 of the block's width
};

// log2 of a block width (1, 2 or 4).
int32_t BlockShift(int32_t blockWidth) {
    int32_t shift = 0;
    while ((1 << shift) < blockWidth) ++shift;
    return shift;
}

uint32_t PixelOf(uint8_t luma, const ChromaTerms& terms, int32_t x) {
    const int32_t scaled = kRgbFromY * (luma - 16);
    const int32_t sample = x >> terms.blockShift;
    return kOpaque | Clamp8(scaled + terms.red[sample]) << 16 | Clamp8(scaled + terms.green[sample]) << 8 |
           Clamp8(scaled + terms.blue[sample]);
}

#if defined(__SSE2__)
// Eight pixels' values of one colour, from x on, as bytes in the low half, for
// blocks 1, 2 or 4 pixels wide: the same sums, shift and clamp as PixelOf, the
// clamp done by the saturating packs.
__m128i ChannelBytes(__m128i scaledLow, __m128i scaledHigh, const int32_t* terms, int32_t blockShift, int32_t x) {
    __m128i low;
    __m128i high;
    if (blockShift == 0) {
        low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + x));
        high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + x + 4));
    } else if (blockShift == 1) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + x / 2));
        low = _mm_unpacklo_epi32(samples, samples);
        high = _mm_unpackhi_epi32(samples, samples);
    } else {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(terms + x / 4));
        low = _mm_shuffle_epi32(samples, 0x00);
        high = _mm_shuffle_epi32(samples, 0x55);
    }
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(scaledLow, low), kShift),
                                          _mm_srai_epi32(_mm_add_epi32(scaledHigh, high), kShift));
    return _mm_packus_epi16(words, words);
}

#define KRONEX_AVX2 __attribute__((target("avx2")))
// Vectors passed by value would go through memory on Windows.
#define KRONEX_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Sixteen pixels' terms of one colour, from x on, as two vectors of eight.
KRONEX_AVX2_INLINE void SpreadTerms(const int32_t* terms, int32_t blockShift, int32_t x, __m256i* first,
                                     __m256i* second) {
    if (blockShift == 0) {
        *first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + x));
        *second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + x + 8));
    } else if (blockShift == 1) {
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + x / 2));
        *first = _mm256_permutevar8x32_epi32(samples, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        *second = _mm256_permutevar8x32_epi32(samples, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
    } else {
        const __m256i samples =
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + x / 4)));
        *first = _mm256_permutevar8x32_epi32(samples, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
        *second = _mm256_permutevar8x32_epi32(samples, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
    }
}

// Sixteen pixels' values of one colour as bytes, in each 128-bit lane's low
// half: pixels 0-3 and 8-11 in the first lane, 4-7 and 12-15 in the second (the
// packs work lane by lane). The same sums, shift and clamp as PixelOf.
KRONEX_AVX2_INLINE __m256i ChannelBytes16(__m256i scaledFirst, __m256i scaledSecond, const int32_t* terms,
                                          int32_t blockShift, int32_t x) {
    __m256i first;
    __m256i second;
    SpreadTerms(terms, blockShift, x, &first, &second);
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(scaledFirst, first), kShift),
                                             _mm256_srai_epi32(_mm256_add_epi32(scaledSecond, second), kShift));
    return _mm256_packus_epi16(words, words);
}

// Sixteen pixels at a time where the processor has AVX2; returns where it stopped.
KRONEX_AVX2 int32_t ConvertLineAvx2(const uint8_t* luma, const ChromaTerms& terms, int32_t width, uint32_t* out) {
    const __m256i sixteen = _mm256_set1_epi32(16);
    const __m256i factor = _mm256_set1_epi32(kRgbFromY);
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i yFirst = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x))), sixteen);
        const __m256i ySecond = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x + 8))), sixteen);
        const __m256i scaledFirst = _mm256_mullo_epi32(yFirst, factor);
        const __m256i scaledSecond = _mm256_mullo_epi32(ySecond, factor);
        const __m256i blueGreen =
            _mm256_unpacklo_epi8(ChannelBytes16(scaledFirst, scaledSecond, terms.blue, terms.blockShift, x),
                                 ChannelBytes16(scaledFirst, scaledSecond, terms.green, terms.blockShift, x));
        const __m256i redAlpha = _mm256_unpacklo_epi8(
            ChannelBytes16(scaledFirst, scaledSecond, terms.red, terms.blockShift, x), opaque);
        // Lane by lane the low words hold pixels 0-3 and 4-7, the high ones 8-11
        // and 12-15: in order, as stored.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_unpacklo_epi16(blueGreen, redAlpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_unpackhi_epi16(blueGreen, redAlpha));
    }
    return x;
}

// A chroma row's terms as ToBgra's loop makes them, eight samples at a time;
// returns where it stopped.
KRONEX_AVX2 int32_t ChromaTermsAvx2(const uint8_t* uRow, const uint8_t* vRow, int32_t samples, int32_t* red,
                                    int32_t* green, int32_t* blue) {
    const __m256i middle = _mm256_set1_epi32(128);
    const __m256i half = _mm256_set1_epi32(kHalf);
    int32_t cx = 0;
    for (; cx + 8 <= samples; cx += 8) {
        const __m256i u = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(uRow + cx))), middle);
        const __m256i v = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vRow + cx))), middle);
        const __m256i r = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(kRFromV)), half);
        const __m256i g = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(-kGFromU)),
                                                            _mm256_mullo_epi32(v, _mm256_set1_epi32(-kGFromV))),
                                           half);
        const __m256i b = _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(kBFromU)), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + cx), r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + cx), g);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + cx), b);
    }
    return cx;
}

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// One picture line from its luma and its chroma terms, sixteen or eight pixels
// at a time where AVX2 or SSE2 is there; every pixel comes out as PixelOf makes
// it.
void ConvertLine(const uint8_t* luma, const ChromaTerms& terms, int32_t width, uint32_t* out) {
    int32_t x = 0;
#if defined(__SSE2__)
    if (hasAvx2) x = ConvertLineAvx2(luma, terms, width, out);
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi16(16);
    // kRgbFromY does not fit 16 bits: its product is y << 16 plus the rest's.
    static_assert(kRgbFromY > 65536 && kRgbFromY - 65536 < 32768, "luma factor splits at 2^16");
    const __m128i restOfFactor = _mm_set1_epi16(kRgbFromY - 65536);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 8 <= width; x += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x));
        const __m128i y = _mm_sub_epi16(_mm_unpacklo_epi8(bytes, zero), sixteen);
        const __m128i productLow = _mm_mullo_epi16(y, restOfFactor);
        const __m128i productHigh = _mm_mulhi_epi16(y, restOfFactor);
        const __m128i scaledLow =
            _mm_add_epi32(_mm_unpacklo_epi16(productLow, productHigh), _mm_unpacklo_epi16(zero, y));
        const __m128i scaledHigh =
            _mm_add_epi32(_mm_unpackhi_epi16(productLow, productHigh), _mm_unpackhi_epi16(zero, y));
        const __m128i blueGreen =
            _mm_unpacklo_epi8(ChannelBytes(scaledLow, scaledHigh, terms.blue, terms.blockShift, x),
                              ChannelBytes(scaledLow, scaledHigh, terms.green, terms.blockShift, x));
        const __m128i redAlpha =
            _mm_unpacklo_epi8(ChannelBytes(scaledLow, scaledHigh, terms.red, terms.blockShift, x), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
    }
#endif
    for (; x < width; ++x) out[x] = PixelOf(luma[x], terms, x);
}

}  // namespace

const PlanarLayout* PlanarLayoutNamed(const std::string& pixelFormat) {
    for (const PlanarLayout& layout : kLayouts) {
        if (pixelFormat == layout.pixelFormat) return &layout;
    }
    return nullptr;
}

CPlanarFrame::CPlanarFrame(const PlanarLayout& layout, int32_t width, int32_t height)
    : layout_(layout),
      width_(width),
      height_(height),
      chromaWidth_((width + layout.blockWidth - 1) / layout.blockWidth),
      chromaHeight_((height + layout.blockHeight - 1) / layout.blockHeight),
      lumaBytes_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      chromaBytes_(static_cast<size_t>(chromaWidth_) * static_cast<size_t>(chromaHeight_)) {}

void CPlanarFrame::ToBgra(const uint8_t* planes, uint8_t* bgra) const {
    // Each chroma row's terms serve all its picture lines.
    const int32_t samples = chromaWidth_;
    std::vector<int32_t> terms(3 * static_cast<size_t>(samples));
    int32_t* red = terms.data();
    int32_t* green = red + samples;
    int32_t* blue = green + samples;
    const ChromaTerms row = {red, green, blue, BlockShift(layout_.blockWidth)};
    for (int32_t cy = 0; cy < chromaHeight_; ++cy) {
        const uint8_t* uRow = planes + lumaBytes_ + static_cast<size_t>(cy) * samples;
        const uint8_t* vRow = uRow + chromaBytes_;
        int32_t cx = 0;
#if defined(__SSE2__)
        if (hasAvx2) cx = ChromaTermsAvx2(uRow, vRow, samples, red, green, blue);
#endif
        for (; cx < samples; ++cx) {
            const int32_t u = uRow[cx] - 128;
            const int32_t v = vRow[cx] - 128;
            red[cx] = kRFromV * v + kHalf;
            green[cx] = -kGFromU * u - kGFromV * v + kHalf;
            blue[cx] = kBFromU * u + kHalf;
        }
        const int32_t endLine = std::min(height_, (cy + 1) * layout_.blockHeight);
        for (int32_t y = cy * layout_.blockHeight; y < endLine; ++y) {
            const uint8_t* luma = planes + static_cast<size_t>(y) * width_;
            uint32_t* out = reinterpret_cast<uint32_t*>(bgra) + static_cast<size_t>(height_ - 1 - y) * width_;
            ConvertLine(luma, row, width_, out);
        }
    }
}

void CPlanarFrame::MergeChanges(const uint8_t* before, const uint8_t* after, uint8_t* planes) const {
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int32_t cy = 0; cy < chromaHeight_; ++cy) {
        // The block row's picture lines lie side by side in the bottom-up rows:
        // one comparison skips the rows the caption does not reach.
        const int32_t lastLine = std::min(height_, (cy + 1) * layout_.blockHeight) - 1;
        const size_t offset = static_cast<size_t>(height_ - 1 - lastLine) * rowBytes;
        const size_t lines = static_cast<size_t>(lastLine - cy * layout_.blockHeight + 1);
        if (std::memcmp(before + offset, after + offset, lines * rowBytes) == 0) continue;
        MergeBlockRow(cy, reinterpret_cast<const uint32_t*>(before), reinterpret_cast<const uint32_t*>(after),
                      planes);
    }
}

void CPlanarFrame::MergeBlockRow(int32_t chromaRow, const uint32_t* before, const uint32_t* after,
                                 uint8_t* planes) const {
    uint8_t* uPlane = planes + lumaBytes_ + static_cast<size_t>(chromaRow) * chromaWidth_;
    uint8_t* vPlane = uPlane + chromaBytes_;
    const int32_t firstLine = chromaRow * layout_.blockHeight;
    const int32_t endLine = std::min(height_, firstLine + layout_.blockHeight);
    const auto mergeBlock = [&](int32_t cx) {
        const int32_t firstColumn = cx * layout_.blockWidth;
        const int32_t endColumn = std::min(width_, firstColumn + layout_.blockWidth);
        int32_t pixels = 0;
        int32_t changed = 0;
        int32_t uSum = 0;
        int32_t vSum = 0;
        for (int32_t y = firstLine; y < endLine; ++y) {
            const size_t row = static_cast<size_t>(height_ - 1 - y) * width_;
            for (int32_t x = firstColumn; x < endColumn; ++x) {
                ++pixels;
                const uint32_t pixel = after[row + x];
                if (((pixel ^ before[row + x]) & kColourBits) == 0) continue;
                ++changed;
                planes[static_cast<size_t>(y) * width_ + x] = LumaOf(pixel);
                uSum += Weighted(pixel, kUFromR, kUFromG, kUFromB);
                vSum += Weighted(pixel, kVFromR, kVFromG, kVFromB);
            }
        }
        if (changed == 0) return;
        const int32_t unchanged = pixels - changed;
        uSum += unchanged * (uPlane[cx] - 128) * (1 << kShift);
        vSum += unchanged * (vPlane[cx] - 128) * (1 << kShift);
        uPlane[cx] = MeanChroma(uSum, pixels);
        vPlane[cx] = MeanChroma(vSum, pixels);
    };
    // Most of a caption's rows is left as it was: eight columns at a time are
    // passed over whole where none of their pixels changed colour.
    const int32_t groupBlocks = kGroupPixels / layout_.blockWidth;
    int32_t cx = 0;
    for (; (cx + groupBlocks) * layout_.blockWidth <= width_; cx += groupBlocks) {
        bool changed = false;
        for (int32_t y = firstLine; y < endLine && !changed; ++y) {
            const size_t start = static_cast<size_t>(height_ - 1 - y) * width_ + cx * layout_.blockWidth;
            changed = GroupChanged(before + start, after + start);
        }
        if (!changed) continue;
        for (int32_t block = cx; block < cx + groupBlocks; ++block) mergeBlock(block);
    }
    for (; cx < chromaWidth_; ++cx) mergeBlock(cx);
}
