// std
#include <cmath>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/recording_graphics.h"

using namespace platform;

namespace {

// Compares each coordinate on its own, so the tolerance bounds the x and y errors separately, not
// the distance between the points.
void expectNear(const QPointF &got, const QPointF &want, qreal tolerance = 1e-6)
{
    EXPECT_NEAR(got.x(), want.x(), tolerance);
    EXPECT_NEAR(got.y(), want.y(), tolerance);
}

} // namespace

TEST(RecordingGraphics, KeepsWhatWasDrawnWithItsState)
{
    RecordingGraphics g;
    g.setSmoothingMode(SmoothingMode::AntiAlias);
    Pen leader = Pen::of(QColor(255, 255, 0, 100), 0.5f, DashStyle::Dot);
    leader.startArrow = ArrowCap{3, 3, true};
    g.drawLine(leader, {10, 20}, {30, 40});
    g.save();
    // A quarter turn about (50, 50) maps (x, y) to (100 - y, x). The clip set next, 0 to 10 both
    // ways, thus lands at x 90 to 100, y 0 to 10 on the device.
    g.rotateAt(90, {50, 50});
    g.setClip(QRectF(0, 0, 10, 10));
    g.fillPie(Brush::solid(Qt::black), {0, 0, 100, 100}, 170, 50);
    // Drops the rotation and the clip together, so the text that follows must be recorded with
    // neither.
    g.restore();
    g.drawString(QStringLiteral("12.5 mm"), Font{}, Brush::solid(Qt::white), {0, 0, 0, 0});

    const auto &p = g.primitives();
    // State calls leave no entries of their own. The check is fatal because the lines below index
    // the list.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].kind, Primitive::Kind::Line);
    EXPECT_EQ(p[0].points, QPolygonF({{10, 20}, {30, 40}}));
    EXPECT_EQ(*p[0].pen, leader);
    EXPECT_FALSE(p[0].brush);
    EXPECT_EQ(p[0].smoothing, SmoothingMode::AntiAlias);

    EXPECT_EQ(p[1].kind, Primitive::Kind::Pie);
    EXPECT_EQ(p[1].startAngle, 170);
    EXPECT_EQ(p[1].sweepAngle, 50);
    expectNear(p[1].transform.map(QPointF(60, 50)), {50, 60}); // clockwise quarter turn
    ASSERT_TRUE(p[1].clip);
    // The clip was set after the rotation, so it lies turned on the device.
    EXPECT_EQ(p[1].clip->boundingRect().toRect(), QRect(90, 0, 10, 10));

    EXPECT_TRUE(p[2].transform.isIdentity());
    EXPECT_FALSE(p[2].clip);
    EXPECT_EQ(g.texts(), QStringList{QStringLiteral("12.5 mm")});
    EXPECT_EQ(g.ofKind(Primitive::Kind::Text).size(), 1u);
}

TEST(RecordingGraphics, SkipsDegenerateFiguresAndRectangles)
{
    RecordingGraphics g;
    // Each call falls just short of a figure: one point has no segment, two enclose no area, and a
    // Bezier needs four points. The rectangles have zero width and negative height.
    g.drawLines(Pen{}, QPolygonF({{1, 1}}));
    g.fillPolygon(Brush{}, QPolygonF({{1, 1}, {2, 2}}));
    g.drawBeziers(Pen{}, QPolygonF({{1, 1}, {2, 2}, {3, 3}}));
    g.gdiFillRect(QRect(5, 5, 0, 10), Qt::red);
    g.gdiRectangle(Qt::red, 1, QRect(5, 5, 10, -1));
    EXPECT_TRUE(g.primitives().empty());
}

