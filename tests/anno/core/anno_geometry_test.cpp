// Self
#include "anno/core/anno_geometry.h"

// std
#include <cmath>
#include <limits>
// GoogleTest
#include <gtest/gtest.h>

using namespace annogeometry;
using platform::Rect;

namespace {

// NaN and infinity both fail, on either coordinate. It serves the cases that pin no exact answer,
// only that nothing was divided by zero.
bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// The image frame is bottom-up: image row I.top lies on the display's bottom edge. Expected
// values worked out by hand from that picture, not from the formula.
TEST(AnnoGeometry, ImageAndDisplayMapBothWays)
{
    // Each row is one pair of matching points, checked in both directions. In the first, x is 100
    // * 800 / 400 = 200 and y, measured up from the bottom edge, is 600 - 50 * 600 / 300 = 500.
    struct Row {
        const char *name;
        Rect D, I;
        QPointF image, display;
    } rows[] = {
        {"double size, a point inside", {0, 0, 800, 600}, {0, 0, 400, 300}, {100, 50}, {200, 500}},
        {"image origin on the display's bottom-left", {0, 0, 800, 600}, {0, 0, 400, 300}, {0, 0}, {0, 600}},
        {"offset rects: I's first corner on D's bottom-left",
         {10, 20, 410, 320},
         {100, 100, 300, 250},
         {100, 100},
         {10, 320}},
        {"offset rects: I's far corner on D's top-right",
         {10, 20, 410, 320},
         {100, 100, 300, 250},
         {300, 250},
         {410, 20}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QPointF d = MapImageToScreenF(r.image, r.D, r.I);
        EXPECT_NEAR(d.x(), r.display.x(), 1e-4);
        EXPECT_NEAR(d.y(), r.display.y(), 1e-4);
        // The way back starts from the row's own display point, not from d, so an error in the
        // forward mapping cannot cancel itself out.
        const QPointF back = MapScreenToImageF(r.display, r.D, r.I);
        EXPECT_NEAR(back.x(), r.image.x(), 1e-4);
        EXPECT_NEAR(back.y(), r.image.y(), 1e-4);
        // The integer mapping truncates while toPoint rounds, so the rows hold whole coordinates,
        // on which both agree.
        EXPECT_EQ(ScreenToImagePoint(int(r.display.x()), int(r.display.y()), r.D, r.I), r.image.toPoint());
    }
}

TEST(AnnoGeometry, IntegerMappingTruncatesTowardZero)
{
    // D 10 wide shows I 100 wide: a tenth of a display pixel per image pixel.
    const Rect D(0, 0, 10, 10), I(0, 0, 100, 100);
    EXPECT_EQ(ImageToScreenPoint(1999, 0, Rect(0, 0, 20, 10), Rect(0, 0, 200, 100)).x(), 199); // 199.9
    // Floor would give -1 here and -2 on the next line; truncation moves negative results up
    // instead.
    EXPECT_EQ(ImageToScreenPoint(-5, 0, D, I).x(), 0);                                         // -0.5
    EXPECT_EQ(ImageToScreenPoint(-15, 0, D, I).x(), -1);                                       // -1.5
    // No area: a defined corner, never a division by zero.
    EXPECT_EQ(ImageToScreenPoint(7, 7, Rect(5, 5, 50, 50), Rect(3, 3, 3, 3)), QPoint(5, 50));
    // D has no width, which is the divisor on the way back to the image. Only finiteness is
    // pinned, not the value.
    EXPECT_TRUE(finite(MapScreenToImageF(QPointF(7, 7), Rect(5, 5, 5, 50), Rect(0, 0, 9, 9))));
}

TEST(AnnoGeometry, RectValidityAndRatios)
{
    EXPECT_FALSE(IsValidRect(Rect(5, 5, 5, 100)));
    EXPECT_FALSE(IsValidRect(Rect(0, 10, 10, 0))); // bottom above top
    EXPECT_TRUE(IsValidRect(Rect(0, 0, 1, 1)));
    EXPECT_FALSE(IsValidRectF(QRectF(0, 0, 0, 5)));
    EXPECT_FLOAT_EQ(GetRectWidthRatio(Rect(0, 0, 30, 10), Rect(0, 0, 20, 10)), 1.5f);
    EXPECT_FLOAT_EQ(GetRectHeightRatio(Rect(0, 0, 30, 10), Rect(0, 0, 20, 40)), 0.25f);
    // The second rectangle is the divisor, 30 / 20 = 1.5 above. With no width it gives 0 rather
    // than infinity, so 0 here means that there is no ratio.
    EXPECT_FLOAT_EQ(GetRectWidthRatio(Rect(0, 0, 30, 10), Rect(4, 0, 4, 10)), 0.0f);
}

TEST(AnnoGeometry, DistanceToSegmentAndCircle)
{
    // skip turns the box test off; anchor is the handle size that sets its margin. Both margins
    // quoted below fit anchor / 2 - 2: 24 gives 10, 1 gives -1.5. At x 130 the point is past 100 +
    // 10, so the answer is 10000, which stands for a miss and not for a measured distance. The
    // slanted row is 10 / sqrt 2 = 7.07, so 7.
    struct Row {
        const char *name;
        QPoint p;
        QPointF a, b;
        bool skip;
        float anchor;
        int expected;
    } rows[] = {
        {"above the middle", {50, 3}, {0, 0}, {100, 0}, false, 24, 3},
        {"beyond the end, box test on (margin 10)", {130, 3}, {0, 0}, {100, 0}, false, 24, 10000},
        {"beyond the end, box test skipped: the infinite line", {130, 3}, {0, 0}, {100, 0}, true, 24, 3},
        {"vertical segment beyond its end: horizontal distance", {7, 150}, {4, 0}, {4, 100}, true, 24, 3},
        {"slanted line, distance to the line", {0, 10}, {0, 0}, {10, 10}, false, 24, 7},
        // A tiny handle would give a margin of -1.5: points on the segment's own box must hit.
        {"margin never below 0", {100, 0}, {0, 0}, {100, 0}, false, 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PointToSegmentDistanceF(r.p.x(), r.p.y(), r.a, r.b, r.skip, r.anchor), r.expected);
    }
    // The first QPointF is the centre, the second lies on the circle and sets the radius, 10. The
    // distance to the outline has no sign: 13 - 10 = 3 from outside, 10 from the centre.
    EXPECT_EQ(DistanceToCircleF(13, 0, QPointF(0, 0), QPointF(10, 0)), 3);
    EXPECT_EQ(DistanceToCircleF(0, 0, QPointF(0, 0), QPointF(10, 0)), 10);
}

TEST(AnnoGeometry, TurnsAndFlips)
{
    // true mirrors y and false mirrors x, as size - coordinate, not size - 1 - coordinate: 512 -
    // 20 = 492.
    EXPECT_EQ(FlipPoint(QPoint(10, 20), true, 512, 512), QPoint(10, 492));
    EXPECT_EQ(FlipPoint(QPoint(10, 20), false, 512, 512), QPoint(502, 20));
    // A quarter turn of a 200 x 100 image: its corner (0, 0) lands on (100, 0) of the turned one.
    const QPointF turned = RotatePointInImageF(QPointF(0, 0), 90, 200, 100);
    // From the old centre (100, 50) the corner is at (-100, -50), which turns to (50, -100). Added
    // to the centre (50, 100) of the 100 x 200 result, that is (100, 0).
    EXPECT_NEAR(turned.x(), 100, 1e-3);
    EXPECT_NEAR(turned.y(), 0, 1e-3);
    EXPECT_EQ(RotatePointInImage(QPoint(0, 0), 90, 200, 100), QPoint(100, 0));
    // The first point is the pivot. (3, 1) lies 2 to its right and ends 2 below it; with the two
    // swapped the result would be (3, -1).
    const QPointF about = RotatePointAboutF(QPointF(1, 1), QPointF(3, 1), 90);
    EXPECT_NEAR(about.x(), 1, 1e-5);
    EXPECT_NEAR(about.y(), 3, 1e-5); // clockwise on the display: +x turns to +y (down)

    // One full turn at most is taken off, and only beyond 360 on either side: 800 becomes 440, not
    // 80, and 360 itself stays.
    struct Angle {
        float in, out;
    } angles[] = {{370, 10}, {-370, -10}, {800, 440}, {360, 360}, {-360, -360}};
    for (const Angle &a : angles)
        EXPECT_FLOAT_EQ(NormalizeAngleF(a.in), a.out) << a.in;
}

TEST(AnnoGeometry, AnglesAndDistances)
{
    struct Direction {
        QPointF to;
        double angle;
    } directions[] = {{{0, 10}, 90}, {{-10, 0}, 180}, {{0, -10}, 270}, {{10, 0}, 0}, {{0, 0}, 0}};
    for (const Direction &d : directions)
        EXPECT_NEAR(GetLineAngleF(QPointF(0, 0), d.to), d.angle, 1e-9) << d.to.x() << "," << d.to.y();
    // Arrowheads and ticks take the direction in (-360, 0); a point or an axis-parallel line
    // still has one.
    const Direction arrows[]
        = {{{10, 0}, 0}, {{0, 10}, -270}, {{-10, 0}, -180}, {{0, -10}, -90}, {{10, 10}, -315}, {{0, 0}, -45}};
    // These are the angles of the first table less 360, as 45 - 360 = -315 for (10, 10), except
    // that +x stays 0 and a line of no length gets -45 where GetLineAngleF gives 0.
    for (const Direction &d : arrows)
        EXPECT_NEAR(ArrowDirection(QPointF(0, 0), d.to), d.angle, 1e-4) << d.to.x() << "," << d.to.y();
    // Half a tick of 10 from (100, 50) across a line along +x, and the stroke back along it.
    EXPECT_EQ(PointBackAlong(QPointF(100, 50), ArrowDirection({0, 50}, {100, 50}) + 90, 10), QPoint(100, 40));
    // The step goes against the direction: at angle 0, x is 100 - 10 = 90. With 90 added to the
    // angle the same step moves y instead, 50 - 10 = 40.
    EXPECT_EQ(PointBackAlong(QPointF(100, 50), ArrowDirection({0, 50}, {100, 50}), 10), QPoint(90, 50));

    double ray1 = 0, ray2 = 0;
    // The directions are 0 and -270, which differ by 270, so the angle returned is the smaller way
    // round, 90. ray1 receives the direction of the third argument here and ray2 that of the
    // second, so do not pair them by argument order.
    EXPECT_NEAR(GetAngleBetweenF(QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), &ray1, &ray2), 90, 1e-4);
    EXPECT_NEAR(ray1, -270, 1e-4);
    EXPECT_NEAR(ray2, 0, 1e-4);
    // 180 - atan(1/10): never above 180.
    EXPECT_NEAR(GetAngleBetweenF(QPointF(0, 0), QPointF(10, 0), QPointF(-10, 1)), 180 - std::atan(0.1) * 180 / M_PI,
                1e-3);
    // A ray of no length points at -45 degrees.
    EXPECT_NEAR(GetAngleBetweenF(QPointF(5, 5), QPointF(5, 5), QPointF(15, 5)), 45, 1e-4);

    // Without pixel spacing the distance is in pixels and rounded to a whole number; with spacing
    // it is neither.
    EXPECT_EQ(GetDistanceF(QPointF(0, 0), QPointF(3, 4), 0, 0), 5);
    EXPECT_EQ(GetDistanceF(QPointF(0, 0), QPointF(1, 1), 0, 0), 1); // sqrt 2, rounded
    EXPECT_NEAR(GetDistanceF(QPointF(0, 0), QPointF(1, 1), 0.5f, 0.5f), std::sqrt(0.5), 1e-6);
    // Each axis is scaled by its own spacing before the root, x first: 4 * 0.25 = 1 and 2 * 0.5 =
    // 1.
    EXPECT_NEAR(GetDistanceF(QPointF(0, 0), QPointF(4, 2), 0.25f, 0.5f), std::sqrt(2.0), 1e-6);
    EXPECT_EQ(GetPixelDistanceF(QPointF(2, 2), QPointF(2, 2)), 0);
    // 0.7071 mm is 0.07 cm. Without spacing, on the next line, the same unit argument is ignored
    // and the text counts pixels as pt.
    EXPECT_EQ(FormatDistanceF(QPointF(0, 0), QPointF(1, 1), 0.5f, 0.5f, 1), "0.07 cm");
    EXPECT_EQ(FormatDistanceF(QPointF(0, 0), QPointF(1, 1), 0, 0, 1), "1 pt");
    EXPECT_EQ(FormatLength(25.4, 2), "1.00 in");
    EXPECT_EQ(FormatLength(12.346, 0), "12.35 mm");
    // Units 0 to 2 are mm, cm and in; an unknown unit gives an empty text, not a bare number.
    EXPECT_EQ(FormatLength(12.3, 3), "");
    // Half of 10 at spacing 0.5. The y side would give 4 * 2 / 2 = 4.
    EXPECT_NEAR(GetHalfWidthF(0, 0, 10, 4, 0.5f, 2), 2.5, 1e-6);
}

TEST(AnnoGeometry, PointsOnLinesAndCircles)
{
    QPoint p(5, 500);
    EXPECT_TRUE(KeepPointWithinRect(&p, Rect(0, 0, 1000, 1000)));
    EXPECT_EQ(p, QPoint(30, 500));
    p = QPoint(5, 500);
    // The margin was 30 in a rectangle 1000 wide and is 10 in one 40 wide: 30 from both sides
    // would leave no room. The point is changed in place, hence the reset above.
    EXPECT_TRUE(KeepPointWithinRect(&p, Rect(0, 0, 40, 1000)));
    EXPECT_EQ(p, QPoint(10, 500));
    EXPECT_FALSE(KeepPointWithinRect(&p, Rect(0, 0, 0, 10)));

    // With radius 0 the angle does not matter and the centre comes back exactly.
    EXPECT_EQ(GetPointOnCircleF(123, 7, 8, 0), QPointF(7, 8));
    EXPECT_EQ(GetPointOnCircle(90, 10, 10, 5), QPoint(10, 15));
    EXPECT_EQ(GetPointAtRatio(QPoint(100, 0), QPoint(0, 100), 100), QPoint(100, 0));
    // The percentage is the weight of the first point: x = 0.25 * 100 = 25, y = 0.75 * 100 = 75.
    EXPECT_EQ(GetPointAtRatio(QPoint(100, 0), QPoint(0, 100), 25), QPoint(25, 75));
    // Halves truncate toward zero: -1.5 gives -1 and 2.5 gives 2.
    EXPECT_EQ(GetMidPoint(QPoint(-3, 0), QPoint(0, 5)), QPoint(-1, 2));

    QPointF ends[2];
    // The segment is centred on the first point and 5 is its half length, so the ends lie 10
    // apart.
    GetPerpendicularSegment(10, 10, 20, 10, 5, ends);
    EXPECT_EQ(ends[0], QPointF(10, 15));
    EXPECT_EQ(ends[1], QPointF(10, 5));
    GetPerpendicularSegment(10, 10, 10, 30, 2.5, ends); // vertical: the x ends truncate
    EXPECT_EQ(ends[0], QPointF(7, 10));
    EXPECT_EQ(ends[1], QPointF(12, 10));
    EXPECT_EQ(GetPerpendicularFootF(QPointF(3, 7), QPointF(0, 0), QPointF(10, 10)), QPointF(5, 5));
    // The flag picks the side: true is +y for a segment along +x. Coincident points have no
    // perpendicular, so the point itself comes back below.
    EXPECT_EQ(GetPointOnMidPerpendicularF(QPointF(0, 0), QPointF(10, 0), 5, true), QPointF(5, 5));
    EXPECT_EQ(GetPointOnMidPerpendicularF(QPointF(0, 0), QPointF(10, 0), 5, false), QPointF(5, -5));
    EXPECT_EQ(GetPointOnMidPerpendicularF(QPointF(4, 4), QPointF(4, 4), 5, true), QPointF(4, 4));

    QPointF centre;
    double radius = 0;
    ASSERT_TRUE(GetCircumcircleF(QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), &centre, &radius));
    EXPECT_NEAR(centre.x(), 5, 1e-6);
    EXPECT_NEAR(centre.y(), 5, 1e-6);
    EXPECT_NEAR(radius, std::sqrt(50.0), 1e-5);
    Rect rect;
    ASSERT_TRUE(GetCircumcircleRectF(QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), &rect));
    // Centre 5 and radius 7.07 give -2.07 and 12.07, both truncated toward zero.
    EXPECT_EQ(rect, Rect(-2, -2, 12, 12));
}

