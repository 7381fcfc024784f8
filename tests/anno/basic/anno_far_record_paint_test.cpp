// A record whose points lie near the edge of their range, painted in a cell: the paint hands the
// drawing surface's painter only what the cell can show, at any zoom.

// Qt
#include <QFile>
#include <QImage>
#include <QPainter>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "paint_reach.h"
#include "platform/qpainter_graphics.h"
#include "test_data.h"

namespace {

QString fixtureText(const QString &name)
{
    QFile file(testdata::fixture(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// A free line of 489 bytes, found by the fuzzer: 84 pixels wide through points about a million
// pixels off the image, twenty million at zoom 20. Painting it held the interface thread in
// Qt's rasteriser for tens of seconds.
TEST(FarRecords, AFreeLineFarOffPaintsWhatTheCellShows)
{
    const QString list = fixtureText(QStringLiteral("free_line_far.rec"));
    ASSERT_FALSE(list.isEmpty());
    constexpr int kWidth = 160, kHeight = 120;
    const platform::Rect display(0, 0, kWidth, kHeight), whole(0, 0, kWidth, kHeight);
    CAnnoContainer c;
    c.SetDisplayRect(display);
    c.SetImageRect(whole);
    c.SetImageSizeInt(kWidth, kHeight);
    c.LoadAnnotations(list);
    ASSERT_EQ(c.GetAnnotationCount(), 1);
    ASSERT_EQ(c.GetAnnotation(0)->GetType(), CAnno::AnnoFreeLine);

    const struct {
        const char *name;
        platform::Rect image; // the part of the image the cell shows
    } views[] = {{"zoom 1", whole},
                 {"zoom 20", platform::Rect(kWidth / 2 - 4, kHeight / 2 - 3, kWidth / 2 + 4, kHeight / 2 + 3)}};
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        PaintReach device(QSize(kWidth, kHeight));
        {
            QPainter painter(&device);
            platform::QPainterGraphics g(painter);
            c.Draw(g, display, view.image);
        }
        EXPECT_GT(device.figures(), 0);
        const QRectF room = QRectF(0, 0, kWidth, kHeight).adjusted(-3000, -3000, 3000, 3000);
        EXPECT_TRUE(room.contains(device.reached()))
            << "reached " << device.reached().left() << ", " << device.reached().top() << " to "
            << device.reached().right() << ", " << device.reached().bottom();
    }
    // Painted for real, the line's stretch inside the image shows.
    QImage cell(kWidth, kHeight, QImage::Format_RGB32);
    cell.fill(Qt::black);
    {
        QPainter painter(&cell);
        platform::QPainterGraphics g(painter);
        c.Draw(g, display, whole);
    }
    int inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            inked += cell.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(inked, kWidth * kHeight / 4);
}
