/*
 * Runs a table of boxes through PlaceFigureWithin against one fixed area and compares where the
 * returned placement maps their corners; an empty area must yield a placement that does not move.
 */
#include "frames/viewer/template_placement.h"

// GoogleTest
#include <gtest/gtest.h>

TEST(TemplatePlacement, AFigureOutsideTheAreaIsCentredAndShrunkInProportionNeverGrown)
{
    const QRectF area(0, 0, 512, 400);
    // The 0.8 limit applies only to a box outside the area: the one filling all 512 x 400 stays.
    // For 775 x 275 the scale is min(409.6/775, 320/275) = 0.5285, giving 409.6 x 145.342, centred
    // at left (512 - 409.6)/2 = 51.2.
    const struct {
        const char *name;
        QRectF box;
        QRectF expected; // where the box lands
    } cases[] = {
        {"inside: stays", QRectF(100, 120, 200, 140), QRectF(100, 120, 200, 140)},
        {"touching the edges: stays", QRectF(0, 0, 512, 400), QRectF(0, 0, 512, 400)},
        {"small but off the area: moved, not grown", QRectF(900, 900, 40, 20), QRectF(236, 190, 40, 20)},
        {"large and off: fills 0.8 of the tighter side", QRectF(793, 1293, 775, 275),
         QRectF(51.2, 127.329, 409.6, 145.342)},
        {"a vertical line: the height decides", QRectF(2000, 0, 0, 1000), QRectF(256, 40, 0, 320)},
        {"one point: moved to the centre", QRectF(-50, -50, 0, 0), QRectF(256, 200, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FigurePlacement placement = PlaceFigureWithin(c.box, area, 0.8);
        // Two opposite corners pin down both shift and scale, unless the box is a single point.
        const QPointF topLeft = placement.map(c.box.topLeft());
        const QPointF bottomRight = placement.map(c.box.bottomRight());
        EXPECT_NEAR(topLeft.x(), c.expected.left(), 0.05);
        EXPECT_NEAR(topLeft.y(), c.expected.top(), 0.05);
        EXPECT_NEAR(bottomRight.x(), c.expected.right(), 0.05);
        EXPECT_NEAR(bottomRight.y(), c.expected.bottom(), 0.05);
        // For the one-point box the corners coincide, so only this check constrains its scale.
        EXPECT_LE(placement.scale, 1.0);
    }
    // No area to place it in: it stays.
    EXPECT_FALSE(PlaceFigureWithin(QRectF(900, 900, 40, 20), QRectF(), 0.8).moves());
}