TEST(AnnoGeometry, IntersectionsAndCircles)
{
    EXPECT_EQ(GetIntersectionF(QPointF(0, 0), QPointF(10, 10), QPointF(0, 10), QPointF(10, 0)), QPointF(5, 5));
    EXPECT_EQ(GetIntersection(QPoint(3, 0), QPoint(3, 9), QPoint(0, 1), QPoint(6, 7)), QPoint(3, 4));
    // The line comes first, then the segment: the bisector of (4, 0)-(8, 0) is x = 6, which meets
    // y = 2 at (6, 2).
    EXPECT_EQ(GetBisectorIntersectionF(QPointF(0, 2), QPointF(10, 2), QPointF(4, 0), QPointF(8, 0)), QPointF(6, 2));

    QPointF q1(-99, -99), q2(-99, -99);
    // Each circle is given by its bounding box, here radius 5 around (0, 0) and (10, 0). They
    // touch once, yet both outputs are filled with that point.
    EXPECT_EQ(GetCirclesIntersection(QRectF(-5, -5, 10, 10), QRectF(5, -5, 10, 10), &q1, &q2), 1);
    EXPECT_EQ(q1, QPointF(5, 0));
    EXPECT_EQ(q2, QPointF(5, 0));
    // Identical circles share every point, but the count is 0, as for circles that never meet.
    EXPECT_EQ(GetCirclesIntersection(QRectF(-3, -3, 6, 6), QRectF(-3, -3, 6, 6), &q1, &q2), 0); // concentric

    EXPECT_EQ(GetLineCircleIntersection(QRectF(-5, -5, 10, 10), QPointF(-10, 0), QPointF(10, 0), &q1, &q2), 2);
    // The crossing farther along from the first line point to the second comes first.
    EXPECT_NEAR(q1.x(), 5, 1e-5);
    EXPECT_NEAR(q2.x(), -5, 1e-5);
    EXPECT_EQ(GetLineCircleIntersection(QRectF(-5, -5, 10, 10), QPointF(-10, 9), QPointF(10, 9), &q1, &q2), 0);
}

