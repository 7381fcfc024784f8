// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <cmath>
#include <vector>
// Local
#include "view/cell/display_blit.h"
#include "view/cell/region_extractor.h"

using platform::Rect;

namespace {

// imageRect: the part of the image the area shows, rows counted from the bottom, as the cell
// works it out.
RegionExtractor::Source source(const std::vector<uint8_t> &buffer, int w, int h, int aw, int ah, Rect imageRect,
                               int samples = 1)
{
    RegionExtractor::Source s;
    s.buffer = buffer.data();
    s.width = w;
    s.height = h;
    s.samples = samples;
    s.areaWidth = aw;
    s.areaHeight = ah;
    s.imageRect = imageRect;
    return s;
}

} // namespace

TEST(RegionExtractor, RectanglesOfFittedZoomedAndLostImages)
{
    const std::vector<uint8_t> buffer(size_t(100) * 100, 77);
    struct Case {
        const char *name;
        RegionExtractor::Source in;
        int ok;
        Rect sourceRect;
        Rect outputRect;
        Rect blitRect;
    };
    const Case cases[] = {
        // The whole image, its centred band on screen, and a blit that starts above the area.
        {"fitted wide image", source(buffer, 100, 50, 400, 400, Rect(0, -25, 100, 75)), 1, Rect(0, 0, 100, 50),
         Rect(0, 100, 400, 300), Rect(0, -100, 400, 300)},
        // Only columns 38..62 and rows 37..61 from the top are visible (the source rect counts
        // from the top, the image rect from the bottom); the output covers the whole area.
        {"zoomed past the area", source(buffer, 100, 100, 200, 200, Rect(38, 38, 63, 63)), 1, Rect(38, 37, 66, 65),
         Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)},
        {"panned out of the area", source(buffer, 100, 100, 200, 200, Rect(-600, 0, -500, 100)), 0, Rect(), Rect(),
         Rect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionExtractor extractor(c.in);
        EXPECT_EQ(extractor.Extract(), c.ok);
        EXPECT_EQ(extractor.GetSourceRect(), c.sourceRect);
        if (c.ok) {
            EXPECT_EQ(extractor.GetOutputRect(), c.outputRect);
            EXPECT_EQ(extractor.GetBlitSourceRect(), c.blitRect);
            EXPECT_EQ(extractor.GetOutputBytes(), c.outputRect.width() * c.outputRect.height());
            EXPECT_EQ(extractor.GetOutputBits()[0], 77);
        }
    }
}

TEST(RegionExtractor, ModesThatResampleNothingFallBackToTheWholeBuffer)
{
    const std::vector<uint8_t> buffer(size_t(100) * 50, 77);
    for (int mode : {0, 3, -1}) {
        SCOPED_TRACE(mode);
        RegionExtractor::Source s = source(buffer, 100, 50, 400, 400, Rect(0, -25, 100, 75));
        s.mode = mode;
        EXPECT_EQ(RegionExtractor(s).Extract(), 0);
    }
    RegionExtractor::Source none = source(buffer, 100, 50, 400, 400, Rect(0, -25, 100, 75));
    RegionExtractor::Source nothingShown = none;
    nothingShown.imageRect = Rect();
    EXPECT_EQ(RegionExtractor(nothingShown).Extract(), 0);
    none.buffer = nullptr;
    EXPECT_EQ(RegionExtractor(none).Extract(), 0);
}

TEST(RegionExtractor, ZoomedOutputKeepsTheImageWhereThePlainStretchPutsIt)
{
    // A 10 x 10 image, black left of column 6 and white from it, columns and rows 3..6 shown in
    // a 40 x 40 area (10 screen pixels per image pixel): the plain stretch and the annotations
    // put the edge at screen x 30.
    std::vector<uint8_t> buffer(size_t(12) * 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            buffer[size_t(y) * 12 + x] = 255;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        RegionExtractor::Source s = source(buffer, 10, 10, 40, 40, Rect(3, 3, 7, 7));
        s.mode = mode;
        RegionExtractor extractor(s);
        ASSERT_EQ(extractor.Extract(), 1);
        ASSERT_EQ(extractor.GetOutputRect(), Rect(0, 0, 40, 40));
        const uint8_t *row = extractor.GetOutputBits() + size_t(20) * 40;
        EXPECT_EQ(row[22], 0);
        EXPECT_LT(row[29], 128);
        EXPECT_GT(row[30], 128);
        EXPECT_GT(row[34], 230);
    }
}

TEST(RegionExtractor, ThreeSampleRowsAreReadWithTheirPaddedStride)
{
    // 5 RGB pixels per row: 15 bytes, padded to 16.
    std::vector<uint8_t> buffer(32, 0);
    for (int x = 0; x < 5; ++x) {
        buffer[size_t(x) * 3] = uint8_t(10 + x);
        buffer[16 + size_t(x) * 3 + 1] = uint8_t(100 + x);
    }
    RegionExtractor extractor(source(buffer, 5, 2, 5, 2, Rect(0, 0, 5, 2), 3));
    ASSERT_EQ(extractor.Extract(), 1);
    const Rect out = extractor.GetOutputRect();
    ASSERT_EQ(out, Rect(0, 0, 8, 4));
    const uint8_t *bits = extractor.GetOutputBits();
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(bits[size_t(x) * 3], 10 + x);
        EXPECT_EQ(bits[size_t(x) * 3 + 1], 0);
        EXPECT_EQ(bits[size_t(out.width()) * 3 + size_t(x) * 3], 0);
        EXPECT_EQ(bits[size_t(out.width()) * 3 + size_t(x) * 3 + 1], 100 + x);
    }
}

