// The pure measuring geometry of the limb tools, against values worked out by hand (each row
// says how). Tolerance 1e-6 for points, 0.01 degree for angles.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
#include <vector>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/limb/limb_geometry.h"

namespace {

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
}

} // namespace

TEST(LimbGeometry, Crossings)
{
    const struct {
        const char *name;
        QPointF a0, a1, b0, b1;
        bool crosses;
        QPointF at;
    } rows[] = {
        {"x = 200 and y = x", {200, 0}, {200, 500}, {0, 0}, {100, 100}, true, {200, 200}},
        {"horizontal and vertical", {0, 10}, {5, 10}, {3, -4}, {3, 8}, true, {3, 10}},
        {"parallel", {0, 0}, {10, 10}, {0, 5}, {10, 15}, false, {}},
        {"collinear", {0, 0}, {10, 10}, {20, 20}, {30, 30}, false, {}},
        {"a point", {4, 4}, {4, 4}, {0, 0}, {10, 0}, false, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QPointF x(-7, -7);
        EXPECT_EQ(limbgeo::LineCrossing(row.a0, row.a1, row.b0, row.b1, &x), row.crosses);
        expectPoint(x, row.crosses ? row.at : QPointF(-7, -7));
    }
    // The bisector of (50, 250)-(150, 350) is x + y = 400: it meets x = 200 at (200, 200); the
    // bisector of a horizontal segment is vertical and never meets a vertical line.
    QPointF d;
    ASSERT_TRUE(limbgeo::BisectorCrossing({200, 300}, {200, 100}, {50, 250}, {150, 350}, &d));
    expectPoint(d, {200, 200});
    EXPECT_FALSE(limbgeo::BisectorCrossing({200, 300}, {200, 100}, {50, 250}, {150, 250}, &d));
    EXPECT_FALSE(limbgeo::BisectorCrossing({200, 300}, {200, 100}, {50, 250}, {50, 250}, &d));
}

TEST(LimbGeometry, Angles)
{
    const struct {
        const char *name;
        QPointF aFrom, aTo, bFrom, bTo;
        double degrees;
    } rows[] = {
        // Rays from (200, 200) up and up-right.
        {"45 degrees", {200, 250}, {200, 400}, {300, 300}, {400, 400}, 45},
        // The crossing (200, 200) lies past aTo: its ray still points at aTo (up), not along
        // aFrom -> aTo (down).
        {"crossing past the end", {200, 500}, {200, 300}, {300, 300}, {400, 400}, 45},
        {"crossing before the start", {200, 100}, {200, 0}, {300, 300}, {400, 400}, 135},
        {"parallel, same way", {0, 0}, {0, 10}, {5, 0}, {5, 10}, 0},
        {"parallel, opposed", {0, 0}, {0, 10}, {5, 10}, {5, 0}, 180},
        {"a line without length", {0, 0}, {0, 0}, {5, 0}, {5, 10}, 0},
        // The crossing on bTo: the line's direction stands for the ray.
        {"crossing on an end", {0, 0}, {10, 0}, {5, -5}, {5, 0}, 90},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(limbgeo::AngleTowards(row.aFrom, row.aTo, row.bFrom, row.bTo), row.degrees, 0.01);
    }
    EXPECT_NEAR(limbgeo::ShownAngle(90, true), 0, 1e-12);
    EXPECT_NEAR(limbgeo::ShownAngle(63.43, true), 26.57, 1e-9);
    EXPECT_NEAR(limbgeo::ShownAngle(63.43, false), 63.43, 1e-12);
    EXPECT_EQ(limbgeo::AngleText(0.0), QStringLiteral(" 0.0°"));
    EXPECT_EQ(limbgeo::AngleText(153.4349), QStringLiteral("153.4°"));
}

TEST(LimbGeometry, FeetAndPerpendicularEnds)
{
    // The foot of (250, 100) on the line through (100, 100) and (300, 200) is (220, 160).
    expectPoint(limbgeo::FootOnLine({250, 100}, {100, 100}, {300, 200}), {220, 160});
    expectPoint(limbgeo::FootOnLine({230, 150}, {200, 300}, {200, 100}), {200, 150});
    expectPoint(limbgeo::FootOnLine({230, 150}, {0, 40}, {10, 40}), {230, 40});
    expectPoint(limbgeo::FootOnLine({230, 150}, {7, 7}, {7, 7}), {7, 7});
    // The line through (220, 160) at right angles to (2, 1), level with (300, 100): (260, 80).
    expectPoint(limbgeo::PerpendicularEnd({220, 160}, {300, 100}, {100, 100}, {300, 200}), {260, 80});
    // A horizontal axis: (x of the vertex, y of the cursor); a vertical one: (x of the cursor,
    // y of the vertex).
    expectPoint(limbgeo::PerpendicularEnd({50, 60}, {90, 20}, {0, 60}, {100, 60}), {50, 20});
    expectPoint(limbgeo::PerpendicularEnd({200, 150}, {260, 170}, {200, 300}, {200, 100}), {260, 150});
}

TEST(LimbGeometry, HeadShaftAndVertexAngles)
{
    // The 706 case: 135 degrees; in millimetres (x 0.5, y 0.25) 153.43.
    EXPECT_NEAR(limbgeo::HeadShaftAngle({200, 0}, {200, 500}, {50, 250}, {150, 350}), 135, 0.01);
    const auto mm = [](QPointF p) { return annogeometry::ToMeasureSpaceF(p, 0.5f, 0.25f); };
    EXPECT_NEAR(limbgeo::HeadShaftAngle(mm({200, 0}), mm({200, 500}), mm({50, 250}), mm({150, 350})),
                180 - std::atan(0.5) * 57.29577951308232, 0.01);
    // The bisector parallel to the axis is taken against it.
    EXPECT_NEAR(limbgeo::HeadShaftAngle({200, 0}, {200, 500}, {50, 250}, {150, 250}), 180, 1e-9);
    EXPECT_EQ(limbgeo::HeadShaftAngle({200, 0}, {200, 500}, {50, 250}, {50, 250}), 0);
    // 902: at (220, 160) between (40, -80) and (80, -40): acos(0.8).
    EXPECT_NEAR(limbgeo::VertexAngle({220, 160}, {260, 80}, {300, 120}), std::acos(0.8) * 57.29577951308232, 1e-9);
    EXPECT_NEAR(limbgeo::PerpendicularVertexAngle(mm({100, 100}), mm({300, 200}), mm({220, 160}), mm({260, 80}),
                                                  mm({300, 120})),
                std::acos(8.0 / 17.0) * 57.29577951308232, 1e-6);
    EXPECT_EQ(limbgeo::VertexAngle({1, 1}, {1, 1}, {5, 5}), 0);
}
