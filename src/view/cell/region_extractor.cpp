#include "view/cell/region_extractor.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
// Local
#include "model/pixel_kernels.h"

namespace {

// Raises a width to the next multiple of 4, as DWORD-aligned 8-bit rows need.
int alignedWidth(int width)
{
    return ((width * 8 + 31) >> 5) * 4;
}

void alignRect(platform::Rect &r)
{
    r.right = r.left + alignedWidth(r.width());
    r.bottom = r.top + alignedWidth(r.height());
}

int alignedStride(int width, int samples)
{
    return alignedWidth(width * samples);
}

inline uint8_t lerpByte(int a, int b, double t)
{
    return uint8_t(int(a + (b - a) * t));
}

inline int clampByte(double v)
{
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return int(v);
}

} // namespace

namespace {

// Destination pixel (j, i) samples the source at (ox + j / sx, oy + i / sy); coordinates past
// the source take its edge pixels.
void bilinearMapped(const uint8_t *src, size_t stride, uint8_t *dst, int w, int h, int dw, int dh, int n, double ox,
                    double oy, double sx, double sy)
{
    // The source columns and weights of every destination column, worked out once.
    struct Tap {
        size_t from, to; // byte offsets of the two source pixels in a row
        double t;
    };
    std::vector<Tap> columns(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j) {
        const double fx = ox + j / sx;
        const int x0 = int(std::floor(fx));
        columns[size_t(j)] = {size_t(std::clamp(x0, 0, w - 1)) * n, size_t(std::clamp(x0 + 1, 0, w - 1)) * n, fx - x0};
    }
    // The horizontal pass of one source row serves every output row that reads it: a band keeps
    // the two rows it passed last, so a zoomed-in image passes each source row once instead of
    // twice per output row. The bytes are those of a pass per output pixel.
    const size_t rowValues = size_t(dw) * size_t(n);
    ForEachRowBand(dh, long(dw) * dh * n, [&](int first, int end) {
        std::vector<uint8_t> passed(2 * rowValues);
        uint8_t *upperValues = passed.data();
        uint8_t *lowerValues = upperValues + rowValues;
        int upperRow = -1, lowerRow = -1;
        auto horizontal = [&](int y, uint8_t *out) {
            const uint8_t *row = src + size_t(y) * stride;
            if (n == 1) {
                for (int j = 0; j < dw; ++j) {
                    const Tap &c = columns[size_t(j)];
                    out[j] = lerpByte(row[c.from], row[c.to], c.t);
                }
                return;
            }
            for (int j = 0; j < dw; ++j) {
                const Tap &c = columns[size_t(j)];
                for (int k = 0; k < n; ++k)
                    *out++ = lerpByte(row[c.from + k], row[c.to + k], c.t);
            }
        };
        for (int i = first; i < end; ++i) {
            const double fy = oy + i / sy;
            const int y0 = int(std::floor(fy));
            const double ty = fy - y0;
            const int upper = std::clamp(y0, 0, h - 1);
            const int lower = std::clamp(y0 + 1, 0, h - 1);
            if (upper != upperRow) {
                if (upper == lowerRow) {
                    std::swap(upperValues, lowerValues);
                    std::swap(upperRow, lowerRow);
                } else {
                    horizontal(upper, upperValues);
                    upperRow = upper;
                }
            }
            if (lower != lowerRow) {
                if (lower == upperRow)
                    std::memcpy(lowerValues, upperValues, rowValues);
                else
                    horizontal(lower, lowerValues);
                lowerRow = lower;
            }
            uint8_t *out = dst + size_t(i) * rowValues;
            // The same double operations per value on vector units: the very bytes, a few at once.
#pragma omp simd
            for (size_t v = 0; v < rowValues; ++v)
                out[v] = lerpByte(upperValues[v], lowerValues[v], ty);
        }
    });
}

// The four weights of the Keys kernel and of the cubic B-spline at fraction t. Every use of a
// kernel goes through these, with the sum taken in one order, so that weights worked out once
// per row or column give the very bytes of a weight worked out per pixel.
void keysWeights(double t, double a, double w[4])
{
    const double c = t + 1, d = 1 - t, e = 2 - t;
    w[0] = a * c * c * c - 5 * a * c * c + 8 * a * c - 4 * a;
    w[1] = (a + 2) * t * t * t - (a + 3) * t * t + 1;
    w[2] = (a + 2) * d * d * d - (a + 3) * d * d + 1;
    w[3] = a * e * e * e - 5 * a * e * e + 8 * a * e - 4 * a;
}

void bsplineWeights(double t, double w[4])
{
    const double c = t + 1, d = 1 - t, e = 2 - t;
    w[0] = -0.16666667 * c * c * c + c * c - 2 * c + 1.33333;
    w[1] = 0.5 * t * t * t - t * t + 0.666666667;
    w[2] = 0.5 * d * d * d - d * d + 0.666666667;
    w[3] = -0.16666667 * e * e * e + e * e - 2 * e + 1.33333;
}

inline int weighted(double p0, double p1, double p2, double p3, const double w[4])
{
    return clampByte(p0 * w[0] + p1 * w[1] + p2 * w[2] + p3 * w[3]);
}

// Separable: each output pixel takes four horizontal passes, rounded to bytes, and one vertical
// pass over them; a column that falls on a source pixel (fraction 0) takes the vertical pass
// alone, always with the interpolating kernel. The taps and weights of every output column and
// row are worked out once, and the rows are shared out over the kernel threads.
void bicubicMapped(const uint8_t *src, size_t stride, uint8_t *dst, int w, int h, int dw, int dh, int n, int bspline,
                   double a, double ox, double oy, double sx, double sy)
{
    struct Taps {
        size_t at[4]; // byte offsets of the four source pixels in a row
        double w[4];  // the kernel's weights
        bool onPixel; // fraction 0
    };
    auto kernelWeights = [&](double t, double weights[4]) {
        if (bspline)
            bsplineWeights(t, weights);
        else
            keysWeights(t, a, weights);
    };
    std::vector<Taps> columns(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j) {
        const double fx = ox + j / sx;
        const int x0 = int(std::floor(fx));
        Taps &c = columns[size_t(j)];
        for (int k = 0; k < 4; ++k)
            c.at[k] = size_t(std::clamp(x0 - 1 + k, 0, w - 1)) * size_t(n);
        c.onPixel = fx - x0 == 0;
        kernelWeights(fx - x0, c.w);
    }
    // The horizontal passes of one source row serve every output row that reads it: a band
    // keeps the last four rows it passed (all an output row needs), so a zoomed-in image
    // passes each source row once instead of once per output row.
    const size_t rowValues = size_t(dw) * size_t(n);
    ForEachRowBand(dh, long(dw) * dh * n, [&](int first, int end) {
        struct Passed {
            int y = -1;
            std::vector<uint8_t> values;
        };
        Passed passed[4];
        for (Passed &p : passed)
            p.values.resize(rowValues);
        auto horizontal = [&](int y, const int keep[4]) -> const uint8_t * {
            Passed *slot = nullptr;
            for (Passed &p : passed) {
                if (p.y == y)
                    return p.values.data();
                if (!slot && std::find(keep, keep + 4, p.y) == keep + 4)
                    slot = &p;
            }
            slot->y = y;
            const uint8_t *row = src + size_t(y) * stride;
            uint8_t *out = slot->values.data();
            for (int j = 0; j < dw; ++j) {
                const Taps &c = columns[size_t(j)];
                if (c.onPixel)
                    continue; // read from the source itself
                for (int k = 0; k < n; ++k) {
                    const uint8_t *r = row + k;
                    out[size_t(j) * n + k] = uint8_t(weighted(r[c.at[0]], r[c.at[1]], r[c.at[2]], r[c.at[3]], c.w));
                }
            }
            return slot->values.data();
        };
        for (int i = first; i < end; ++i) {
            const double fy = oy + i / sy;
            const int y0 = int(std::floor(fy));
            const double ty = fy - y0;
            int ys[4];
            const uint8_t *rows[4];
            for (int r = 0; r < 4; ++r) {
                ys[r] = std::clamp(y0 - 1 + r, 0, h - 1);
                rows[r] = src + size_t(ys[r]) * stride;
            }
            const uint8_t *q[4];
            for (int r = 0; r < 4; ++r)
                q[r] = horizontal(ys[r], ys);
            double keys[4], vertical[4];
            keysWeights(ty, a, keys);
            kernelWeights(ty, vertical);
            uint8_t *out = dst + size_t(i) * rowValues;
            for (int j = 0; j < dw; ++j) {
                const Taps &c = columns[size_t(j)];
                const size_t at = size_t(j) * n;
                for (int k = 0; k < n; ++k) {
                    int value;
                    if (c.onPixel) {
                        const size_t x = c.at[1] + size_t(k);
                        value = weighted(rows[0][x], rows[1][x], rows[2][x], rows[3][x], keys);
                    } else {
                        value = weighted(q[0][at + k], q[1][at + k], q[2][at + k], q[3][at + k], vertical);
                    }
                    out[at + k] = uint8_t(value);
                }
            }
        }
    });
}

bool validSizes(const uint8_t *src, const uint8_t *dst, int w, int h, int dw, int dh, int n)
{
    return src && dst && w > 0 && h > 0 && dw > 0 && dh > 0 && n > 0;
}

} // namespace

