// Self
#include "platform/layer_blend.h"

// std
#include <algorithm>
#include <array>

// The vector paths only where the compiler offers the processor's vector units (SSE2 on every
// x86-64, AVX2 chosen at run time), and only without ZAVRIX_PLAIN_CPP, which keeps to the plain
// path every processor runs (tested here beside the vector one). Every path leaves the same pixels.
#if !defined(ZAVRIX_PLAIN_CPP) && defined(__SSE2__) && defined(__GNUC__) && __has_include(<immintrin.h>)
#define ZAVRIX_BLEND_SSE2 1
#include <immintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#define ZAVRIX_BLEND_AVX2 1
#endif
#endif

namespace platform {

namespace {

// A run ends at this many transparent pixels: fewer are blended through (they leave the target
// as it is) at less than the cost of a run of their own.
constexpr int kGap = 32;
// This many equal pixels make a run of one colour.
constexpr int kUniform = 64;

// x * a / 255 per channel, rounded as Qt's raster engine rounds it (BYTE_MUL), so that a layer
// blended here leaves the very pixels Qt's blend of it leaves.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

inline QRgb over(QRgb dst, QRgb src)
{
    return src + byteMul(dst, 255 - qAlpha(src));
}

// One pixel at a time, the path every processor runs.
[[maybe_unused]] void blendPixelsPlain(QRgb *dst, const QRgb *src, int n)
{
    for (int i = 0; i < n; ++i) {
        // The two ends give what over() gives, without its arithmetic.
        const QRgb s = src[i];
        if (qAlpha(s) == 255)
            dst[i] = s;
        else if (s != 0)
            dst[i] = over(dst[i], s);
    }
}

[[maybe_unused]] void blendColourPlain(QRgb *dst, int n, QRgb colour)
{
    if (qAlpha(colour) == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = over(dst[i], colour);
}

#ifdef ZAVRIX_BLEND_SSE2

// Four pixels at once, the same arithmetic: each channel in a 16-bit lane.
inline __m128i byteMul(__m128i x, __m128i a)
{
    const __m128i mask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(x, mask), a);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(x, 8), a);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(mask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_or_si128(rb, ag);
}

// 255 - alpha of each pixel, in both 16-bit lanes of its 32 bits.
inline __m128i alphaLeft(__m128i src)
{
    __m128i alpha = _mm_srli_epi32(src, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    return _mm_sub_epi16(_mm_set1_epi16(255), alpha);
}

#ifdef ZAVRIX_BLEND_AVX2
// The same eight pixels at once, where the processor has AVX2 (as Qt's own blend does).
[[gnu::target("avx2")]] inline __m256i byteMul8(__m256i x, __m256i a)
{
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(x, mask), a);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    ag = _mm256_andnot_si256(mask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
    return _mm256_or_si256(rb, ag);
}

[[gnu::target("avx2")]] inline __m256i alphaLeft8(__m256i src)
{
    __m256i alpha = _mm256_srli_epi32(src, 24);
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    return _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
}

[[gnu::target("avx2")]] inline __m256i overPixels(__m256i d, __m256i s)
{
    return _mm256_add_epi8(s, byteMul8(d, alphaLeft8(s)));
}

[[gnu::target("avx2")]] inline void blendPixelsAvx2(QRgb *dst, const QRgb *src, int n)
{
    if (n < 8) {
        // The run's pixels in one go, the lanes past its end neither read nor written.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto *d = reinterpret_cast<int *>(dst);
        const __m256i blended = overPixels(_mm256_maskload_epi32(d, lanes),
                                           _mm256_maskload_epi32(reinterpret_cast<const int *>(src), lanes));
        _mm256_maskstore_epi32(d, lanes, blended);
        return;
    }
    // The last eight are blended from the pixels as they were before the others: where they
    // overlap those, they are written again with the same values.
    auto *last = reinterpret_cast<__m256i *>(dst + n - 8);
    const __m256i lastSrc = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + n - 8));
    const __m256i lastBlended = overPixels(_mm256_loadu_si256(last), lastSrc);
    const __m256i alphas = _mm256_set1_epi32(int(0xff000000u));
    for (int i = 0; i + 8 < n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        if (_mm256_testz_si256(s, alphas))
            continue;
        auto *d = reinterpret_cast<__m256i *>(dst + i);
        if (_mm256_testc_si256(s, alphas)) {
            _mm256_storeu_si256(d, s);
            continue;
        }
        _mm256_storeu_si256(d, overPixels(_mm256_loadu_si256(d), s));
    }
    _mm256_storeu_si256(last, lastBlended);
}

// x * a / 255 of a channel as byteMul rounds it, for one a, is (x * m + 2^14) >> 15 for some m
// with most values of a: one multiplication where byteMul takes two and five shifts and adds.
// The m of each a (0: none gives byteMul's rounding for every x), found by trying every x.
struct ScaleByMultiplier {
    std::array<qint16, 256> m {};
    ScaleByMultiplier()
    {
        for (int a = 0; a < 256; ++a) {
            // The range of m that gives every x its value: (x * m + 2^14) >> 15 == byteMul.
            int low = 0, high = 32767;
            for (int x = 1; x < 256; ++x) {
                const int y = int(byteMul(QRgb(x), uint(a)) & 0xff);
                low = std::max(low, (y * 32768 - 16384 + x - 1) / x);
                high = std::min(high, ((y + 1) * 32768 - 1 - 16384) / x);
            }
            if (low > high || low == 0)
                continue;
            bool exact = true;
            for (int x = 0; x < 256 && exact; ++x)
                exact = ((x * low + 16384) >> 15) == int(byteMul(QRgb(x), uint(a)) & 0xff);
            m[size_t(a)] = exact ? qint16(low) : 0;
        }
    }
};

qint16 multiplierOf(uint a)
{
    static const ScaleByMultiplier table;
    return table.m[a & 0xff];
}

[[gnu::target("avx2")]] inline void blendColourAvx2(QRgb *dst, int n, QRgb colour)
{
    if (qAlpha(colour) == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    if (n < 8) {
        for (int i = 0; i < n; ++i)
            dst[i] = over(dst[i], colour);
        return;
    }
    const __m256i s = _mm256_set1_epi32(int(colour));
    auto *last = reinterpret_cast<__m256i *>(dst + n - 8);
    const __m256i lastBlended = overPixels(_mm256_loadu_si256(last), s);
    if (const qint16 m = multiplierOf(255 - qAlpha(colour))) {
        const __m256i times = _mm256_set1_epi16(m), mask = _mm256_set1_epi32(0x00ff00ff);
        for (int i = 0; i + 8 < n; i += 8) {
            auto *d = reinterpret_cast<__m256i *>(dst + i);
            const __m256i x = _mm256_loadu_si256(d);
            const __m256i rb = _mm256_mulhrs_epi16(_mm256_and_si256(x, mask), times);
            const __m256i ag = _mm256_slli_epi16(_mm256_mulhrs_epi16(_mm256_srli_epi16(x, 8), times), 8);
            _mm256_storeu_si256(d, _mm256_add_epi8(s, _mm256_or_si256(rb, ag)));
        }
    } else {
        for (int i = 0; i + 8 < n; i += 8) {
            auto *d = reinterpret_cast<__m256i *>(dst + i);
            _mm256_storeu_si256(d, overPixels(_mm256_loadu_si256(d), s));
        }
    }
    _mm256_storeu_si256(last, lastBlended);
}

// Asked once the processor's features are known, whatever the order of the static initialisers.
bool hasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif // ZAVRIX_BLEND_AVX2

void blendPixelsSse2(QRgb *dst, const QRgb *src, int n)
{
    const __m128i alphas = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i a = _mm_and_si128(s, alphas);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xffff)
            continue;
        auto *d = reinterpret_cast<__m128i *>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas)) == 0xffff) {
            _mm_storeu_si128(d, s);
            continue;
        }
        _mm_storeu_si128(d, _mm_add_epi8(s, byteMul(_mm_loadu_si128(d), alphaLeft(s))));
    }
    for (; i < n; ++i)
        dst[i] = over(dst[i], src[i]);
}