// Input that the formulas would divide by zero on: each gives a defined, finite answer.
TEST(AnnoGeometry, DegenerateInputGivesDefinedFiniteResults)
{
    const QPointF a(3, 3), b(7, 3);
    // (0, 0) is the answer for no crossing, so a caller cannot tell it from a real crossing at the
    // origin.
    EXPECT_EQ(GetIntersectionF(QPointF(0, 0), QPointF(4, 4), QPointF(0, 1), QPointF(4, 5)), QPointF(0, 0)); // parallel
    EXPECT_EQ(GetBisectorIntersectionF(QPointF(0, 0), QPointF(0, 5), QPointF(3, 3), QPointF(3, 3)), QPointF(0, 0));
    // The segment is vertical, so its bisector y = 4 runs parallel to the line y = 0.
    EXPECT_EQ(GetBisectorIntersectionF(QPointF(0, 0), QPointF(10, 0), QPointF(4, 0), QPointF(4, 8)), QPointF(0, 0));
    // A vertical line and a horizontal segment: the bisector is vertical too.
    EXPECT_EQ(GetBisectorIntersectionF(QPointF(0, 0), QPointF(0, 5), QPointF(2, 1), QPointF(6, 1)), QPointF(0, 0));
    // A vertical line against a slanted segment: the true crossing.
    EXPECT_EQ(GetBisectorIntersectionF(QPointF(1, 0), QPointF(1, 5), QPointF(0, 0), QPointF(2, 2)), QPointF(1, 1));

    QPointF q1(-1, -1), q2(-1, -1);
    EXPECT_EQ(GetLineCircleIntersection(QRectF(0, 0, 10, 10), a, a, &q1, &q2), 0);
    // The centres are 1 apart, less than 5 - 1 = 4, so the outlines never meet.
    EXPECT_EQ(GetCirclesIntersection(QRectF(-1, -1, 2, 2), QRectF(-6, -5, 10, 10), &q1, &q2), 0); // one holds the other
    // A count of 0 leaves the outputs as they were; read them only after a count above 0.
    EXPECT_EQ(q1, QPointF(-1, -1));

    QPointF centre(9, 9);
    double radius = 9;
    EXPECT_FALSE(GetCircumcircleF(a, b, QPointF(11, 3), &centre, &radius)); // collinear
    // Failure clears centre and radius, which is why both start at 9. GetCircumcircleBoundsF
    // differs: it leaves its output untouched.
    EXPECT_EQ(centre, QPointF(0, 0));
    EXPECT_EQ(radius, 0);
    EXPECT_FALSE(GetCircumcircleF(QPointF(1, 0), QPointF(1, 4), QPointF(1, 9), &centre, &radius)); // one vertical
    QRectF bounds(1, 2, 3, 4);
    EXPECT_FALSE(GetCircumcircleBoundsF(a, b, QPointF(11, 3), &bounds));
    EXPECT_EQ(bounds, QRectF(1, 2, 3, 4));
    // Nearly collinear: a radius above 20000 is refused as too large.
    EXPECT_FALSE(GetCircumcircleBoundsF(QPointF(0, 0), QPointF(100, 0.001), QPointF(200, 0), &bounds));

    // No point of the line y = 2 has y 9, so the input point comes back; the vertical case below
    // returns the line's second point instead.
    EXPECT_EQ(GetXOnLine(QPoint(4, 9), QPoint(0, 2), QPoint(8, 2)), QPoint(4, 9)); // horizontal line
    EXPECT_EQ(GetYOnLine(QPoint(4, 9), QPoint(2, 0), QPoint(2, 8)), QPoint(2, 8)); // vertical: b
    EXPECT_EQ(GetLinePointF(QPointF(1, 1), QPointF(0, 0), QPointF(0, 5), true), QPointF(0, 0));
    EXPECT_EQ(GetLinePointF(QPointF(1, 1), QPointF(0, 3), QPointF(5, 3), false), QPointF(0, 0));
    EXPECT_TRUE(finite(ClampPointOnLineXF(QPointF(0, 50), QPointF(10, 50), Rect(20, 0, 100, 40))));
    // The answer is the corner (20, 40), which is not on the line y = 50.
    EXPECT_EQ(ClampPointOnLineXF(QPointF(30, 50), QPointF(40, 50), Rect(20, 0, 100, 40)), QPointF(20, 40));
    EXPECT_TRUE(finite(GetPointAtDistanceF(a, a, 5, true)));
    // The two lines are parallel, so the wedge has no apex.
    EXPECT_FALSE(IsPointInWedge(QPoint(-1, 5), QPoint(2, 9), QPoint(0, 0), QPoint(0, 10), QPoint(5, 0), QPoint(5, 10)));
    EXPECT_EQ(GetBoundsF(nullptr, 0), QRectF());
    // Converting NaN or a value outside the range of int is undefined in C++, so these inputs need
    // answers of their own: 0 and the nearest limit.
    EXPECT_EQ(truncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(truncToInt(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(truncToInt(-1e30), std::numeric_limits<int>::min());
}

TEST(AnnoGeometry, PointTestsAndLines)
{
    // The limit of 2 applies to each axis, not to the distance, which is 2.69 here; exactly 2 on
    // one axis already counts.
    EXPECT_FALSE(IsDistinctPointF(QPointF(0, 0), QPointF(1.9, 1.9)));
    EXPECT_TRUE(IsDistinctPointF(QPointF(0, 0), QPointF(2, 0)));
    EXPECT_FALSE(IsSamePointF(QPointF(1, 2), QPointF(1, 3)));
    EXPECT_TRUE(IsSamePointF(QPointF(1, 2), QPointF(1, 2)));
    // The limit itself does not count as a move; only more than 6 does.
    EXPECT_FALSE(IsPointMovedF(QPointF(0, 0), QPointF(6, 0), 6));
    EXPECT_TRUE(IsPointMovedF(QPointF(0, 0), QPointF(6.5, 0), 6));

    EXPECT_EQ(ClampPointOnLineYF(QPointF(0, 0), QPointF(10, 10), Rect(20, 0, 100, 100)), QPointF(20, 20));
    // The line meets the left edge at (20, 20), above the top at 50, so the point moves on to
    // where the line meets the top.
    EXPECT_EQ(ClampPointOnLineYF(QPointF(0, 0), QPointF(10, 10), Rect(20, 50, 100, 100)), QPointF(50, 50));
    // The Alt form picks the crossing with the bottom edge, y = 60, although the left edge is met
    // inside the rectangle too.
    EXPECT_EQ(ClampPointOnLineYAltF(QPointF(0, 0), QPointF(10, 10), Rect(20, 0, 100, 60)), QPointF(60, 60));
    EXPECT_EQ(ClampPointOnLineXF(QPointF(50, 50), QPointF(60, 60), Rect(20, 0, 100, 100)), QPointF(20, 20));

    // With false, this form steps from the first point away from the second, while the Alt form
    // steps on past the second. GetPointAtDistance2F also starts from its first point.
    EXPECT_EQ(GetPointAtDistanceF(QPointF(0, 0), QPointF(10, 0), 5, false), QPointF(-5, 0));
    EXPECT_EQ(GetPointAtDistanceAltF(QPointF(0, 0), QPointF(10, 0), 5, false), QPointF(15, 0));
    EXPECT_EQ(GetPointAtDistance2F(QPointF(10, 0), QPointF(0, 0), 5, false), QPointF(15, 0));
    EXPECT_EQ(GetPointAtDistanceF(QPointF(0, 0), QPointF(6, 8), 10, false), QPointF(-6, -8));
    EXPECT_EQ(GetPointAtDistance2F(QPointF(2, 0), QPointF(2, 9), 3, true), QPointF(2, 3)); // toward p2
    EXPECT_EQ(GetPointAtDistance2F(QPointF(2, 0), QPointF(2, 9), 3, false), QPointF(2, -3));

    EXPECT_EQ(GetYOnLine(QPoint(4, 0), QPoint(0, 0), QPoint(10, 10)), QPoint(4, 4));
    // On y = 2x, y 6 gives x 3; the given point's own x plays no part.
    EXPECT_EQ(GetXOnLine(QPoint(0, 6), QPoint(0, 0), QPoint(10, 20)), QPoint(3, 6));

    EXPECT_TRUE(SegmentsIntersect(QPoint(0, 0), QPoint(10, 0), QPoint(5, 0), QPoint(5, 10)));  // touching
    // Segments on one line count even with a gap, here from 10 to 20, so true does not prove a
    // shared point.
    EXPECT_TRUE(SegmentsIntersect(QPoint(0, 0), QPoint(10, 0), QPoint(20, 0), QPoint(30, 0))); // collinear
    EXPECT_FALSE(SegmentsIntersect(QPoint(0, 0), QPoint(10, 0), QPoint(0, 1), QPoint(10, 5)));
    EXPECT_TRUE(IsPointOnSegmentF(QPointF(5, 0.9), QPointF(0, 0), QPointF(10, 0)));
    EXPECT_FALSE(IsPointOnSegmentF(QPointF(5, 1.5), QPointF(0, 0), QPointF(10, 0)));
    // An end point does not count as on the segment, unlike a point 0.9 beside its middle.
    EXPECT_FALSE(IsPointOnSegmentF(QPointF(0, 0), QPointF(0, 0), QPointF(10, 0)));
    // Two rays from (0, 0) along +x and +y: (1, 2) lies in the wedge and nearer than (3, 5).
    EXPECT_TRUE(IsPointInWedge(QPoint(1, 2), QPoint(3, 5), QPoint(0, 0), QPoint(10, 0), QPoint(0, 0), QPoint(10, 10)));
    // Only the first two points are swapped from the call above: the first is tested, the second
    // limits how far it may lie.
    EXPECT_FALSE(IsPointInWedge(QPoint(3, 5), QPoint(1, 2), QPoint(0, 0), QPoint(10, 0), QPoint(0, 0), QPoint(10, 10)));
    // Segments spreading apart: the join of the far ends (B-D) is the longer one.
    EXPECT_EQ(GetLongerJoinMidpoint(QPoint(0, 0), QPoint(10, 0), QPoint(0, 4), QPoint(10, 8)), QPoint(10, 4));

    const QPointF points[] = {{5, 1}, {2, 7}, {9, 3}};
    EXPECT_EQ(GetBoundsF(points, 3), QRectF(2, 1, 7, 6));
    // Right and bottom are excluded, left and top included, so 9 is the last row inside.
    EXPECT_FALSE(PtInRect(Rect(0, 0, 10, 10), 10, 10));
    EXPECT_TRUE(PtInRect(Rect(0, 0, 10, 10), 0, 9));
    // The region grows by one at the right and bottom: its far edge pixels count, corners do not.
    EXPECT_TRUE(PtInEllipse(Rect(0, 0, 10, 10), 10, 5));
    EXPECT_TRUE(PtInEllipse(Rect(0, 0, 10, 10), 5, 5));
    EXPECT_FALSE(PtInEllipse(Rect(0, 0, 10, 10), 10, 10));
    // A rectangle of no width stays empty; growing by one must not turn it into a region one pixel
    // wide.
    EXPECT_FALSE(PtInEllipse(Rect(0, 0, 0, 10), 0, 5));
}
