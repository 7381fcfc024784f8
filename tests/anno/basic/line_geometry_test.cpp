// Local
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
// std
#include <algorithm>
#include <cmath>
// GoogleTest
#include <gtest/gtest.h>

using namespace linegeometry;

TEST(LineGeometry, GridStepsKeepMillimetresOnEveryPixelShape)
{
    struct Row {
        const char *name;
        float mm, sx, sy, zx, zy;
        QPointF steps;
    } rows[] = {
        {"10 mm at 0.2 mm, zoom 1", 10, 0.2f, 0.2f, 1, 1, {50, 50}},
        {"the same at zoom 0.5", 10, 0.2f, 0.2f, 0.5f, 0.5f, {25, 25}},
        {"no spacing: image pixels", 20, 0, 0, 1, 1, {20, 20}},
        {"equal spacings take the larger zoom", 10, 0.2f, 0.2f, 1, 2, {100, 100}},
        {"columns by x spacing, rows by y spacing", 10, 0.25f, 0.5f, 1, 1, {40, 20}},
        {"each with its own zoom", 10, 0.25f, 0.5f, 2, 0.5f, {80, 10}},
        {"below one pixel becomes one", 10, 0.2f, 0.2f, 0.001f, 0.001f, {1, 1}},
        {"zero spacing value", 0, 0.2f, 0.2f, 1, 1, {1, 1}},
        {"negative spacing value", -1, 0.2f, 0.2f, 1, 1, {1, 1}},
        {"huge spacing value", 1e9f, 0.2f, 0.2f, 1, 1, {5e9, 5e9}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QPointF s = GridSteps(r.mm, r.sx, r.sy, r.zx, r.zy);
        // The tolerance is relative because the expected steps run from 1 to 5e9 and the spacings
        // are floats, which hold 0.2 only approximately.
        EXPECT_NEAR(s.x(), r.steps.x(), r.steps.x() * 1e-5);
        EXPECT_NEAR(s.y(), r.steps.y(), r.steps.y() * 1e-5);
    }
    // The step stays fractional: 10 / 0.661468 is about 15.118, and rounding it to 15 would shift
    // each further line a little more.
    const QPointF ct = GridSteps(10, 0.661468f, 0.661468f, 1, 1);
    EXPECT_NEAR(ct.x(), 10 / 0.661468, 1e-3);
}

TEST(LineGeometry, UnturnedGridStartsOnTheTopAndLeftEdges)
{
    // Rows start at the top, 20 and 70, since 120 lies past the bottom at 110; columns end at 160,
    // since 210 lies past the right edge at 170, which gets no line of its own.
    const std::vector<QLineF> lines = GridLines(QRectF(10, 20, 160, 90), 0, 50, 50);
    std::vector<double> rows, columns;
    for (const QLineF &l : lines)
        (l.dy() == 0 ? rows : columns).push_back(l.dy() == 0 ? l.y1() : l.x1());
    EXPECT_EQ(rows, (std::vector<double> {20, 70}));
    EXPECT_EQ(columns, (std::vector<double> {10, 60, 110, 160}));
}

// Every line inside the rectangle, and along each family's normal no gap wider than the step,
// from one side of the rectangle to the other.
TEST(LineGeometry, TurnedGridCoversItsRectangle)
{
    const double kPi = 3.14159265358979323846;
    for (const QSizeF size : {QSizeF(160, 90), QSizeF(90, 160)}) {
        // The angle 1e6 checks that whole turns drop out: it leaves 280 degrees after division by
        // 360.
        for (const double angle : {30.0, 45.0, 90.0, 135.0, -60.0, 1e6}) {
            SCOPED_TRACE(QString("%1x%2 at %3").arg(size.width()).arg(size.height()).arg(angle).toStdString());
            const QRectF r(QPointF(5, 7), size);
            const double step = 50;
            const std::vector<QLineF> lines = GridLines(r, angle, step, step);
            const double a = std::fmod(angle, 360.0) * kPi / 180;
            // Unit vectors along the two line families; they are perpendicular, so each serves as
            // the normal of the other family.
            const QPointF u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
            for (const QPointF normal : {u, v}) {
                std::vector<double> offsets;
                for (const QLineF &l : lines) {
                    for (const QPointF p : {l.p1(), l.p2()}) {
                        EXPECT_GE(p.x(), r.left() - 1e-6);
                        EXPECT_LE(p.x(), r.right() + 1e-6);
                        EXPECT_GE(p.y(), r.top() - 1e-6);
                        EXPECT_LE(p.y(), r.bottom() + 1e-6);
                    }
                    const QPointF d = l.p2() - l.p1();
                    // A line belongs to this family when its direction has no component along the
                    // normal. The product grows with the line's length, so the tolerance does too.
                    if (std::fabs(d.x() * normal.x() + d.y() * normal.y()) < 1e-6 * std::max(1.0, l.length()))
                        offsets.push_back(QPointF::dotProduct(l.p1() - r.center(), normal));
                }
                std::sort(offsets.begin(), offsets.end());
                // Half the rectangle's width as seen along the normal: for 160 x 90 at 90 degrees,
                // 45 along u and 80 along v.
                const double extent = (std::fabs(QPointF::dotProduct(QPointF(r.width(), 0), normal))
                                       + std::fabs(QPointF::dotProduct(QPointF(0, r.height()), normal)))
                    / 2;
                ASSERT_FALSE(offsets.empty());
                // Offsets count from the centre, so the rectangle's sides lie at -extent and
                // +extent; these two checks bound the uncovered strip at either side.
                EXPECT_LE(offsets.front() + extent, step + 1e-6);
                EXPECT_LE(extent - offsets.back(), step + 1e-6);
                for (size_t i = 1; i < offsets.size(); ++i)
                    EXPECT_LE(offsets[i] - offsets[i - 1], step + 1e-6);
            }
        }
    }
    // The narrow turned box keeps both of its horizontal lines (one step apart, neither lost
    // near an edge).
    const std::vector<QLineF> turned = GridLines(QRectF(0, 0, 160, 90), 90, 50, 50);
    EXPECT_EQ(std::count_if(turned.begin(), turned.end(), [](const QLineF &l) { return std::fabs(l.dy()) < 1e-6; }), 2);
}

TEST(LineGeometry, GridOfHugeOrTinyStepStaysBounded)
{
    EXPECT_EQ(GridLines(QRectF(0, 0, 100, 100), 0, 5e9, 5e9).size(), 2u); // the two edges
    // Steps of zero and below must still end. Even a step of 1 over this rectangle would give over
    // a million lines, so the count has to be held down to 500 for each of the two families.
    EXPECT_LE(GridLines(QRectF(0, 0, 1e6, 1e6), 30, 0.0, -4, 500).size(), 1000u);
    // A NaN angle would spread through sine and cosine into every coordinate; only the presence of
    // lines is checked here, not their place.
    EXPECT_TRUE(GridLines(QRectF(0, 0, 100, 100), NAN, 10, 10).size() > 0);
}

TEST(LineGeometry, PieceBelongsToTheSegmentWhoseRunningCountExceedsIt)
{
    // The running counts are 5, 9, 9 and 12. Piece 9 therefore skips the empty segment 2 and lands
    // in 3, while piece 12 equals the total and belongs to none, giving -1.
    const std::vector<int> counts = {5, 4, 0, 3};
    struct Row {
        int piece, segment;
    } rows[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 3}, {11, 3}, {12, -1}};
    for (const Row &r : rows)
        EXPECT_EQ(SegmentOfPiece(counts, r.piece), r.segment) << r.piece;
}

TEST(LineGeometry, StrokeCompletion)
{
    using P = std::vector<QPoint>;
    // The limit applies to each axis and must be exceeded: (6, 6) has not moved although it is
    // about 8.5 away in a straight line, while (7, 0) has.
    const auto beyond6 = [](QPoint a, QPoint b) { return annogeometry::IsPointMovedF(a, b, 6); };
    EXPECT_FALSE(IsStrokeComplete(P {{0, 0}, {3, 3}, {6, 6}}, 2, beyond6));
    EXPECT_TRUE(IsStrokeComplete(P {{0, 0}, {3, 3}, {7, 0}}, 2, beyond6));
    // Distance alone is not enough: with a last index of 1 the stroke has just two points and
    // stays incomplete.
    EXPECT_FALSE(IsStrokeComplete(P {{0, 0}, {30, 30}}, 1, beyond6));
    // A closed loop: the middle is far away.
    EXPECT_TRUE(IsStrokeComplete(P {{0, 0}, {20, 0}, {20, 20}, {0, 1}}, 3, beyond6));
}