TEST(Resample, BilinearBlockHasNoHalfPixelOffset)
{
    const uint8_t block[] = {0, 100, 200, 255};
    uint8_t out[16] = {};
    ASSERT_EQ(ResampleBilinear(block, out, 2, 2, 4, 4, 1), 1);
    const uint8_t expected[16] = {0, 50, 100, 100, 100, 138, 177, 177, 200, 227, 255, 255, 200, 227, 255, 255};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i], expected[i]);
    }
    EXPECT_EQ(ResampleBilinear(block, out, 0, 2, 4, 4, 1), 0);
}

// Each output pixel as a pass of its own would make it: two horizontal blends, one vertical,
// each cut to a byte. Rows passed once and kept for the next output row must give these bytes.
TEST(Resample, BilinearRowsPassedOnceGiveThePerPixelBytes)
{
    struct Case {
        const char *name;
        int w, h, dw, dh, n;
    };
    const Case cases[] = {
        {"zoomed in", 37, 23, 200, 130, 1},
        {"zoomed out", 120, 90, 41, 29, 1},
        {"one source row", 17, 1, 64, 9, 1},
        {"colour, stretched one way", 13, 11, 50, 7, 3},
    };
    const auto blend = [](int a, int b, double t) { return int(a + (b - a) * t); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> source(size_t(c.w) * c.h * c.n);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t((i * 2654435761u) >> 13);
        std::vector<uint8_t> out(size_t(c.dw) * c.dh * c.n);
        ASSERT_EQ(ResampleBilinear(source.data(), out.data(), c.w, c.h, c.dw, c.dh, c.n), 1);
        const double sx = double(c.dw) / c.w, sy = double(c.dh) / c.h;
        int wrong = 0;
        for (int i = 0; i < c.dh; ++i) {
            const double fy = i / sy;
            const int y0 = int(std::floor(fy));
            const int y1 = std::clamp(y0 + 1, 0, c.h - 1);
            for (int j = 0; j < c.dw; ++j) {
                const double fx = j / sx;
                const int x0 = int(std::floor(fx));
                const int x1 = std::clamp(x0 + 1, 0, c.w - 1);
                for (int k = 0; k < c.n; ++k) {
                    const auto at = [&](int x, int y) { return source[(size_t(y) * c.w + x) * c.n + k]; };
                    const int top = blend(at(x0, y0), at(x1, y0), fx - x0);
                    const int bottom = blend(at(x0, y1), at(x1, y1), fx - x0);
                    wrong += out[(size_t(i) * c.dw + j) * c.n + k] != uint8_t(blend(top, bottom, fy - y0));
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The nearest-pixel copy: a one-to-one copy of a part of the buffer (the smoothed picture's
// case) and a stretch, each against the pixel it has to take, rows counted from the bottom.
TEST(DisplayBlit, EveryTargetPixelTakesTheSourcePixelUnderItsCentre)
{
    const int w = 9, h = 7, stride = 12;
    std::vector<uint8_t> bits(size_t(stride) * h);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = uint8_t(i * 7);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 255 - i, i / 2);
    const DisplayBufferView view {bits.data(), w, h, stride, 1, &table};
    struct Case {
        const char *name;
        platform::Rect dest, sourceRect;
    };
    const Case cases[] = {
        {"one to one, offset", platform::Rect(3, 2, 9, 7), platform::Rect(2, 1, 8, 6)},
        {"stretched", platform::Rect(0, 0, 20, 15), platform::Rect(1, 1, 8, 6)},
        {"reaching past the buffer", platform::Rect(1, 1, 12, 10), platform::Rect(-2, 0, 9, 9)},
        {"reduced, past both sides", platform::Rect(2, 1, 8, 6), platform::Rect(-3, -1, 12, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(24, 18, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        ASSERT_TRUE(stretchDisplayBuffer(target, c.dest, view, c.sourceRect));
        int wrong = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                QRgb expected = QColor(Qt::magenta).rgb();
                if (c.dest.contains(QPoint(x, y))) {
                    const double kx = double(c.sourceRect.width()) / c.dest.width();
                    const double ky = double(c.sourceRect.height()) / c.dest.height();
                    const int column = c.sourceRect.left + int(std::floor((x - c.dest.left + 0.5) * kx));
                    const int row = h - c.sourceRect.bottom + int(std::floor((y - c.dest.top + 0.5) * ky));
                    if (column >= 0 && column < w && row >= 0 && row < h)
                        expected = 0xFF000000u | table[bits[size_t(row) * stride + column]];
                }
                wrong += target.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Resample, CubicKernels)
{
    struct Case {
        const char *name;
        double p[4];
        double t;
        int keys;
    };
    const Case cases[] = {
        {"weights -0.125, 0.625, 0.625, -0.125", {0, 100, 200, 255}, 0.5, 155},
        {"at a sample: the sample", {10, 20, 30, 40}, 0, 20},
        {"undershoot clamped to 0", {255, 0, 0, 0}, 0.5, 0},
        {"overshoot clamped to 255", {0, 255, 255, 0}, 0.5, 255},
        {"sharp edge stays in range", {0, 0, 255, 255}, 0.5, 127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeysCubic(c.p, c.t, -1.0), c.keys);
    }
    const double flat[4] = {80, 80, 80, 80};
    EXPECT_EQ(CubicBSpline(flat, 0.3), 79); // the written constants sum to just under 1

    // Upscaling keeps every source sample on its grid point and the values in range.
    const uint8_t block[] = {0, 255, 0, 255, 0, 255, 0, 255, 0};
    uint8_t out[36] = {};
    ASSERT_EQ(ResampleBicubic(block, out, 3, 3, 6, 6, 1, 0, -1.0), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[2 * 6 + 2], 0);
}
