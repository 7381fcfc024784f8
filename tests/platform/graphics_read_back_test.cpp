// Reading back what a surface has painted so far: the QPainter surface over a QImage answers
// its pixels, the recording surface a backdrop; outside the device both answer black.

// Qt
#include <QImage>
#include <QPainter>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"

using namespace platform;

namespace {

// A pattern no two pixels of which along a row or column repeat nearby.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return image;
}

bool blackOutside(const QImage &read, const QRect &asked, const QRect &device)
{
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (!device.contains(asked.topLeft() + QPoint(x, y)) && read.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

} // namespace

TEST(SurfaceReadBack, PainterSurfaceReadsItsImage)
{
    QImage image = pattern(QSize(120, 80));
    const QRect inner(10, 20, 40, 30);
    QImage after;
    {
        QPainter painter(&image);
        QPainterGraphics g(painter);
        EXPECT_EQ(g.readBack(inner), image.copy(inner));
        // What is drawn afterwards is read too, and what lies under rect only.
        g.fillRectangle(Brush::solid(QColor(0, 255, 0)), QRectF(20, 25, 10, 10));
        after = g.readBack(inner);
    }
    EXPECT_EQ(after.pixel(15, 10), qRgb(0, 255, 0)); // (25, 30) on the device
    EXPECT_EQ(after.pixel(0, 0), image.pixel(10, 20));
    EXPECT_EQ(after, image.copy(inner));
}

TEST(SurfaceReadBack, OutsideTheDeviceIsBlack)
{
    QImage image = pattern(QSize(60, 40));
    const QImage before = image;
    {
        QPainter painter(&image);
        QPainterGraphics g(painter);
        for (const QRect &r : {QRect(-10, -5, 30, 20), QRect(50, 30, 20, 20), QRect(100, 100, 5, 5)}) {
            SCOPED_TRACE(r.x());
            const QImage read = g.readBack(r);
            ASSERT_EQ(read.size(), r.size());
            EXPECT_TRUE(blackOutside(read, r, image.rect()));
            const QRect inside = r.intersected(image.rect());
            if (!inside.isEmpty()) {
                EXPECT_EQ(read.copy(inside.translated(-r.topLeft())), before.copy(inside));
            }
        }
    }
    // Reading never changed the picture.
    EXPECT_EQ(image, before);
}

TEST(SurfaceReadBack, RecordingSurfaceAnswersFromItsBackdrop)
{
    RecordingGraphics g;
    EXPECT_EQ(g.readBack(QRect(0, 0, 4, 3)).pixel(1, 1), qRgb(0, 0, 0));
    const QImage backdrop = pattern(QSize(50, 50));
    g.setBackdrop(backdrop);
    const QRect r(40, 10, 20, 5);
    const QImage read = g.readBack(r);
    EXPECT_EQ(read.copy(0, 0, 10, 5), backdrop.copy(40, 10, 10, 5));
    EXPECT_TRUE(blackOutside(read, r, backdrop.rect()));
    EXPECT_EQ(g.readBacks(), (std::vector<QRect> {QRect(0, 0, 4, 3), r}));
}
