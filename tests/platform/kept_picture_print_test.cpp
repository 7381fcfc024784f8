// Local
#include "platform/kept_picture.h"
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
// std
#include <cstring>
#include <functional>

namespace {

// A radiograph-like picture: smooth grey with a little noise, wider than a print step.
QImage picture()
{
    QImage image(203, 61, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = (x + 2 * y + (x * 7919 + y * 104729) % 5) % 256;
            row[x] = qRgb(v, v, v);
        }
    }
    return image;
}

} // namespace

// The print decides whether a kept picture is copied back over the pixels under it: equal
// pixels must print alike wherever they lie, and the changes a cell goes through (a pixel one
// grey level off, a part of the row moved, rows in another order, pixels at the row's odd end)
// must print otherwise.
TEST(KeptPicturePrint, EqualPixelsPrintAlikeAndMovedOrChangedPixelsDoNot)
{
    const QImage base = picture();
    const QRect box(1, 2, 197, 50); // 197 pixels: whole steps and an odd end on every row
    {
        // The same pixels elsewhere in a larger picture print as they do here.
        QImage larger(260, 90, QImage::Format_RGB32);
        larger.fill(Qt::red);
        for (int y = 0; y < box.height(); ++y)
            std::memcpy(larger.scanLine(20 + y) + 30 * 4, base.constScanLine(box.top() + y) + box.left() * 4,
                        size_t(box.width()) * 4);
        EXPECT_EQ(platform::pixelPrint(larger, QRect(QPoint(30, 20), box.size())), platform::pixelPrint(base, box));
    }
    const auto swapPixels = [](QImage &image, int y1, int x1, int y2, int x2, int count) {
        auto *a = reinterpret_cast<QRgb *>(image.scanLine(y1)) + x1;
        auto *b = reinterpret_cast<QRgb *>(image.scanLine(y2)) + x2;
        for (int i = 0; i < count; ++i)
            std::swap(a[i], b[i]);
    };
    struct Case {
        const char *change;
        std::function<void(QImage &)> apply;
    };
    const Case cases[] = {
        {"one grey level", [](QImage &i) { i.setPixel(100, 30, i.pixel(100, 30) + 0x010101); }},
        {"blue's low bit at the odd end", [](QImage &i) { i.setPixel(197, 51, i.pixel(197, 51) ^ 1); }},
        {"two 8-pixel runs of a row traded", [&](QImage &i) { swapPixels(i, 10, 9, 10, 41, 8); }},
        {"two rows traded", [&](QImage &i) { swapPixels(i, 5, 1, 40, 1, 197); }},
        {"a run of one row traded with the same run of another", [&](QImage &i) { swapPixels(i, 5, 17, 6, 17, 8); }},
    };
    for (const Case &c : cases) {
        QImage changed = base.copy();
        c.apply(changed);
        ASSERT_NE(changed, base) << c.change;
        EXPECT_NE(platform::pixelPrint(changed, box), platform::pixelPrint(base, box)) << c.change;
    }
}
