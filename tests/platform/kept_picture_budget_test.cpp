// Local
#include "platform/kept_picture.h"
#include "platform/qpainter_graphics.h"
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
// std
#include <array>
#include <memory>
#include <vector>

namespace {

using platform::KeptPicture;

// A cell whose pictures, shown in turn at every paint, hold more than all kept pictures may:
// for each annotation a translucent hatched square (a picture keeps each of its pixels) and a
// label drawn over it (about 130 MB kept).
struct CrowdedCell {
    static constexpr int kAnnotations = 16;
    QImage device {3000, 3000, QImage::Format_RGB32};
    std::array<KeptPicture, kAnnotations> bodies;
    std::array<KeptPicture, kAnnotations> labels;
    std::array<int, kAnnotations> version {};
    int growth = 0; // of the first annotation, as its point is dragged
    int made = 0;   // drawings into a picture to keep (or to be refused)
    int drawn = 0;  // drawings straight on the cell

    void paint()
    {
        made = drawn = 0;
        device.fill(Qt::black);
        QPainter painter(&device);
        platform::QPainterGraphics surface(painter);
        for (int i = 0; i < kAnnotations; ++i) {
            const QByteArray key = QByteArray::number(i) + '/' + QByteArray::number(version[i]);
            const int side = 1300 + 12 * i + (i == 0 ? growth : 0);
            const QRectF square((i % 4) * 400 + 10, (i / 4) * 400 + 10, side, side);
            surface.drawKept(bodies[i], key, [&, i, square](platform::Graphics &g) {
                (&g == &surface ? drawn : made) += 1;
                const QColor fore(40 * (i % 6), 200, 90, 150 + i), back(90, 40 * (i % 6), 200, 150 + i);
                g.fillRectangle(platform::Brush::hatched(platform::HatchStyle::Percent60, fore, back), square);
            });
            surface.drawKeptOver(labels[i], key, [&, i, square](platform::Graphics &g) {
                g.fillRectangle(platform::Brush::solid(QColor(255, 255, 255, 200)),
                                QRectF(square.topLeft() + QPointF(20, 20), QSizeF(300 + 20 * i, 120)));
            });
        }
    }
};

} // namespace

// A point dragged in a crowded cell: each paint draws its annotation anew, a little larger.
// The pictures that found no room are drawn straight on the cell; the others are shown from
// what is kept, and none is pushed out by the dragged one only to be drawn and kept again,
// pushing out the next, at every paint of the drag.
TEST(KeptPictureBudget, ADragInACellOfMorePicturesThanTheBudgetRedrawsOnlyTheDraggedOne)
{
    auto cell = std::make_unique<CrowdedCell>();
    for (int paint = 0; paint < 4; ++paint)
        cell->paint();
    ASSERT_GT(cell->drawn, 0) << "the pictures all fit: the cell must hold more than the budget";
    EXPECT_EQ(cell->made, 0);

    for (int paint = 0; paint < 10; ++paint) {
        SCOPED_TRACE(paint);
        ++cell->version[0];
        cell->growth += 80;
        cell->paint();
        // The dragged square measured and drawn into its picture, and at most one other
        // tried once more.
        if (paint > 0) {
            EXPECT_LE(cell->made, 4);
        }
        EXPECT_LE(KeptPicture::keptBytes(), KeptPicture::kBudgetBytes);
    }
}