void blendColourSse2(QRgb *dst, int n, QRgb colour)
{
    if (qAlpha(colour) == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    const __m128i s = _mm_set1_epi32(int(colour)), left = alphaLeft(s);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto *d = reinterpret_cast<__m128i *>(dst + i);
        _mm_storeu_si128(d, _mm_add_epi8(s, byteMul(_mm_loadu_si128(d), left)));
    }
    for (; i < n; ++i)
        dst[i] = over(dst[i], colour);
}
#endif // ZAVRIX_BLEND_SSE2

} // namespace

LayerRuns layerRuns(const QImage &layer)
{
    LayerRuns out;
    std::vector<LayerRun> &runs = out.runs;
    const int width = layer.width();
    for (int y = 0; y < layer.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        // The pixels of a run under way, from its first to its last that is not transparent.
        int pixelsFrom = -1, pixelsEnd = -1;
        const auto endPixels = [&] {
            if (pixelsFrom < 0)
                return;
            runs.push_back({y, pixelsFrom, pixelsEnd - pixelsFrom, QRgb(out.pixels.size()), false});
            out.pixels.insert(out.pixels.end(), row + pixelsFrom, row + pixelsEnd);
            pixelsFrom = -1;
        };
        for (int x = 0; x < width;) {
            const QRgb value = row[x];
            int end = x + 1;
            while (end < width && row[end] == value)
                ++end;
            if (value == 0) {
                if (end - x >= kGap)
                    endPixels();
            } else if (end - x >= kUniform) {
                endPixels();
                runs.push_back({y, x, end - x, value, true});
            } else {
                if (pixelsFrom < 0)
                    pixelsFrom = x;
                pixelsEnd = end;
            }
            x = end;
        }
        endPixels();
    }
    out.runs.shrink_to_fit();
    out.pixels.shrink_to_fit();
    return out;
}