TEST(PathGeometry, FollowsClockwiseAnglesAndCardinalSplines)
{
    // The end of an arc over half the sweep is the middle of the arc.
    Path half;
    half.addArc({0, 0, 100, 100}, 0, 90 / 2.0);
    expectNear(half.lastPoint(), {50 + 50 * std::cos(M_PI / 4), 50 + 50 * std::sin(M_PI / 4)}, 1e-3);
    Path back;
    // Starts at the bottom, (50, 100), and a negative sweep runs counter-clockwise through the
    // right side to the top.
    back.addArc({0, 0, 100, 100}, 90, -180);
    expectNear(back.lastPoint(), {50, 0}, 1e-3);

    // On an ellipse the angle is the direction from the centre.
    const QPointF p = ellipsePoint({0, 0, 200, 100}, 45);
    // Equal offsets from the centre mean a true 45 degree direction, about (44.7, 44.7). Scaling a
    // circle's point would give about (70.7, 35.4) and fail here.
    EXPECT_NEAR(p.x() - 100, p.y() - 50, 1e-9);
    EXPECT_NEAR(std::pow((p.x() - 100) / 100, 2) + std::pow((p.y() - 50) / 50, 2), 1.0, 1e-9);

    // Cardinal spline: control points P(i) +- tension / 3 x (P(i+1) - P(i-1)), ends repeated.
    const QPolygonF points{{0, 0}, {30, 0}, {60, 30}};
    const QPolygonF open = cardinalBeziers(points, 0.6, false);
    // The factor is 0.6 / 3 = 0.2. Around (30, 0) the neighbours differ by (60, 30), so its
    // controls lie (12, 6) before and after it: (18, -6) and (42, 6).
    const QPolygonF expected{{0, 0}, {6, 0}, {18, -6}, {30, 0}, {42, 6}, {54, 24}, {60, 30}};
    ASSERT_EQ(open.size(), expected.size());
    for (qsizetype i = 0; i < open.size(); ++i)
        expectNear(open[i], expected[i]);
    const QPolygonF closed = cardinalBeziers(points, 0.6, true);
    // Closing adds a third segment back to the start: 1 + 3 x 3 points. The first point's
    // neighbours now wrap round to the last one.
    ASSERT_EQ(closed.size(), 10);
    expectNear(closed[1], {0 + 0.2 * (30 - 60), 0 + 0.2 * (0 - 30)});
    expectNear(closed.last(), points.first());

    // Four corner arcs, each joined to the one before, close into one rounded box.
    Path box;
    const QRectF r(0, 0, 100, 50);
    // Runs from (0, 10) to (10, 0). The next arc starts at (90, 0), so joining them draws the top
    // edge.
    box.addArc({r.left(), r.top(), 20, 20}, 180, 90);
    box.addArc({r.right() - 20, r.top(), 20, 20}, 270, 90);
    box.addArc({r.right() - 20, r.bottom() - 20, 20, 20}, 0, 90);
    box.addArc({r.left(), r.bottom() - 20, 20, 20}, 90, 90);
    box.closeFigure();
    // Arcs left as separate figures would flatten to more than one polygon.
    EXPECT_EQ(box.flatten().size(), 1);
    EXPECT_TRUE(box.contains({50, 1}));
    EXPECT_TRUE(box.contains({1, 25}));
    // About 12.7 from the corner's centre (10, 10), beyond its radius of 10.
    EXPECT_FALSE(box.contains({1, 1}));
    EXPECT_FALSE(box.contains({99, 49}));
    EXPECT_EQ(box.bounds(), r);

    // An alternate fill leaves the inner hole, a winding fill does not; a pie closes at the centre.
    Path ring(FillMode::Alternate);
    ring.addEllipse({0, 0, 100, 100});
    ring.addEllipse({25, 25, 50, 50});
    EXPECT_TRUE(ring.contains({10, 50}));
    EXPECT_FALSE(ring.contains({50, 50}));
    Path wound(FillMode::Winding);
    wound.addEllipse({0, 0, 100, 100});
    wound.addEllipse({25, 25, 50, 50});
    EXPECT_TRUE(wound.contains({50, 50}));
    Path pie;
    pie.addPie({0, 0, 100, 100}, 0, 90);
    // Angles 0 to 90 span the lower right quarter, as y grows downwards. (70, 30) is equally far
    // from the centre but in the upper quarter.
    EXPECT_TRUE(pie.contains({70, 70}));
    EXPECT_FALSE(pie.contains({70, 30}));
}

TEST(RecordingGraphics, DrawsRasterCallsWithoutTheWorldTransform)
{
    RecordingGraphics g;
    g.rotateAt(30, {50, 50});
    g.gdiTextOut({10, 10}, QStringLiteral("L"), Font{}, Qt::white);
    g.gdiDrawText(QStringLiteral("R"), Font{}, Qt::white, QRect(0, 0, 50, 20), DtSingleLine);
    g.gdiFillRect(QRect(0, 0, 5, 5), Qt::black);
    g.drawLine(Pen{}, {0, 0}, {1, 1});
    const auto &p = g.primitives();
    ASSERT_EQ(p.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(p[i].transform.isIdentity()) << i;
    EXPECT_FALSE(p[3].transform.isIdentity());
    // The raster calls bypass the rotation for their own entries only; it stays in force on the
    // surface, as the line drawn after them shows.
    EXPECT_FALSE(g.transform().isIdentity());
}
