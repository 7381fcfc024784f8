#include "model/image_pixel_info.h"

// std
#include <cmath>
#include <functional>
#include <vector>
// Qt
#include <QString>
// GoogleTest
#include <gtest/gtest.h>

namespace {

using Grid = std::vector<std::vector<int>>;

Grid mirrorLeftRight(const Grid &g)
{
    Grid out = g;
    for (auto &row : out)
        std::reverse(row.begin(), row.end());
    return out;
}

Grid mirrorTopBottom(const Grid &g)
{
    return Grid(g.rbegin(), g.rend());
}

Grid turnRight(const Grid &g)
{
    const size_t h = g.size(), w = g[0].size();
    Grid out(w, std::vector<int>(h));
    for (size_t r = 0; r < h; ++r)
        for (size_t c = 0; c < w; ++c)
            out[c][h - 1 - r] = g[r][c];
    return out;
}

Grid turnLeft(const Grid &g)
{
    return turnRight(turnRight(turnRight(g)));
}

Grid applyOp(const Grid &g, unsigned op)
{
    switch (op) {
    case 0: return mirrorLeftRight(g);
    case 1: return mirrorTopBottom(g);
    case 2: return turnRight(g);
    default: return turnLeft(g);
    }
}

} // namespace

TEST(ImagePixelInfo, PhotometricCodeIsTheFirstTermFoundInTableOrder)
{
    const struct
    {
        const char *text;
        int code;
    } cases[] = {
        {"MONOCHROME2 ", 1}, {"", 0}, {"XYZ", 0}, {"monochrome2", 0}, {"MONOCHROME1", 0},
        {"PALETTE COLOR", 2}, {"RGB", 3}, {"ARGB", 3}, {"HSV", 4}, {"CMYK", 6},
        {"YBR_FULL", 7}, {"YBR_FULL_422", 8}, {"YBR_PARTIAL_422", 9}, {"YBR_PARTIAL_420", 10},
        {"YBR_ICT", 11}, {"YBR_RCT", 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        _IMAGE_PIXEL_INFO_ info;
        info.Photometric = 99;
        info.SetPhotometric(QString::fromLatin1(c.text));
        EXPECT_EQ(info.Photometric, c.code);
    }
}

TEST(ImagePixelInfo, FormatAndDisplayRowLengths)
{
    const struct
    {
        const char *name;
        int width, height;
        unsigned bits;
        int samples;
        int ok, bytesPerSample;
        unsigned bytesPerPixel, rowBytes, displayRowBytes;
        int imageBytes;
    } cases[] = {
        {"12-bit grey", 512, 512, 12, 1, 1, 2, 2, 1024, 512, 512 * 512 * 2},
        {"24-bit colour", 512, 512, 24, 3, 1, 3, 9, 4608, 1536, 512 * 512 * 9},
        {"grey 510 wide", 510, 4, 8, 1, 1, 1, 1, 510, 512, 510 * 4},
        {"colour 510 wide", 510, 4, 8, 3, 1, 1, 3, 1530, 1532, 510 * 4 * 3},
        {"odd width 16-bit", 3, 3, 16, 1, 1, 2, 2, 6, 4, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _IMAGE_PIXEL_INFO_ info;
        info.Width = c.width;
        info.Height = c.height;
        EXPECT_EQ(info.SetFormat(c.bits, c.samples), c.ok);
        EXPECT_EQ(info.BytesPerSample, c.bytesPerSample);
        EXPECT_EQ(info.BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(info.RowBytes, c.rowBytes);
        EXPECT_EQ(info.GetImageBytes(), c.imageBytes);
        info.WindowLow = 5;
        info.WindowHigh = 50;
        info.Invert = 1;
        info.OrientationState = 3;
        const _IMAGE_PIXEL_INFO_ display = info.MakeDisplayInfo8();
        EXPECT_EQ(display.RowBytes, c.displayRowBytes);
        EXPECT_EQ(display.BitsPerSample, 8u);
        EXPECT_EQ(display.BytesPerPixel, unsigned(c.samples));
        EXPECT_EQ(display.WindowLow, 0.0f);
        EXPECT_EQ(display.WindowHigh, 0.0f);
        EXPECT_EQ(display.Invert, 0);
        EXPECT_EQ(display.OrientationState, 3u);
        EXPECT_EQ(display.Width, c.width);
    }
    _IMAGE_PIXEL_INFO_ negative;
    negative.Width = -1;
    negative.Height = 4;
    EXPECT_EQ(negative.SetFormat(8, 1), 0);
    EXPECT_EQ(negative.BitsPerSample, 0u);
    EXPECT_EQ(negative.IsValid(), 0);
}

TEST(ImagePixelInfo, WindowFromWidthThenCenter)
{
    const struct
    {
        const char *name;
        int width, center;
        float low, high;
    } cases[] = {
        {"soft tissue", 400, 40, -160, 240},
        {"centred on water", 400, 0, -200, 200},
        {"odd width", 401, 100, -100.5f, 300.5f},
        {"negative centre", 2000, -600, -1600, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _IMAGE_PIXEL_INFO_ info;
        info.WindowLow = 7;
        info.WindowHigh = 9;
        info.SetWindowWidth(c.width);
        info.SetWindowCenter(c.center);
        EXPECT_FLOAT_EQ(info.WindowLow, c.low);
        EXPECT_FLOAT_EQ(info.WindowHigh, c.high);
        EXPECT_EQ(info.GetWindowCenter(), int((c.low + c.high) / 2));
        EXPECT_EQ(info.GetWindowWidth(), int(c.high - c.low));
    }
    _IMAGE_PIXEL_INFO_ info;
    info.WindowHigh = 9;
    info.SetWindowWidth(0);
    EXPECT_EQ(info.WindowHigh, 9.0f);
}

TEST(ImagePixelInfo, OrientationTableMatchesWhatTheOperationsDoToAnImage)
{
    // Each state is defined by the operations that lead to it from the loaded image.
    const Grid loaded = {{1, 2, 3}, {4, 5, 6}};
    const std::vector<std::vector<unsigned>> paths = {
        {}, {0}, {1}, {0, 1}, {2}, {0, 2}, {0, 3}, {3},
    };
    std::vector<Grid> states;
    for (const auto &path : paths) {
        Grid g = loaded;
        for (unsigned op : path)
            g = applyOp(g, op);
        states.push_back(g);
    }
    for (unsigned state = 1; state <= 8; ++state) {
        for (unsigned op = 0; op <= 3; ++op) {
            SCOPED_TRACE(testing::Message() << "state " << state << " op " << op);
            const Grid result = applyOp(states[state - 1], op);
            unsigned expected = 0;
            for (unsigned s = 1; s <= 8; ++s)
                if (states[s - 1] == result)
                    expected = s;
            unsigned actual = state;
            EXPECT_EQ(_IMAGE_PIXEL_INFO_::ApplyOrientationOp(actual, op), 1);
            EXPECT_EQ(actual, expected);
        }
    }
    unsigned bad = 9;
    EXPECT_EQ(_IMAGE_PIXEL_INFO_::ApplyOrientationOp(bad, 0), 0);
    EXPECT_EQ(bad, 9u);
    unsigned state = 1;
    EXPECT_EQ(_IMAGE_PIXEL_INFO_::ApplyOrientationOp(state, 4), 0);
    EXPECT_EQ(state, 1u);
}

TEST(ImagePixelInfo, TransformsKeepSizeAndStateInStep)
{
    _IMAGE_PIXEL_INFO_ info;
    info.Width = 6;
    info.Height = 4;
    info.SetFormat(16, 1);
    EXPECT_EQ(info.ApplyTransform(kOpTurnRight), 1);
    EXPECT_EQ(info.Width, 4);
    EXPECT_EQ(info.Height, 6);
    EXPECT_EQ(info.RowBytes, 8u);
    EXPECT_EQ(info.IsTransposed(), 1);
    for (int i = 0; i < 3; ++i)
        info.ApplyTransform(kOpTurnRight);
    EXPECT_EQ(info.OrientationState, 1u);
    EXPECT_EQ(info.Width, 6);
    EXPECT_EQ(info.RowBytes, 12u);
    info.ApplyTransform(kOpMirrorLeftRight);
    EXPECT_EQ(info.IsMirrored(), 1);
    info.ApplyTransform(kOpMirrorLeftRight);
    EXPECT_EQ(info.OrientationState, 1u);
    EXPECT_EQ(info.LastOrientationOp, unsigned(kOpMirrorLeftRight));
    EXPECT_EQ(info.ApplyTransform(7), 0);
    EXPECT_EQ(info.LastOrientationOp, 7u);
    info.Reset();
    EXPECT_EQ(info.LastOrientationOp, unsigned(kOpNone));
    EXPECT_EQ(info.OrientationState, 1u);
}

TEST(ImagePixelInfo, FreeRotation)
{
    const struct
    {
        float angle;
        int has;
        int width, height; // rotated size of 100 x 50
    } cases[] = {
        {0, 0, 100, 50}, {360, 0, 100, 50}, {-360, 0, 100, 50}, {359.5f, 1, 100, 51},
        {90, 1, 50, 100}, {-90, 1, 50, 100}, {180, 1, 100, 50},
        // (100 + 50) x cos 45 = 106.07
        {45, 1, 106, 106},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        _IMAGE_PIXEL_INFO_ info;
        info.Width = 100;
        info.Height = 50;
        info.RotationAngle = c.angle;
        EXPECT_EQ(info.HasFreeRotation(), c.has);
        EXPECT_EQ(info.GetRotatedSize(), QSize(c.width, c.height));
        EXPECT_NEAR(info.GetRotationRadians(), c.angle * M_PI / 180.0, 1e-6);
    }
}

TEST(ImagePixelInfo, MapsPointsIntoTheOrientedImage)
{
    const struct
    {
        unsigned state;
        QPointF expected;
    } cases[] = {
        {1, {10, 20}}, {2, {90, 20}}, {3, {10, 30}}, {4, {90, 30}},
        {5, {30, 10}}, {6, {30, 90}}, {7, {20, 10}}, {8, {20, 90}}, {0, {10, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        _IMAGE_PIXEL_INFO_ info;
        info.OrientationState = c.state;
        EXPECT_EQ(info.MapPointByOrientation(100, 50, QPointF(10, 20)), c.expected);
    }
}