QImage layerImage(const LayerRuns &layer, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (image.isNull())
        return image;
    for (const LayerRun &run : layer.runs) {
        if (run.y < 0 || run.y >= size.height() || run.x < 0 || run.length <= 0 || run.x + run.length > size.width())
            continue;
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(run.y)) + run.x;
        if (run.uniform)
            std::fill(row, row + run.length, run.colour);
        else
            std::copy_n(layer.pixels.data() + run.colour, run.length, row);
    }
    return image;
}

namespace {

// The runs' pixels within area, by the blends given: the run's loop and its blends compiled
// together for the processor they are for, where a call per run cost as much as a short run.
template<void (*Colour)(QRgb *, int, QRgb), void (*Pixels)(QRgb *, const QRgb *, int)>
[[gnu::always_inline]] inline void blendEachRun(QImage &target, const LayerRuns &layer, QPoint at, const QRect &area)
{
    uchar *const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const LayerRun &run : layer.runs) {
        const int y = at.y() + run.y;
        if (y < area.top() || y > area.bottom())
            continue;
        const int from = at.x() + run.x, skipped = std::max(0, area.left() - from);
        const int n = std::min(from + run.length, area.right() + 1) - from - skipped;
        if (n <= 0)
            continue;
        QRgb *dst = reinterpret_cast<QRgb *>(bits + y * stride) + from + skipped;
        if (run.uniform)
            Colour(dst, n, run.colour);
        else
            Pixels(dst, layer.pixels.data() + run.colour + skipped, n);
    }
}

#ifdef ZAVRIX_BLEND_AVX2
[[gnu::target("avx2")]] void blendRunsAvx2(QImage &target, const LayerRuns &layer, QPoint at, const QRect &area)
{
    blendEachRun<blendColourAvx2, blendPixelsAvx2>(target, layer, at, area);
}
#endif

} // namespace

void blendRuns(QImage &target, const LayerRuns &layer, QPoint at, const QRect &within)
{
    const QRect area = within & target.rect();
    if (area.isEmpty())
        return;
#if defined(ZAVRIX_BLEND_AVX2)
    if (hasAvx2())
        blendRunsAvx2(target, layer, at, area);
    else
        blendEachRun<blendColourSse2, blendPixelsSse2>(target, layer, at, area);
#elif defined(ZAVRIX_BLEND_SSE2)
    blendEachRun<blendColourSse2, blendPixelsSse2>(target, layer, at, area);
#else
    blendEachRun<blendColourPlain, blendPixelsPlain>(target, layer, at, area);
#endif
}

const char *blendRunsPath()
{
#if defined(ZAVRIX_BLEND_AVX2)
    return hasAvx2() ? "avx2" : "sse2";
#elif defined(ZAVRIX_BLEND_SSE2)
    return "sse2";
#else
    return "plain";
#endif
}

} // namespace platform