RegionExtractor::RegionExtractor(const Source &source)
    : m_source(source)
{ }

bool RegionExtractor::PlaceImage(const Source &s, QRectF &placement)
{
    const platform::Rect &shown = s.imageRect;
    if (s.width < 0 || s.height < 0 || shown.width() <= 0 || shown.height() <= 0)
        return false;
    const platform::Rect on
        = s.imageScreenRect.isEmpty() ? platform::Rect(0, 0, s.areaWidth, s.areaHeight) : s.imageScreenRect;
    const double sx = double(on.width()) / shown.width();
    const double sy = double(on.height()) / shown.height();
    // The image's left edge and its top row (bottom-up row H), on screen.
    const double x = on.left - shown.left * sx;
    const double y = on.top + (shown.bottom - double(s.height)) * sy;
    placement = QRectF(float(x - 0.5), float(y - 0.5), float(s.width * sx), float(s.height * sy));
    return true;
}

platform::Rect RegionExtractor::ComputeSourceRect(const Source &s, const QRectF &p)
{
    const float x = float(p.x()), y = float(p.y()), width = float(p.width()), height = float(p.height());
    const double aw = s.areaWidth, ah = s.areaHeight;
    if (x > aw || y > ah || x + width < 0 || y + height < 0 || width <= 0 || height <= 0)
        return {};
    const double kx = s.width / double(width);
    const double ky = s.height / double(height);
    platform::Rect r;
    r.left = x > 0 ? 0 : int(-x * kx);
    r.right = x + width > aw ? int(s.width - (x + width - aw) * kx) : s.width;
    r.top = y > 0 ? 0 : int(-y * ky);
    r.bottom = y + height < ah ? s.height : int(s.height - (y + height - ah) * ky);
    alignRect(r);
    r.right = std::min(r.right, s.width);
    r.bottom = std::min(r.bottom, s.height);
    return r;
}

