#include "view/layout/thumb_picture.h"

#include <gtest/gtest.h>

// std
#include <cstring>
#include <functional>

namespace {

QList<QRgb> greyTable()
{
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    return table;
}

// An 8-bit picture whose byte at (x, y) is value(x, y).
QImage indexed(int width, int height, const std::function<int(int, int)> &value)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(greyTable());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(value(x, y));
    return image;
}

} // namespace

// Each reduced pixel is the mean of the part of the picture it covers (sampled), through the
// colour table the cell shows the picture with, not the table the buffer carries.
TEST(ThumbnailPicture, ReducedPixelsAreTheMeanOfWhatTheyCover)
{
    const struct {
        const char *name;
        QImage picture;
        QSize size;
        std::function<QRgb(int, int)> expected; // of the reduced pixel (x, y)
    } cases[] = {
        // Blocks of 100 x 100 that each reduce to one pixel: the block's value exactly.
        {"aligned blocks", indexed(400, 300, [](int x, int y) { return (x / 100 + y / 100) % 2 ? 200 : 10; }),
         QSize(4, 3), [](int x, int y) { return (x + y) % 2 ? qRgb(200, 200, 200) : qRgb(10, 10, 10); }},
        // Alternating single pixels: plain sampling would show 0 or 255 (stripes); the mean is
        // the middle grey.
        {"fine checkerboard", indexed(300, 300, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }), QSize(30, 30),
         [](int, int) { return qRgb(128, 128, 128); }},
        // Stripes ten columns wide, each reduced pixel lying half on one of 0, half on one of
        // 120.
        {"stripes across the pixels", indexed(500, 100, [](int x, int) { return ((x + 5) / 10) % 2 ? 120 : 0; }),
         QSize(50, 10), [](int, int) { return qRgb(60, 60, 60); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = thumbpicture::reduce(c.picture, greyTable(), c.size);
        ASSERT_EQ(out.size(), c.size);
        ASSERT_EQ(out.format(), QImage::Format_RGB32);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                const QRgb got = out.pixel(x, y);
                const QRgb want = c.expected(x, y);
                EXPECT_NEAR(qRed(got), qRed(want), 1);
                EXPECT_NEAR(qGreen(got), qGreen(want), 1);
                EXPECT_NEAR(qBlue(got), qBlue(want), 1);
            }
    }
}

TEST(ThumbnailPicture, TakesTheCellsColourTableAndEveryFormatOfADisplayBuffer)
{
    // The cell's table (a colour map) decides, whatever the buffer carries.
    const QImage flat = indexed(200, 200, [](int, int) { return 7; });
    QList<QRgb> map = greyTable();
    map[7] = qRgb(200, 40, 10);
    const QImage mapped = thumbpicture::reduce(flat, map, QSize(20, 20));
    EXPECT_EQ(mapped.pixel(0, 0), qRgb(200, 40, 10));
    EXPECT_EQ(mapped.pixel(19, 19), qRgb(200, 40, 10));

    // Three samples of a width whose rows are padded to four bytes: each row is read from its
    // own start, so the left and right halves stay apart on every row.
    QImage rgb(202, 100, QImage::Format_RGB888);
    ASSERT_GT(rgb.bytesPerLine(), 202 * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar *row = rgb.scanLine(y);
        std::memset(row, 0xEE, size_t(rgb.bytesPerLine())); // the padding too
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = x < 101 ? 250 : 0;
            row[3 * x + 1] = 0;
            row[3 * x + 2] = x < 101 ? 0 : 250;
        }
    }
    const QImage out = thumbpicture::reduce(rgb, {}, QSize(2, 10));
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(out.pixel(0, y), qRgb(250, 0, 0)) << y;
        EXPECT_EQ(out.pixel(1, y), qRgb(0, 0, 250)) << y;
    }

    // A picture smaller than twice the size is smoothed up: no jump between the two halves.
    const QImage small
        = thumbpicture::reduce(indexed(8, 8, [](int x, int) { return x < 4 ? 0 : 240; }), greyTable(), QSize(64, 64));
    ASSERT_EQ(small.size(), QSize(64, 64));
    EXPECT_EQ(qGray(small.pixel(0, 32)), 0);
    EXPECT_EQ(qGray(small.pixel(63, 32)), 240);
    const int middle = qGray(small.pixel(32, 32));
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 240);

    EXPECT_TRUE(thumbpicture::reduce(QImage(), greyTable(), QSize(4, 4)).isNull());
    EXPECT_TRUE(thumbpicture::reduce(flat, greyTable(), QSize(0, 4)).isNull());
    EXPECT_TRUE(thumbpicture::reduce(QImage(100, 100, QImage::Format_Mono), {}, QSize(4, 4)).isNull());
}
