// GoogleTest
#include <gtest/gtest.h>
// std
#include <vector>
// Local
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