platform::Rect RegionExtractor::ComputeOutputRect(const Source &s, const QRectF &p)
{
    // The placement sits half a pixel before the image's edge; the output starts at the edge
    // itself and reaches past its last pixel, so that the interpolated image lands where the
    // plain one does and keeps its last row and column.
    const double x = float(p.x()) + 0.5, y = float(p.y()) + 0.5;
    const double width = float(p.width()), height = float(p.height());
    platform::Rect r(int(std::floor(x)), int(std::floor(y)), int(std::ceil(x + width)), int(std::ceil(y + height)));
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, s.areaWidth);
    r.bottom = std::min(r.bottom, s.areaHeight);
    alignRect(r);
    return r;
}

platform::Rect RegionExtractor::ComputeBlitSourceRect(const Source &s, const QRectF &p, const platform::Rect &out)
{
    platform::Rect r;
    r.left = p.x() < 0 ? 0 : -out.left;
    r.right = int(r.left + double(s.areaWidth));
    r.top = out.top - int(double(s.areaHeight) - out.height());
    r.bottom = out.top + out.height();
    alignRect(r);
    return r;
}

int RegionExtractor::Extract()
{
    const Source &s = m_source;
    if (!s.buffer)
        return 0;
    // Modes other than bilinear and bicubic resample nothing: drawing the zero-filled output
    // would show a black image, so the caller draws the whole buffer instead.
    if (s.mode != 1 && s.mode != 2)
        return 0;
    if (!PlaceImage(s, m_placement))
        return 0;
    m_sourceRect = ComputeSourceRect(s, m_placement);
    if (!m_sourceRect.isEmpty()) {
        m_outputRect = ComputeOutputRect(s, m_placement);
        m_blitSourceRect = ComputeBlitSourceRect(s, m_placement, m_outputRect);
    }
    if (m_sourceRect.width() <= 0 || m_sourceRect.height() <= 0 || m_outputRect.isEmpty())
        return 0;

    // The region read takes two more pixels on each side where the image has them, so that the
    // kernels see the true neighbours of the visible edge pixels.
    platform::Rect copy = m_sourceRect;
    copy.inflate(2, 2);
    copy = copy.intersected(platform::Rect(0, 0, s.width, s.height));
    const int sw = copy.width(), sh = copy.height(), n = s.samples;
    const int stride = alignedStride(s.width, n);
    // The resamplers read the rectangle in place, rows a display-buffer stride apart.
    const uint8_t *block = s.buffer + size_t(copy.top) * stride + size_t(copy.left) * n;

    m_output.clear();
    try {
        m_output.assign(size_t(GetOutputBytes()), 0);
    } catch (const std::bad_alloc &) {
        m_output.clear();
        return 0;
    }
    // Each output pixel samples the image where the placement puts it on screen. Resampling
    // the block to the output size instead would stretch the visible part by the rounding of
    // both rectangles to multiples of 4 and misplace it against the overlays.
    const int dw = m_outputRect.width(), dh = m_outputRect.height();
    const double sx = m_placement.width() / s.width;
    const double sy = m_placement.height() / s.height;
    // Output pixel j covers screen j..j+1 and samples the image at its centre; image pixel k
    // has its centre at k + 0.5 from the image's edge, which lies at placement + 0.5.
    const double ox = (m_outputRect.left - float(m_placement.x())) / sx - 0.5 - copy.left;
    const double oy = (m_outputRect.top - float(m_placement.y())) / sy - 0.5 - copy.top;
    if (s.mode == 1)
        bilinearMapped(block, size_t(stride), m_output.data(), sw, sh, dw, dh, n, ox, oy, sx, sy);
    else
        bicubicMapped(block, size_t(stride), m_output.data(), sw, sh, dw, dh, n, 0, -1.0, ox, oy, sx, sy);
    return 1;
}

int ResampleBilinear(const uint8_t *src, uint8_t *dst, int w, int h, int dw, int dh, int n)
{
    if (!validSizes(src, dst, w, h, dw, dh, n))
        return 0;
    bilinearMapped(src, size_t(w) * n, dst, w, h, dw, dh, n, 0, 0, double(unsigned(dw)) / unsigned(w),
                   double(unsigned(dh)) / unsigned(h));
    return 1;
}

int ResampleBicubic(const uint8_t *src, uint8_t *dst, int w, int h, int dw, int dh, int n, int bspline, double a)
{
    if (!validSizes(src, dst, w, h, dw, dh, n))
        return 0;
    bicubicMapped(src, size_t(w) * n, dst, w, h, dw, dh, n, bspline, a, 0, 0, double(unsigned(dw)) / unsigned(w),
                  double(unsigned(dh)) / unsigned(h));
    return 1;
}

int KeysCubic(const double p[4], double t, double a)
{
    double w[4];
    keysWeights(t, a, w);
    return weighted(p[0], p[1], p[2], p[3], w);
}

int CubicBSpline(const double p[4], double t)
{
    double w[4];
    bsplineWeights(t, w);
    return weighted(p[0], p[1], p[2], p[3], w);
}
