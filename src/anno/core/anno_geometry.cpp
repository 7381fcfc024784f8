// Self
#include "anno/core/anno_geometry.h"

// std
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The constants below are those the stored measurements were computed with; a "better" pi
// would move turned points and arcs by a pixel against records saved before.
namespace annogeometry {

namespace {

// Used for the whole-image turns and PointBackAlong; RotatePointAboutF uses the full-precision
// kDegToRad instead. Because this value falls short of pi, the cosine at 90 degrees comes out near
// 3.3e-7 rather than 0, and the code that converts turned points to integers has to absorb that.
constexpr double kPiForTurns = 3.141592;
constexpr double kDegToRad = 0.017453292519943295;
constexpr float kDegToRadF = 0.017453289f;
constexpr double kRadToDeg = 57.29577951308232;

// A float point from doubles; anything not finite becomes 0 so that it never reaches a point.
QPointF pointOf(double x, double y)
{
    // Non-finite values are caught first. The clamp then keeps the later cast to float in range,
    // since converting a double beyond the range of float is undefined. QPointF itself stores
    // doubles, but whatever passes through here carries only float precision.
    const auto clean = [](double v) {
        if (!std::isfinite(v))
            return 0.0;
        return std::clamp(v, double(std::numeric_limits<float>::lowest()), double(std::numeric_limits<float>::max()));
    };
    return QPointF(float(clean(x)), float(clean(y)));
}

// Drops the fraction toward zero on both axes: 3.9 becomes 3 and -0.5 becomes 0. The integer
// variants of the point functions compute in floating point and convert here as their last step.
QPoint truncPoint(QPointF p)
{
    return QPoint(truncToInt(p.x()), truncToInt(p.y()));
}

// Rounds halves up for values from zero upward: 2.5 gives 3. Below zero the shifted value still
// moves toward zero, so -2.7 gives -2.
int roundedToInt(double v)
{
    return truncToInt(v + 0.5);
}

double squared(double v)
{
    return v * v;
}

// Leaves out the square root, so results are only good for comparing with other squared lengths,
// as the wedge, segment and join tests below do.
double distance2(QPointF a, QPointF b)
{
    return squared(a.x() - b.x()) + squared(a.y() - b.y());
}

} // namespace

// Saturates instead of overflowing: 1e12 gives the largest int and NaN gives 0. The range tests
// must stay ahead of the cast, because casting an out-of-range double to int is undefined
// behaviour.
int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

platform::Rect toRect(const QRectF &r)
{
    const int x = truncToInt(r.x());
    const int y = truncToInt(r.y());
    // Summed wide: a box far off the display must not wrap around to its other side.
    return platform::Rect(x, y, truncToInt(double(truncToInt(r.width())) + x),
                          truncToInt(double(truncToInt(r.height())) + y));
}

// --- image <-> display ---

QPointF MapImageToScreenF(QPointF p, const platform::Rect &D, const platform::Rect &I)
{
    // An image rectangle without width or height gives scale 0 instead of a division by zero. All
    // points then collapse onto the left edge of the display, or onto its bottom for the height.
    const float sx = I.width() != 0 ? float(D.width()) / float(I.width()) : 0.0f;
    const float sy = I.height() != 0 ? float(D.height()) / float(I.height()) : 0.0f;
    const float x = (float(p.x()) - float(I.left)) * sx + float(D.left);
    // The vertical axis is mirrored: the top value of the image rectangle lands on the bottom of
    // the display. With a display of 200 x 100 and an image of 400 x 200, both at the origin,
    // image point (100, 50) maps to (50, 100 - 25) = (50, 75).
    const float y = float(D.height()) - (float(p.y()) - float(I.top)) * sy + float(D.top);
    return pointOf(x, y);
}

QPointF ImageToScreenPointF(int x, int y, const platform::Rect &D, const platform::Rect &I)
{
    return MapImageToScreenF(QPointF(float(x), float(y)), D, I);
}

QPoint ImageToScreenPoint(int x, int y, const platform::Rect &D, const platform::Rect &I)
{
    return truncPoint(ImageToScreenPointF(x, y, D, I));
}

// Inverse of MapImageToScreenF, with the same mirrored y and the same zero scale for an empty
// display. In the 200 x 100 and 400 x 200 case, (50, 75) returns to (100, 200 - 150) = (100, 50).
QPointF MapScreenToImageF(QPointF p, const platform::Rect &D, const platform::Rect &I)
{
    const float sx = D.width() != 0 ? float(I.width()) / float(D.width()) : 0.0f;
    const float sy = D.height() != 0 ? float(I.height()) / float(D.height()) : 0.0f;
    const float x = (float(p.x()) - float(D.left)) * sx + float(I.left);
    const float y = float(I.height()) - (float(p.y()) - float(D.top)) * sy + float(I.top);
    return pointOf(x, y);
}

QPointF ScreenToImagePointF(int x, int y, const platform::Rect &D, const platform::Rect &I)
{
    return MapScreenToImageF(QPointF(float(x), float(y)), D, I);
}

// Truncation in both directions makes the integer round trip lossy. At half scale image x = 101
// maps to 50.5, becomes 50, and comes back as 100. Code that must keep a stored point exact should
// use the floating-point pair.
QPoint ScreenToImagePoint(int x, int y, const platform::Rect &D, const platform::Rect &I)
{
    return truncPoint(ScreenToImagePointF(x, y, D, I));
}

// The comparison is signed, so a rectangle whose right side lies left of its left side counts as
// invalid, just like an empty one.
bool IsValidRect(const platform::Rect &r)
{
    return r.width() > 0 && r.height() > 0;
}

bool IsValidRectF(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

bool AreValidRects(const platform::Rect &display, const platform::Rect &image)
{
    return IsValidRect(display) && IsValidRect(image);
}

// Yields 0 when the second rectangle has no width, so callers get a finite factor but must expect
// that zero.
float GetRectWidthRatio(const platform::Rect &r1, const platform::Rect &r2)
{
    return r2.width() != 0 ? float(r1.width()) / float(r2.width()) : 0.0f;
}

float GetRectHeightRatio(const platform::Rect &r1, const platform::Rect &r2)
{
    return r2.height() != 0 ? float(r1.height()) / float(r2.height()) : 0.0f;
}

// Measures to the infinite line through a and b; only the box test confines hits to the segment.
// With a = (0, 0), b = (10, 0) and anchor size 10 the margin is 3: point (12, 0) gives 0, point
// (14, 0) gives 10000, which stands for out of reach. With skipBoxTest set, points far beyond the
// ends can still return small values.
int PointToSegmentDistanceF(int px, int py, QPointF a, QPointF b, bool skipBoxTest, float anchorSize)
{
    if (!skipBoxTest) {
        // Small handles would make the margin negative and miss points on the segment itself.
        const float m = std::max(0.0f, anchorSize / 2.0f - 2.0f);
        const float x = float(px), y = float(py);
        const float ax = float(a.x()), ay = float(a.y()), bx = float(b.x()), by = float(b.y());
        if ((x < ax - m && x < bx - m) || (x > ax + m && x > bx + m) || (y < ay - m && y < by - m)
            || (y > ay + m && y > by + m))
            return 10000;
    }
    // A vertical line has no slope to divide by, so the horizontal offset is the distance.
    if (float(a.x()) == float(b.x()))
        return truncToInt(std::fabs(double(px) - double(float(b.x()))));
    // Line distance in slope form. For the line from (0, 0) to (10, 10) and point (0, 5), k is 1
    // and d is 5 / sqrt(2) = 3.53, returned as 3. Truncation means a tolerance of 3 accepts
    // distances up to just below 4.
    const double k = (double(float(b.y())) - double(float(a.y()))) / (double(float(b.x())) - double(float(a.x())));
    const double d = std::fabs(-k * px + py + double(float(a.x())) * k - double(float(a.y()))) / std::sqrt(k * k + 1);
    return truncToInt(d);
}

// The circle is given by its centre c and a point q on it, and the distance is to the outline,
// from inside or outside alike. With c = (0, 0) and q = (3, 4) the radius is 5, so point (0, 2)
// gives 3.
int DistanceToCircleF(int px, int py, QPointF c, QPointF q)
{
    const float cx = float(c.x()), cy = float(c.y());
    const float r2 = (cx - float(q.x())) * (cx - float(q.x())) + (cy - float(q.y())) * (cy - float(q.y()));
    const float d2 = (cx - float(px)) * (cx - float(px)) + (cy - float(py)) * (cy - float(py));
    return truncToInt(std::fabs(std::sqrt(double(d2)) - std::sqrt(double(r2))));
}

// --- turns and flips ---

QPointF FlipPointF(QPointF p, bool vertical, int w, int h)
{
    // Mirrors about the middle of the extent, treating coordinates as positions between 0 and h
    // (or w) rather than pixel indices: 0 goes to h, not to h - 1. The float and integer versions
    // must agree on this.
    if (vertical)
        return pointOf(p.x(), float(h) - float(p.y()));
    return pointOf(float(w) - float(p.x()), p.y());
}

QPoint FlipPoint(QPoint p, bool vertical, int w, int h)
{
    return vertical ? QPoint(p.x(), h - p.y()) : QPoint(w - p.x(), p.y());
}

// Turns the point about the image centre, then adds the centre with its halves swapped, because a
// quarter turn leaves an image h wide and w high. For 400 x 200 and 90 degrees, (400, 100) has
// offset (200, 0), which turns to (0, 200) and lands at about (100, 400). The swap doesn't depend
// on the angle.
QPointF RotatePointInImageF(QPointF p, double angle, int w, int h)
{
    const double a = angle * kPiForTurns / 180.0;
    const double dx = double(float(p.x()) - float(w) / 2.0f);
    const double dy = double(float(p.y()) - float(h) / 2.0f);
    return pointOf(std::cos(a) * dx - std::sin(a) * dy + double(float(h) / 2.0f),
                   std::sin(a) * dx + std::cos(a) * dy + double(float(w) / 2.0f));
}

// Rounds where most integer variants truncate. In the 90-degree case above, the shortened pi gives
// y a hair under 400, which truncation would turn into 399.
QPoint RotatePointInImage(QPoint p, double angle, int w, int h)
{
    const double a = angle * kPiForTurns / 180.0;
    const double dx = double(p.x()) - double(float(w) * 0.5f);
    const double dy = double(p.y()) - double(float(h) * 0.5f);
    return QPoint(roundedToInt(std::cos(a) * dx - std::sin(a) * dy + double(float(h) * 0.5f)),
                  roundedToInt(std::sin(a) * dx + std::cos(a) * dy + double(float(w) * 0.5f)));
}

// Turns about a free centre, so no halves are swapped. A positive angle carries the +x direction
// toward +y.
QPointF RotatePointAboutF(QPointF c, QPointF p, double angle)
{
    const double r = angle * kDegToRad;
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return pointOf(c.x() + dx * std::cos(r) - dy * std::sin(r), c.y() + dx * std::sin(r) + dy * std::cos(r));
}

QPoint RotatePointAbout(QPoint c, QPoint p, double angle)
{
    return truncPoint(RotatePointAboutF(QPointF(c), QPointF(p), angle));
}

// Takes off at most one full turn: 370 gives 10, -370 gives -10, and exactly 360 stays 360. The
// result lies within [-360, 360] only for inputs within two turns of zero.
double NormalizeAngle(double angle)
{
    if (angle > 360)
        angle -= 360;
    if (angle < -360)
        angle += 360;
    return angle;
}

float NormalizeAngleF(float angle)
{
    return float(NormalizeAngle(angle));
}

// --- intersections ---

QPointF GetIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    // Treats both pairs as infinite lines, so the crossing may lie outside either segment.
    // Parallel slanted lines give (0, 0) and two vertical lines give the first line's x with y =
    // 0. Callers can't tell these from a real crossing at that place.
    const float x1 = float(p1.x()), y1 = float(p1.y()), x2 = float(p2.x()), y2 = float(p2.y());
    const float x3 = float(p3.x()), y3 = float(p3.y()), x4 = float(p4.x()), y4 = float(p4.y());
    if (x1 == x2) {
        const float x = x2;
        float y = 0;
        if (x3 != x4)
            y = (x - x3) * (y4 - y3) / (x4 - x3) + y3;
        return pointOf(x, y);
    }
    // By now the first line is known not to be vertical, so dividing by x2 - x1 is valid.
    if (x3 == x4) {
        const float x = x3;
        return pointOf(x, (x - x1) * (y2 - y1) / (x2 - x1) + y1);
    }
    const double kA = (double(y2) - y1) / (double(x2) - x1);
    const double kB = (double(y4) - y3) / (double(x4) - x3);
    if (kA == kB)
        return QPointF(0, 0);
    // With both lines as y = k x + b, the crossing is x = (bB - bA) / (kA - kB). For y = x and y =
    // 10 - x that is 10 / 2 = 5, and y follows from the first line as 5.
    const double bA = y1 - x1 * kA;
    const double bB = y3 - x3 * kB;
    return pointOf((bB - bA) / (kA - kB), (bB - bA) * kA / (kA - kB) + bA);
}

QPoint GetIntersection(QPoint p1, QPoint p2, QPoint p3, QPoint p4)
{
    return truncPoint(GetIntersectionF(QPointF(p1), QPointF(p2), QPointF(p3), QPointF(p4)));
}

// Crosses the infinite line p1-p2 with the perpendicular bisector of p3-p4. The order of the cases
// matters, since each return removes a zero divisor from the formulas after it. Where no single
// crossing exists the result is (0, 0), which looks the same as a crossing at the origin.
QPointF GetBisectorIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    const double mx = (p3.x() + p4.x()) / 2.0;
    const double my = (p3.y() + p4.y()) / 2.0;
    const bool lineVertical = p1.x() == p2.x();
    const bool segmentVertical = p3.x() == p4.x();
    const bool segmentHorizontal = p3.y() == p4.y();
    if (segmentVertical && segmentHorizontal)
        return QPointF(0, 0); // p3 = p4: no bisector
    if (lineVertical && segmentVertical)
        return QPointF(0, 0);
    if (lineVertical) {
        if (segmentHorizontal)
            return QPointF(0, 0); // the bisector is vertical too
        const double u = -(p4.x() - p3.x()) / (p4.y() - p3.y());
        return pointOf(p1.x(), my + u * (p1.x() - mx));
    }
    const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    if (segmentVertical) {
        if (k == 0)
            return QPointF(0, 0); // both horizontal
        return pointOf((my - p1.y()) / k + p1.x(), my);
    }
    if (segmentHorizontal) // vertical bisector through the midpoint
        return pointOf(mx, (mx - p1.x()) * k + p1.y());
    const double u = -(p4.x() - p3.x()) / (p4.y() - p3.y());
    if (k == u)
        return QPointF(0, 0);
    // Comes from setting (x - p1.x) k + p1.y equal to (x - mx) u + my. For a line along y = 0 and
    // the segment (2, 4)-(6, 2), the midpoint is (4, 3) and u is 2, so x = (-8 + 3) / -2 = 2.5.
    const double x = (p1.x() * k - mx * u - p1.y() + my) / (k - u);
    return pointOf(x, (x - p1.x()) * k + p1.y());
}

// Each circle is given by its bounding box, and the radius is taken from the width alone. The
// return value is a flag, 1 for both touching and crossing circles, not a count as in
// GetLineCircleIntersection. When it is 0 the outputs are left untouched, which includes circles
// with the same centre.
int GetCirclesIntersection(const QRectF &c1, const QRectF &c2, QPointF *q1, QPointF *q2)
{
    const float r1 = float(c1.width()) / 2.0f, r2 = float(c2.width()) / 2.0f;
    const float x1 = float(c1.x()) + float(c1.width()) / 2.0f, y1 = float(c1.y()) + float(c1.height()) / 2.0f;
    const float x2 = float(c2.x()) + float(c2.width()) / 2.0f, y2 = float(c2.y()) + float(c2.height()) / 2.0f;
    const float dx = x2 - x1, dy = y2 - y1;
    const float D = std::sqrt(dx * dx + dy * dy);
    // The second test also covers a second circle that holds the first.
    if (D == 0 || D > r1 + r2 || std::fabs(r1 - r2) > D)
        return 0;
    // l is the distance from the first centre to the common chord along the line of centres, and
    // hgt is half that chord. Two circles of radius 5 with centres 8 apart give l = 4 and hgt = 3.
    const float l = (r1 * r1 - r2 * r2 + D * D) / (2 * D);
    // For circles that touch from inside, rounding can push the difference just below zero, and
    // its root would then be NaN.
    const float hgt = std::sqrt(std::max(0.0f, r1 * r1 - l * l));
    const float px = x1 + dx * l / D, py = y1 + dy * l / D;
    QPointF a, b;
    if (D == r1 + r2) {
        a = b = pointOf(px, py);
    } else {
        a = pointOf(px + dy * hgt / D, py - dx * hgt / D);
        b = pointOf(px - dy * hgt / D, py + dx * hgt / D);
    }
    if (q1)
        *q1 = a;
    if (q2)
        *q2 = b;
    return 1;
}

// Solves for t in p1 + t (p2 - p1) on the circle. t isn't limited to 0..1, so crossings beyond the
// two points count. Returns the number of crossings; with 1 only q1 is written, with 0 neither.
int GetLineCircleIntersection(const QRectF &c, QPointF p1, QPointF p2, QPointF *q1, QPointF *q2)
{
    const float r = float(c.width()) / 2.0f;
    const float cx = float(c.x()) + float(c.width()) / 2.0f, cy = float(c.y()) + float(c.height()) / 2.0f;
    const float dx = float(p2.x() - p1.x()), dy = float(p2.y() - p1.y());
    const float fx = float(p1.x()) - cx, fy = float(p1.y()) - cy;
    const float a = dx * dx + dy * dy;
    if (a == 0)
        return 0;
    const float b = 2 * (dx * fx + dy * fy);
    const float cc = fx * fx + fy * fy - r * r;
    const float disc = b * b - 4 * a * cc;
    // Written as a negated test so that a NaN discriminant is rejected together with a negative
    // one.
    if (!(disc >= 0))
        return 0;
    if (disc == 0) {
        const float t = -b / (2 * a);
        if (q1)
            *q1 = pointOf(p1.x() + t * dx, p1.y() + t * dy);
        return 1;
    }
    const float root = std::sqrt(disc);
    // a is positive, so t1 is the larger root and q1 is always the crossing farther along from p1
    // toward p2. For radius 5 about the origin, p1 = (-10, 0) and p2 = (0, 0), the roots are 1.5
    // and 0.5, giving q1 = (5, 0) and q2 = (-5, 0).
    const float t1 = (-b + root) / (2 * a), t2 = (-b - root) / (2 * a);
    if (q1)
        *q1 = pointOf(p1.x() + t1 * dx, p1.y() + t1 * dy);
    if (q2)
        *q2 = pointOf(p1.x() + t2 * dx, p1.y() + t2 * dy);
    return 2;
}

// --- angles ---

double GetLineAngleF(QPointF p1, QPointF p2)
{
    // Shifts the (-180, 180] result of atan2 up to count from 0 toward 360. The angle grows from
    // +x toward +y, and coincident points give 0.
    double a = std::atan2(double(float(p2.y()) - float(p1.y())), double(float(p2.x()) - float(p1.x()))) * kRadToDeg;
    if (a < 0)
        a += 360;
    return a;
}

// Direction from a to b, expressed modulo 360 within (-360, 0]. For b straight along +y from a,
// atan gives 90 and the result is -270; for b at equal positive offsets, 45 becomes -315.
// Coincident points run through both substitutes and give -45.
double ArrowDirection(QPointF a, QPointF b)
{
    const double rise = b.y() - a.y();
    double dx = b.x() - a.x(), dy = rise;
    if (dx == 0)
        dx = 0.000001;
    // The sign tells left from right on a level line: rightward the quotient is slightly negative
    // and ends near 0, leftward it is slightly positive and ends near -180. With an exact zero
    // both would give the same angle.
    if (dy == 0)
        dy = -0.000001;
    double theta = std::atan(dy / dx) * kRadToDeg;
    if (theta <= 0)
        theta += 180;
    return theta - (rise <= 0 ? 180 : 360);
}

// Steps from the given point against the direction: from (100, 50) with 0 degrees and length 10
// the result is (90, 50). With the angle of ArrowDirection(a, b) and b as the starting point, it
// moves back toward a.
QPoint PointBackAlong(QPointF from, double degrees, double length)
{
    const double r = degrees * kPiForTurns / 180;
    return QPoint(roundedToInt(from.x() - std::cos(r) * length), roundedToInt(from.y() - std::sin(r) * length));
}

namespace {

// The direction of the ray v -> p as the angle tools measure it: modulo 360, in (-360, 0].
double rayAngle(QPointF v, QPointF p)
{
    const double rawDy = double(float(p.y()) - float(v.y()));
    double dx = double(float(p.x()) - float(v.x()));
    double dy = rawDy;
    if (dx == 0)
        dx = 0.000001;
    // Must be negative. A ray to the right then gives about 180 - 180 = 0, while a zero or
    // positive value would give -180, the opposite ray.
    if (dy == 0)
        dy = -0.000001;
    double r = std::atan(dy / dx) * kRadToDeg;
    if (r < 0)
        r += 180;
    return rawDy <= 0 ? r - 180 : r - 360;
}

} // namespace

// The two directions are handed out in ascending order, so ray1 belongs to the smaller angle and
// not necessarily to p1. A caller drawing an arc from ray1 to ray2 must still handle a gap above
// 180.
double GetAngleBetweenF(QPointF v, QPointF p1, QPointF p2, double *ray1, double *ray2)
{
    double a = rayAngle(v, p1);
    double b = rayAngle(v, p2);
    if (a > b)
        std::swap(a, b);
    if (ray1)
        *ray1 = a;
    if (ray2)
        *ray2 = b;
    // Folds the gap to the smaller angle. Rays toward +x and +y measure about 0 and -270; the gap
    // of 270 becomes -90 and is returned as 90.
    double d = std::fabs(a - b);
    if (d > 180)
        d -= 360;
    return std::fabs(d);
}

namespace {

// The direction of a line's normal in [0, 180): 0 for a vertical line.
double normalDirection(QPointF a, QPointF b)
{
    // Uses the slope only, so swapping a and b gives the same direction. A line at 45 degrees
    // gives 135 and a horizontal one about 90.
    double dx = double(b.x()) - double(a.x());
    double dy = double(b.y()) - double(a.y());
    if (dx == 0)
        return 0;
    if (dy == 0)
        dy = -0.000001;
    double r = std::atan(dy / dx) * kRadToDeg;
    if (r < 0)
        r += 180;
    return r >= 90 ? r - 90 : r + 90;
}

} // namespace

// The angle between two lines equals the angle between their normals. The directions come out
// sorted, so dir1 needn't belong to the first line. The result isn't reduced to the acute angle:
// lines at 80 and 100 degrees have normals at 170 and 10 and give 160.
double CalcCobbAngle(QPointF a1, QPointF a2, QPointF b1, QPointF b2, double *dir1, double *dir2)
{
    double first = normalDirection(a1, a2);
    double second = normalDirection(b1, b2);
    if (first > second)
        std::swap(first, second);
    if (dir1)
        *dir1 = first;
    if (dir2)
        *dir2 = second;
    return std::fabs(first - second);
}

// Expects an angle between 0 and 180, such as CalcCobbAngle returns: 160 gives 20, while 20 stays
// 20.
double AcuteAngle(double degrees)
{
    return std::min(degrees, 180 - degrees);
}

// Measures the angle, 0 to 180, between the rays that leave the crossing of the two lines toward
// a2 and b2. The crossing may lie beyond either segment. Parallel lines, and a line whose two
// points coincide, give 0.
double CrossingRayAngle(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const QPointF u = a2 - a1, v = b2 - b1, w = b1 - a1;
    const auto cross = [](QPointF p, QPointF q) { return p.x() * q.y() - p.y() * q.x(); };
    const double c = cross(u, v);
    if (c == 0)
        return 0;
    // The crossing is a1 + t u = b1 + s v; the ray to a2 runs along (1 - t) u, the one to b2
    // along (1 - s) v. Only the signs matter, so the crossing itself is never rounded.
    const double towardA2 = (c - cross(w, v)) * c; // sign of 1 - t
    const double towardB2 = (c - cross(w, u)) * c; // sign of 1 - s
    // A ray runs against its segment's direction when the crossing lies past the segment's end,
    // and one such reversal turns the angle into its supplement. For (0, 0)-(10, 0) and (20,
    // -10)-(40, 10) the lines cross at (30, 0), past a2 but not past b2, so the sign is -1 and 45
    // becomes 135.
    const double sign = (towardA2 > 0 ? 1 : -1) * (towardB2 > 0 ? 1 : -1);
    return std::atan2(std::fabs(c), sign * QPointF::dotProduct(u, v)) * kRadToDeg;
}

// Scales only when the two spacings differ, because equal scaling leaves angles unchanged. With
// equal or missing spacing the point stays in pixels, so the result suits angles but can't be read
// as a length in physical units.
QPointF ToMeasureSpaceF(QPointF p, float spacingX, float spacingY)
{
    if (spacingX > 0 && spacingY > 0 && spacingX != spacingY)
        return QPointF(p.x() * spacingX, p.y() * spacingY);
    return p;
}

// Goes 50 units from the midpoint along the normal (y1 - y2, x2 - x1), or the other way when side
// is false. For (0, 0)-(10, 0) and side true the result is (5, 50). Coincident points have no
// normal and give the point itself.
QPoint PerpendicularEnd(int x1, int y1, int x2, int y2, bool side)
{
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const double nx = double(y1) - y2, ny = double(x2) - x1;
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length == 0)
        return QPoint(mx, my);
    const double s = side ? 50.0 : -50.0;
    return QPoint(truncToInt(mx + s * nx / length), truncToInt(my + s * ny / length));
}

// --- distances ---

double GetDistanceF(QPointF p1, QPointF p2, float spacingX, float spacingY)
{
    // With both spacings non-zero the result is the scaled, fractional length; otherwise it is a
    // pixel count rounded to a whole number. Offsets 3 and 4 with spacing 0.5 give 2.5, while two
    // points 1.6 pixels apart without spacing give 2. GetPixelDistanceF is the variant that keeps
    // the fraction.
    const double dx = double(float(p1.x()) - float(p2.x()));
    const double dy = double(float(p1.y()) - float(p2.y()));
    if (spacingX != 0 && spacingY != 0)
        return std::sqrt(squared(spacingX * dx) + squared(spacingY * dy));
    return double(truncToInt(std::sqrt(dx * dx + dy * dy) + 0.5));
}

double GetPixelDistanceF(QPointF p1, QPointF p2)
{
    const float dx = float(p1.x()) - float(p2.x());
    const float dy = float(p1.y()) - float(p2.y());
    return std::sqrt(double(dx * dx) + double(dy * dy));
}

// Takes millimetres whatever the unit: 25.4 gives "25.40 mm", "2.54 cm" or "1.00 in". An unknown
// unit gives an empty string.
QString FormatLength(double millimetres, int unit)
{
    switch (unit) {
    case 0:
        return QString::number(millimetres, 'f', 2) + QStringLiteral(" mm");
    case 1:
        return QString::number(millimetres / 10, 'f', 2) + QStringLiteral(" cm");
    case 2:
        return QString::number(millimetres * 0.0393701, 'f', 2) + QStringLiteral(" in");
    default:
        return QString();
    }
}

QString FormatDistanceF(QPointF p1, QPointF p2, float spacingX, float spacingY, int unit)
{
    const double d = GetDistanceF(p1, p2, spacingX, spacingY);
    // Must repeat the spacing test of GetDistanceF exactly, because that test decides whether d is
    // a physical length or a pixel count. If the two drifted apart, pixels would be labelled as
    // millimetres.
    if (spacingX != 0 && spacingY != 0)
        return FormatLength(d, unit);
    return QStringLiteral("%1 pt").arg(truncToInt(d));
}

// Measures across the box at half its height. Without spacing the full width is rounded before it
// is halved, so a width of 5.4 gives 2.5.
double GetHalfWidthF(float x, float y, float w, float h, float spacingX, float spacingY)
{
    return GetDistanceF(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2), spacingX, spacingY) / 2;
}

double GetPixelHalfWidthF(float x, float y, float w, float h)
{
    return GetPixelDistanceF(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2)) / 2;
}

// --- points ---

bool KeepPointWithinRect(QPoint *p, const platform::Rect &r)
{
    // A null point or an empty rectangle leaves everything untouched and returns false; true says
    // nothing about whether the point moved.
    if (!p || !IsValidRect(r))
        return false;
    if (p->x() <= r.left + 30)
        p->setX(r.left + 30);
    // Runs after the left test, so the right side wins when the rectangle is narrower than 60.
    // With sides 0 and 40, x = 5 is first moved to 30 and then to 10. The vertical pair below
    // behaves the same way.
    if (p->x() >= r.right - 30)
        p->setX(r.right - 30);
    if (p->y() <= r.top + 30)
        p->setY(r.top + 30);
    if (p->y() >= r.bottom - 30)
        p->setY(r.bottom - 30);
    return true;
}

// Angle 0 points along +x and 90 along +y. The angle is converted in single precision with
// kDegToRadF, so switching to the double constant could change the truncated integer result.
QPointF GetPointOnCircleF(float angle, float cx, float cy, float radius)
{
    const float a = angle * kDegToRadF;
    return pointOf(std::cos(a) * radius + cx, std::sin(a) * radius + cy);
}

QPoint GetPointOnCircle(float angle, int cx, int cy, int radius)
{
    return truncPoint(GetPointOnCircleF(angle, float(cx), float(cy), float(radius)));
}

QPointF GetMidPointF(QPointF p1, QPointF p2)
{
    return pointOf((float(p1.x()) + float(p2.x())) / 2.0f, (float(p1.y()) + float(p2.y())) / 2.0f);
}

QPoint GetMidPoint(QPoint p1, QPoint p2)
{
    return truncPoint(GetMidPointF(QPointF(p1), QPointF(p2)));
}

// The percentage is the weight of p1, not the way travelled from it: 100 gives p1, 0 gives p2, and
// 25 between x = 0 and x = 100 gives 75. Values outside 0..100 extend past the ends.
QPointF GetPointAtRatioF(QPointF p1, QPointF p2, float percent)
{
    return pointOf(float(p1.x()) / 100.0f * percent + float(p2.x()) / 100.0f * (100.0f - percent),
                   float(p1.y()) / 100.0f * percent + float(p2.y()) / 100.0f * (100.0f - percent));
}

QPoint GetPointAtRatio(QPoint p1, QPoint p2, float percent)
{
    return truncPoint(GetPointAtRatioF(QPointF(p1), QPointF(p2), percent));
}

void GetPerpendicularSegment(float x1, float y1, float x2, float y2, double h, QPointF out[2])
{
    // Ends are cut to whole numbers here already, so the float version also returns whole
    // coordinates, apart from y1 in the vertical case.
    const auto whole = [](double v) { return double(truncToInt(v)); };
    if (x1 == x2) {
        out[0] = pointOf(whole(x1 - h), y1);
        out[1] = pointOf(whole(x1 + h), y1);
        return;
    }
    const double k = (double(y1) - y2) / (double(x1) - x2);
    const double n = std::sqrt(k * k + 1);
    // Steps of length h along the normal, which is centred on the first point. For (0, 0)-(3, 4)
    // and h = 11, k is 4/3, sx is 8.8 and sy is 6.6, so the ends are (-8, 6) and (8, -6).
    const double sx = k * h / n, sy = h / n;
    // sx carries the sign of k, so the two branches together keep out[0] on the left for any
    // slanted line. Callers that rely on the order of the ends depend on this split.
    if (k < 0) {
        out[0] = pointOf(whole(x1 + sx), whole(y1 - sy));
        out[1] = pointOf(whole(x1 - sx), whole(y1 + sy));
    } else {
        out[0] = pointOf(whole(x1 - sx), whole(y1 + sy));
        out[1] = pointOf(whole(x1 + sx), whole(y1 - sy));
    }
}

void GetPerpendicularSegmentInt(int x1, int y1, int x2, int y2, double h, QPoint out[2])
{
    QPointF f[2];
    GetPerpendicularSegment(float(x1), float(y1), float(x2), float(y2), h, f);
    out[0] = truncPoint(f[0]);
    out[1] = truncPoint(f[1]);
}

// Finds the foot on the infinite line, which may lie outside a-b. For a = (0, 0), b = (10, 10) and
// p = (10, 0), k is 1, so x = 10 / 2 = 5 and the foot is (5, 5). Coincident a and b are handled as
// a vertical line.
QPointF GetPerpendicularFootF(QPointF p, QPointF a, QPointF b)
{
    if (a.x() == b.x())
        return QPointF(b.x(), p.y());
    const double k = (b.y() - a.y()) / (b.x() - a.x());
    const double x = (k * k * a.x() + p.x() + (p.y() - a.y()) * k) / (k * k + 1);
    return pointOf(x, (x - a.x()) * k + a.y());
}

QPoint GetPerpendicularFoot(QPoint p, QPoint a, QPoint b)
{
    return truncPoint(GetPerpendicularFootF(QPointF(p), QPointF(a), QPointF(b)));
}

// Uses the same normal as PerpendicularEnd, so side means the same there and here, but the
// distance is the caller's. Coincident points give their midpoint.
QPointF GetPointOnMidPerpendicularF(QPointF p1, QPointF p2, int dist, bool side)
{
    const QPointF m = GetMidPointF(p1, p2);
    const double nx = p1.y() - p2.y(), ny = p2.x() - p1.x();
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length == 0)
        return m;
    const double s = side ? dist : -dist;
    return pointOf(m.x() + s * nx / length, m.y() + s * ny / length);
}

QPoint GetPointOnMidPerpendicular(QPoint p1, QPoint p2, int dist, bool side)
{
    return truncPoint(GetPointOnMidPerpendicularF(QPointF(p1), QPointF(p2), dist, side));
}

// The centre is where the perpendicular bisectors of p1-p2 and p2-p3 meet. On failure it returns
// false and sets the centre to (0, 0) and the radius to 0, wherever those pointers are given.
bool GetCircumcircleF(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius)
{
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    const double m1x = (x1 + x2) / 2, m1y = (y1 + y2) / 2;
    const double m2x = (x2 + x3) / 2, m2y = (y2 + y3) / 2;
    double cx = 0, cy = 0;
    bool ok = true;
    // Each bisector is written as x = m + slope * (y - my), which divides by the chord's x
    // difference only. Horizontal chords therefore need no special case; vertical ones do, and the
    // branches below handle them.
    if (x1 != x2 && x2 != x3) {
        const double h = (y1 - y2) / (x2 - x1);
        const double l = (y3 - y2) / (x2 - x3);
        if (h == l) {
            ok = false; // collinear
        } else {
            cy = (m2x - m2y * l - m1x + m1y * h) / (h - l);
            cx = (m2x * h - h * l * m2y - m1x * l + h * l * m1y) / (h - l);
        }
    } else if (x1 != x2) {
        // The chord p2-p3 is vertical, so its bisector is level and fixes cy; cx then comes from
        // the other bisector. For (0, 0), (4, 0), (4, 2) that gives cy = 1 and cx = 2. The next
        // branch mirrors this for p1-p2.
        cy = m2y;
        cx = m1x + (y1 - y2) * (cy - m1y) / (x2 - x1);
    } else if (x2 != x3) {
        cy = m1y;
        cx = m2x + (y3 - y2) * (cy - m2y) / (x2 - x3);
    } else {
        ok = false; // all three on one vertical
    }
    const float dx = float(cx) - float(x1), dy = float(cy) - float(y1);
    const double r = std::sqrt(double(dx * dx + dy * dy));
    // Nearly collinear points can pass the slope comparison and still overflow, so the results are
    // tested as well.
    if (!ok || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) {
        if (centre)
            *centre = QPointF(0, 0);
        if (radius)
            *radius = 0;
        return false;
    }
    if (centre)
        *centre = QPointF(cx, cy);
    if (radius)
        *radius = r;
    return true;
}

bool GetCircumcircleBoundsF(QPointF p1, QPointF p2, QPointF p3, QRectF *bounds)
{
    QPointF c;
    double r = 0;
    // The radius limit rejects points so close to a straight line that their circle is huge. On
    // false the bounds keep their old value, unlike the outputs of GetCircumcircleF.
    if (!GetCircumcircleF(p1, p2, p3, &c, &r) || truncToInt(r) > 20000)
        return false;
    if (bounds)
        *bounds = QRectF(float(c.x() - r), float(c.y() - r), float(2 * r), float(2 * r));
    return true;
}

bool GetCircumcircleRectF(QPointF p1, QPointF p2, QPointF p3, platform::Rect *rect)
{
    QPointF c;
    double r = 0;
    if (!GetCircumcircleF(p1, p2, p3, &c, &r) || truncToInt(r) > 20000)
        return false;
    // Truncates the four sides one by one, so width and height may differ by a unit although the
    // shape is a circle.
    if (rect)
        *rect = platform::Rect(truncToInt(c.x() - r), truncToInt(c.y() - r), truncToInt(c.x() + r),
                               truncToInt(c.y() + r));
    return true;
}

bool GetCircumcircleRect(QPoint p1, QPoint p2, QPoint p3, platform::Rect *rect)
{
    platform::Rect r;
    if (!GetCircumcircleRectF(QPointF(p1), QPointF(p2), QPointF(p3), &r))
        return false;
    r.normalize();
    if (rect)
        *rect = r;
    return true;
}

// --- point tests and lines ---

bool IsPointMovedF(QPointF a, QPointF b, int tolerance)
{
    // Compares each axis separately and strictly: with tolerance 3 a shift of exactly 3 isn't a
    // move, and (3, 3) isn't one either, though it is longer than 4.
    return std::fabs(a.x() - b.x()) > tolerance || std::fabs(a.y() - b.y()) > tolerance;
}

bool IsSamePointF(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool IsDistinctPointF(QPointF a, QPointF b)
{
    // Two points count as distinct from an offset of 2 on either axis; anything closer on both
    // axes is treated as one point.
    return !(std::fabs(b.x() - a.x()) < 2 && std::fabs(b.y() - a.y()) < 2);
}

namespace {

// The point of the slanted line p1-p2 at x = edge, moved along the line into [top, bottom].
QPointF clampedAtEdge(QPointF p1, QPointF p2, double edge, const platform::Rect &bounds)
{
    // Divides by the run here and by k at the end, so vertical and horizontal lines must be sorted
    // out by the caller first. With the line (0, 0)-(10, 20), edge -10 and top 0, y starts at -20,
    // is raised to 0, and x moves along the line to 0.
    const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    double y = k * (edge - p1.x()) + p1.y();
    if (bounds.top > y)
        y = bounds.top;
    else if (y > bounds.bottom)
        y = bounds.bottom;
    return pointOf((y - p1.y()) / k + p1.x(), y);
}

} // namespace

// Gives the line's end at the left edge, or at the top for a vertical line. ClampPointOnLineYAltF
// gives the opposite end, right or bottom, so the pair spans the line across the bounds whatever
// the order of p1 and p2.
QPointF ClampPointOnLineYF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    if (p1.x() == p2.x())
        return QPointF(p2.x(), bounds.top);
    if (p1.y() == p2.y())
        return QPointF(bounds.left, p1.y());
    return clampedAtEdge(p1, p2, bounds.left, bounds);
}

QPointF ClampPointOnLineYAltF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    if (p1.x() == p2.x())
        return QPointF(p2.x(), bounds.bottom);
    if (p1.y() == p2.y())
        return QPointF(bounds.right, p1.y());
    return clampedAtEdge(p1, p2, bounds.right, bounds);
}

// Here the order of the points matters: the end chosen lies behind p1, away from p2. If p2 is to
// the right of p1 the left edge is used, and if p2 is below p1 on a vertical line, the top.
QPointF ClampPointOnLineXF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    if (p1.x() == p2.x())
        return QPointF(p2.x(), p2.y() > p1.y() ? bounds.top : bounds.bottom);
    const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    double x = p2.x() > p1.x() ? bounds.left : bounds.right;
    double y = k * (x - p1.x()) + p1.y();
    // A horizontal line meets the top or bottom nowhere: it keeps the edge's x.
    if (bounds.top > y) {
        y = bounds.top;
        if (k != 0)
            x = (y - p1.y()) / k + p1.x();
    } else if (y > bounds.bottom) {
        y = bounds.bottom;
        if (k != 0)
            x = (y - p1.y()) / k + p1.x();
    }
    return pointOf(x, y);
}

namespace {

// The run s along x that covers the distance d on the line of slope k.
double runFor(QPointF p1, QPointF p2, int d, double *k)
{
    *k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    // Needs p1 and p2 at different x. For slope 0.75 and distance 10 the run is 10 / 1.25 = 8, and
    // the matching rise is 6. Squaring d in double avoids integer overflow and drops its sign.
    return std::sqrt(double(d) * d / (*k * *k + 1));
}

QPointF onLine(QPointF p1, double k, double x)
{
    return pointOf(x, k * x - p1.x() * k + p1.y());
}

} // namespace

// Extends the line past its leftmost point by d, whichever of p1 and p2 that is. The flag matters
// only for a vertical line, where true moves from the smaller y inward and false moves outward.
// GetPointAtDistanceAltF does the same at the other end.
QPointF GetPointAtDistanceF(QPointF p1, QPointF p2, int d, bool flag)
{
    if (p1.x() == p2.x()) {
        const double y = p2.y() > p1.y() ? p1.y() : p2.y();
        return pointOf(p1.x(), flag ? y + d : y - d);
    }
    double k = 0;
    const double s = runFor(p1, p2, d, &k);
    return onLine(p1, k, std::min(p1.x(), p2.x()) - s);
}

QPointF GetPointAtDistanceAltF(QPointF p1, QPointF p2, int d, bool flag)
{
    if (p1.x() == p2.x()) {
        const double y = p2.y() > p1.y() ? p2.y() : p1.y();
        return pointOf(p1.x(), flag ? y - d : y + d);
    }
    double k = 0;
    const double s = runFor(p1, p2, d, &k);
    return onLine(p1, k, std::max(p1.x(), p2.x()) + s);
}

// Always measures from p1. On a slanted line the result lies on the side away from p2: (0, 0), (8,
// 6) and distance 10 give (-8, -6). On a vertical line true moves toward p2 and false away from
// it.
QPointF GetPointAtDistance2F(QPointF p1, QPointF p2, int d, bool flag)
{
    if (p1.x() == p2.x()) {
        const bool down = p2.y() > p1.y();
        if (flag)
            return pointOf(p1.x(), down ? p1.y() + d : p1.y() - d);
        return pointOf(p1.x(), down ? p1.y() - d : p1.y() + d);
    }
    double k = 0;
    const double s = runFor(p1, p2, d, &k);
    return onLine(p1, k, p2.x() > p1.x() ? p1.x() - s : p1.x() + s);
}

// Slides the point sideways onto the line, keeping its y. A horizontal line offers no unique x, so
// p comes back unchanged.
QPoint GetXOnLine(QPoint p, QPoint a, QPoint b)
{
    if (a.x() == b.x())
        return QPoint(b.x(), p.y());
    const double k = double(b.y() - a.y()) / double(b.x() - a.x());
    if (k == 0)
        return p;
    return QPoint(truncToInt((a.x() * k - a.y() + p.y()) / k), p.y());
}

// Slides the point vertically onto the line, keeping its x. For a vertical line the result is b,
// so here the x of p isn't kept.
QPoint GetYOnLine(QPoint p, QPoint a, QPoint b)
{
    if (a.x() == b.x())
        return b;
    return QPoint(p.x(), truncToInt(double(p.x() - a.x()) * (b.y() - a.y()) / double(b.x() - a.x()) + a.y()));
}

// Picks the point of the line at the x of p, or at its y when atX is false. Where the line runs
// parallel to the search direction the result is (0, 0), unlike GetXOnLine and GetYOnLine, which
// fall back to a given point.
QPointF GetLinePointF(QPointF p, QPointF p1, QPointF p2, bool atX)
{
    const bool vertical = p1.x() == p2.x();
    const bool horizontal = p1.y() == p2.y();
    if (atX) {
        if (vertical)
            return QPointF(0, 0);
        if (horizontal)
            return QPointF(p.x(), p1.y());
        const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
        return pointOf(p.x(), (p.x() - p1.x()) * k + p1.y());
    }
    if (vertical)
        return QPointF(p1.x(), p.y());
    if (horizontal)
        return QPointF(0, 0);
    const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    return pointOf((p.y() + p1.x() * k - p1.y()) / k, p.y());
}

namespace {

// Which side of the line e-f the point lies on: the sign of the line's height above it; for a
// vertical line the sign of the horizontal offset.
double sideOf(QPoint p, QPoint e, QPoint f)
{
    // The sign has meaning only when two points are compared against the same line, because
    // vertical and slanted lines use different measures. A point on the line gives 0.
    if (e.x() == f.x())
        return double(p.x() - e.x());
    const double k = double(f.y() - e.y()) / double(f.x() - e.x());
    return (p.x() - e.x()) * k + e.y() - p.y();
}

// Zero belongs to neither side, so a point exactly on a line never shares a side with another.
bool sameStrictSide(double a, double b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

} // namespace

// True when p1 is strictly nearer than p2 to the crossing of the two lines and both points lie in
// the same one of the four sectors. Points on either line are refused. The crossing used for the
// distances is truncated to whole units.
bool IsPointInWedge(QPoint p1, QPoint p2, QPoint e, QPoint f, QPoint g, QPoint h)
{
    const QPoint x = GetIntersection(e, f, g, h);
    if (!(distance2(p1, x) < distance2(p2, x)))
        return false;
    return sameStrictSide(sideOf(p1, e, f), sideOf(p2, e, f)) && sameStrictSide(sideOf(p1, g, h), sideOf(p2, g, h));
}

bool IsPointOnSegmentF(QPointF p, QPointF a, QPointF b)
{
    // The squared lengths satisfy this only when a and b are seen from p under an obtuse angle,
    // which for a point on the line means strictly between them. For (0, 0)-(10, 0), x = 3 gives
    // 100 > 9 + 49, while an end gives 100 > 100 and fails.
    const bool between = distance2(a, b) > distance2(a, p) + distance2(b, p);
    if (a.x() == b.x())
        return p.x() == b.x() && between;
    const double height = (p.x() - a.x()) * (b.y() - a.y()) / (b.x() - a.x()) + a.y();
    // The tolerance of 1 is measured along y, not across the line, so it gets tighter in true
    // distance as the line steepens. A vertical line has no tolerance at all: x must match
    // exactly.
    if (std::fabs(height - p.y()) > 1)
        return false;
    return between;
}

// Each segment is tested against the line through the other, and both tests are needed: the first
// shows only that c-d reaches the line of a-b, perhaps beyond its ends. An end that lies on the
// other line isn't strictly on a side, so touching counts as meeting.
bool SegmentsIntersect(QPoint a, QPoint b, QPoint c, QPoint d)
{
    if (a.x() != b.x()) {
        const double k = double(b.y() - a.y()) / double(b.x() - a.x());
        const double s1 = c.y() - (c.x() - a.x()) * k - a.y();
        const double s2 = d.y() - (d.x() - a.x()) * k - a.y();
        if (sameStrictSide(s1, s2))
            return false;
    } else if ((c.x() < a.x() && d.x() < a.x()) || (c.x() > a.x() && d.x() > a.x())) {
        return false;
    }
    if (c.x() == d.x())
        return (a.x() >= c.x() || b.x() >= c.x()) && (c.x() >= a.x() || c.x() >= b.x());
    const double k = double(d.y() - c.y()) / double(d.x() - c.x());
    const double t1 = a.y() - (a.x() - c.x()) * k - c.y();
    const double t2 = b.y() - (b.x() - c.x()) * k - c.y();
    return !sameStrictSide(t1, t2);
}

// Joins the ends of a-b and c-d in pairs and returns the midpoint of the longer join. The pairs
// are a-c with b-d, or a-d with b-c, depending on which pair doesn't cross between the segments.
QPoint GetLongerJoinMidpoint(QPoint a, QPoint b, QPoint c, QPoint d)
{
    const auto mid = [](QPoint p, QPoint q) { return QPoint((p.x() + q.x()) / 2, (p.y() + q.y()) / 2); };
    const QPoint x1 = GetIntersection(a, c, b, d);
    const QPoint x = GetIntersection(a, b, c, d);
    const auto outsideOn = [&](int v, int a1, int a2, int c1, int c2) {
        return (v >= std::max(a1, a2) && v >= std::max(c1, c2)) || (v <= std::min(a1, a2) && v <= std::min(c1, c2));
    };
    // When the lines a-c and b-d meet beyond both segments on some axis, they are sides rather
    // than diagonals. For a = (0, 0), b = (10, 0), c = (0, 4), d = (12, 4) they meet at (0, -20),
    // so a-c and b-d are compared and b-d wins with midpoint (11, 2).
    const bool outside = outsideOn(x1.x(), a.x(), b.x(), c.x(), d.x()) || outsideOn(x1.y(), a.y(), b.y(), c.y(), d.y());
    if (outside || IsPointOnSegmentF(x, a, b) || IsPointOnSegmentF(x, c, d))
        return distance2(a, c) < distance2(b, d) ? mid(b, d) : mid(a, c);
    return distance2(a, d) < distance2(b, c) ? mid(b, c) : mid(a, d);
}

QRectF GetBoundsF(const QPointF *points, int n)
{
    if (!points || n <= 0)
        return QRectF();
    // The first and last points seed the extremes and the loop covers those between, so a single
    // point gives a box of zero size at that point.
    double minX = std::min(points[0].x(), points[n - 1].x()), maxX = std::max(points[0].x(), points[n - 1].x());
    double minY = std::min(points[0].y(), points[n - 1].y()), maxY = std::max(points[0].y(), points[n - 1].y());
    for (int i = 1; i < n - 1; ++i) {
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// --- hit tests ---

bool PtInRect(const platform::Rect &r, int x, int y)
{
    return r.contains(QPoint(x, y));
}

bool PtInEllipse(const platform::Rect &r, int x, int y)
{
    if (!IsValidRect(r))
        return false;
    // The region of (left, top, right + 1, bottom + 1): pixel centres inside its inscribed ellipse.
    const double a = (r.right + 1 - r.left) / 2.0, b = (r.bottom + 1 - r.top) / 2.0;
    const double cx = r.left + a, cy = r.top + b;
    // Offsets are scaled by the half axes, so the ellipse becomes a unit circle. For sides 0 and 9
    // both ways the half axes are 5: pixel (0, 0) gives 0.81 + 0.81 and is outside, pixel (0, 4)
    // gives 0.81 + 0.01 and is inside.
    const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
    return u * u + v * v <= 1.0;
}

// Projects p onto the line and limits the position to 0..1, so points past an end yield that end.
// A segment of zero length yields p1, which placeWithin uses to treat handles as segments.
QPointF NearestOnSegment(const QLineF &line, QPointF p)
{
    const QPointF d = line.p2() - line.p1();
    const double n = QPointF::dotProduct(d, d);
    const double t = n > 0 ? std::clamp(QPointF::dotProduct(p - line.p1(), d) / n, 0.0, 1.0) : 0.0;
    return line.p1() + t * d;
}

bool BoxCrosses(const QRectF &box, const QLineF &line)
{
    // Most lines lie wholly to one side of the box.
    if (std::max(line.x1(), line.x2()) < box.left() || std::min(line.x1(), line.x2()) > box.right()
        || std::max(line.y1(), line.y2()) < box.top() || std::min(line.y1(), line.y2()) > box.bottom())
        return false;
    // Needed for a line wholly inside the box, which crosses none of the four edges tested below.
    if (box.contains(line.p1()) || box.contains(line.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF &edge : edges)
        if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

namespace {

// The box of `size` about c, grown by margin on every side.
QRectF labelBoxAt(QPointF c, QSizeF size, double margin)
{
    return QRectF(c.x() - size.width() / 2 - margin, c.y() - size.height() / 2 - margin, size.width() + 2 * margin,
                  size.height() + 2 * margin);
}

bool leavesClear(const QRectF &box, const std::vector<QPointF> &points, const std::vector<QLineF> &lines)
{
    return std::none_of(points.begin(), points.end(), [&](QPointF p) { return box.contains(p); })
        && std::none_of(lines.begin(), lines.end(), [&](const QLineF &l) { return BoxCrosses(box, l); });
}

} // namespace

// Walks in steps of 2 along one direction and returns the first centre whose box is free of
// handles, strokes and placed boxes. The bounds and the blocked test of the scene aren't
// consulted. Without a free place it returns the starting place, so the result alone doesn't prove
// there was room.
QPointF LabelPlaceBeside(QPointF from, QPointF direction, QSizeF size, const LabelScene &scene, double start,
                         const RoomSearch &search)
{
    const double length = std::hypot(direction.x(), direction.y());
    // A zero direction can't be normalised, so the search goes to the right.
    const QPointF unit = length > 0 ? direction / length : QPointF(1, 0);
    const auto avoided = [&](const QRectF &box) {
        return std::any_of(scene.placed.begin(), scene.placed.end(),
                           [&](const QRectF &a) { return box.intersects(a); });
    };
    for (double d = std::max(0.0, start); d <= search.reach; d += 2) {
        const QRectF box = labelBoxAt(from + unit * d, size, search.margin);
        if (leavesClear(box, scene.handles, scene.strokes) && !avoided(box))
            return from + unit * d;
    }
    return from + unit * std::max(0.0, start);
}

namespace {

// LabelFits and LabelPlaceAround inside `within` in place of the scene's own bound.
bool fitsWithin(QPointF centre, QSizeF size, const LabelScene &scene, const QRectF &within, double margin)
{
    const QRectF box = labelBoxAt(centre, size, margin);
    // The margin widens the box for the obstacle tests only; the bounds need to hold just the bare
    // label, which may therefore sit flush against them. An empty rectangle means no bounds. The
    // blocked callback comes last, so it runs only for boxes that passed the other tests.
    return (within.isEmpty() || within.contains(labelBoxAt(centre, size, 0)))
        && leavesClear(box, scene.handles, scene.strokes)
        && std::none_of(scene.placed.begin(), scene.placed.end(), [&](const QRectF &a) { return box.intersects(a); })
        && (!scene.blocked || !scene.blocked(box));
}

QPointF placeWithin(QPointF from, QSizeF size, const LabelScene &scene, const QRectF &bounds, const RoomSearch &search);

} // namespace

bool LabelFits(QPointF centre, QSizeF size, const LabelScene &scene, double margin)
{
    return fitsWithin(centre, size, scene, scene.within, margin);
}

QSizeF LabelBoxSize(QSizeF measured)
{
    // Pads 4 on each side and adds half the text height more at each end: 100 x 20 becomes 128 x
    // 28.
    return QSizeF(measured.width() + measured.height() + 8, measured.height() + 8);
}

QRectF LabelBoxAbout(const QRectF &letters)
{
    const QSizeF size = LabelBoxSize(letters.size());
    return QRectF(letters.center() - QPointF(size.width(), size.height()) / 2, size);
}

QPointF LabelPlaceAround(QPointF from, QSizeF size, const LabelScene &scene, const RoomSearch &search)
{
    return placeWithin(from, size, scene, scene.within, search);
}

namespace {

// Tries the starting place, then rings around it in steps of 2. The leading directions are
// followed over the whole range before the others get a turn, so a distant place in a preferred
// direction beats a near one elsewhere. Returns the starting place when nothing is found.
QPointF placeWithin(QPointF from, QSizeF size, const LabelScene &scene, const QRectF &bounds, const RoomSearch &search)
{
    const QPointF prefer = search.prefer;
    const double spread = search.spread;
    constexpr int kDirections = 16;
    const double pi = std::acos(-1.0);
    const double first = std::hypot(prefer.x(), prefer.y()) > 0 ? std::atan2(prefer.y(), prefer.x()) : 0;
    // The preferred direction, then its neighbours on either side in turn, the opposite last;
    // those within the spread lead.
    std::vector<QPointF> directions;
    // Counts how many entries at the front of directions belong to the first round. The directions
    // are added in order of growing deviation, which is what lets a single count separate the two
    // groups.
    int preferred = 1;
    directions.emplace_back(std::cos(first), std::sin(first));
    for (int step = 1; step <= kDirections / 2; ++step) {
        for (const int sign : {1, -1}) {
            // At step 8 both signs give the same opposite direction, so it is added once, making
            // 16 in all.
            if (step == kDirections / 2 && sign < 0)
                break;
            const double a = first + sign * step * 2 * pi / kDirections;
            directions.emplace_back(std::cos(a), std::sin(a));
            // Steps are 22.5 degrees apart. A spread of 45 admits steps 1 and 2 on both sides, so
            // preferred becomes 5. The small allowance keeps a spread that equals a step from
            // being lost to rounding.
            if (step * 360.0 / kDirections <= spread + 1e-9)
                preferred = int(directions.size());
        }
    }
    if (fitsWithin(from, size, scene, bounds, search.margin))
        return from;
    // A box on the ring at d lies within `r` of its centre, so only what lies between d - r and
    // d + r from `from` can meet it: each ring is tried against that part of the scene alone,
    // and no ring past the farthest centre the bounds let a box stand at is tried. In a small
    // cell crowded with strokes a label that finds no room tried every one of them on every
    // ring out to the reach.
    const double r = std::hypot(size.width() / 2 + search.margin, size.height() / 2 + search.margin) + 1;
    double farthest = search.reach;
    if (!bounds.isEmpty()) {
        const QRectF centres = bounds.adjusted(size.width() / 2, size.height() / 2, -size.width() / 2,
                                               -size.height() / 2);
        // The label is larger than the bounds on some axis, so no centre could pass and the search
        // is skipped.
        if (centres.width() < 0 || centres.height() < 0)
            return from;
        farthest = 0;
        // The point of a rectangle farthest from any given point is one of its corners, so four
        // distances are enough.
        for (const QPointF corner : {centres.topLeft(), centres.topRight(), centres.bottomLeft(), centres.bottomRight()})
            farthest = std::max(farthest, std::hypot(corner.x() - from.x(), corner.y() - from.y()));
    }
    // The least and greatest distance of an obstacle from the starting place. Each span list runs
    // parallel to its list in the scene and shares its indices.
    struct Span {
        double near, far;
    };
    const auto spanOf = [&](QPointF a, QPointF b) {
        const QPointF n = NearestOnSegment(QLineF(a, b), from);
        return Span {std::hypot(n.x() - from.x(), n.y() - from.y()),
                     std::max(std::hypot(a.x() - from.x(), a.y() - from.y()), std::hypot(b.x() - from.x(), b.y() - from.y()))};
    };
    std::vector<Span> handleSpans, strokeSpans, placedSpans;
    for (const QPointF p : scene.handles)
        handleSpans.push_back(spanOf(p, p));
    for (const QLineF &l : scene.strokes)
        strokeSpans.push_back(spanOf(l.p1(), l.p2()));
    for (const QRectF &box : scene.placed) {
        // Clamping gives the nearest point of the box, which is the starting place itself when
        // that lies inside, for a distance of 0. The placed boxes must have non-negative sides,
        // since std::clamp requires ordered limits.
        const QPointF n(std::clamp(from.x(), box.left(), box.right()), std::clamp(from.y(), box.top(), box.bottom()));
        double far = 0;
        for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            far = std::max(far, std::hypot(corner.x() - from.x(), corner.y() - from.y()));
        placedSpans.push_back({std::hypot(n.x() - from.x(), n.y() - from.y()), far});
    }
    LabelScene ring;
    // Keeps an obstacle only if its span overlaps the band a box on this ring can reach. With d =
    // 20 and r = 8 the band is 12 to 28, so an obstacle spanning 30 to 40 is skipped.
    const auto near = [r](const Span &span, double d) { return span.near <= d + r && span.far >= d - r; };
    // The second round tries the directions the first did not: the first tried its own on every ring.
    for (const auto &[first, count] : {std::pair {0, preferred}, std::pair {preferred, int(directions.size())}}) {
        // Happens in the second round when the spread already took in all directions.
        if (first >= count)
            continue;
        // Starts at 2 because distance 0 was tried above, and runs one step past the farthest
        // centre so that the last partial step isn't cut off.
        for (double d = 2; d <= search.reach && d <= farthest + 2; d += 2) {
            ring.handles.clear();
            ring.strokes.clear();
            ring.placed.clear();
            for (size_t k = 0; k < handleSpans.size(); ++k)
                if (near(handleSpans[k], d))
                    ring.handles.push_back(scene.handles[k]);
            for (size_t k = 0; k < strokeSpans.size(); ++k)
                if (near(strokeSpans[k], d))
                    ring.strokes.push_back(scene.strokes[k]);
            for (size_t k = 0; k < placedSpans.size(); ++k)
                if (near(placedSpans[k], d))
                    ring.placed.push_back(scene.placed[k]);
            for (int i = first; i < count; ++i) {
                if (fitsWithin(from + directions[size_t(i)] * d, size, ring, bounds, search.margin))
                    return from + directions[size_t(i)] * d;
            }
        }
    }
    return from;
}

} // namespace

std::optional<QPointF> LabelRoomAround(QPointF from, QSizeF size, const LabelScene &scene, const RoomSearch &search)
{
    const QPointF at = LabelPlaceAround(from, size, scene, search);
    // LabelPlaceAround returns the starting place when it finds nothing, so its result has to be
    // tested again before it can count as room.
    if (LabelFits(at, size, scene, search.margin))
        return at;
    return std::nullopt;
}

QRectF LabelBounds(int imageWidth, int imageHeight, const platform::Rect &display, const platform::Rect &image,
                   QSizeF size)
{
    const QRectF shown = QRectF(display.toQRect());
    const auto holds = [&](const QRectF &r) { return r.width() >= size.width() && r.height() >= size.height(); };
    if (imageWidth > 0 && imageHeight > 0) {
        // The mapping mirrors y, so the two mapped corners come out with a negative height;
        // normalising must come before the intersection and the size test.
        const QRectF picture = QRectF(MapImageToScreenF(QPointF(0, 0), display, image),
                                      MapImageToScreenF(QPointF(imageWidth, imageHeight), display, image))
                                   .normalized()
                                   .intersected(shown);
        if (holds(picture))
            return picture;
    }
    // Falls back from the visible image to the whole display, and then to an empty rectangle,
    // which the placement functions read as no bounds.
    return holds(shown) ? shown : QRectF();
}

QPointF PanelPlaceAround(QPointF from, QSizeF size, const LabelScene &scene, int imageWidth, int imageHeight,
                         const platform::Rect &display, const platform::Rect &image, const RoomSearch &search)
{
    std::optional<QPointF> first;
    RoomSearch across = search;
    // Replaces the caller's reach, so a panel may travel the whole display to find room; margin,
    // spread and preferred direction stay as given.
    across.reach = std::max(display.width(), display.height());
    std::optional<QRectF> tried;
    // Width 0 makes LabelBounds skip the image, so the second round searches the display as a
    // whole.
    for (const int width : {imageWidth, 0}) {
        const QRectF bounds = LabelBounds(width, imageHeight, display, image, size);
        // Where the image fills the display, the display is the same place to look.
        if (tried && *tried == bounds)
            continue;
        tried = bounds;
        QPointF start = from;
        if (!bounds.isEmpty()) {
            // Moves the start inward until the panel lies within the bounds. The limits are in
            // order because LabelBounds returns a non-empty rectangle only if it holds the size.
            start.setX(std::clamp(start.x(), bounds.left() + size.width() / 2, bounds.right() - size.width() / 2));
            start.setY(std::clamp(start.y(), bounds.top() + size.height() / 2, bounds.bottom() - size.height() / 2));
        }
        const QPointF at = placeWithin(start, size, scene, bounds, across);
        if (fitsWithin(at, size, scene, bounds, across.margin))
            return at;
        if (!first)
            first = at;
    }
    // The first round either returned or stored its place, so the optional is filled here. The
    // fallback is thus the place found with the image bounds, not the one from the display.
    return *first;
}

// Grows the arrow with the smaller zoom ratio, never below its nominal size, and caps it at a
// sixth of the line. With arrow 10 and zoom 3 it would be 30; a line of 120 limits it to 20, and a
// line of 30 leaves it at 10. The image rectangle needs non-zero sides.
double MeasureArrowSize(int arrow, const platform::Rect &display, const platform::Rect &image, QPointF a, QPointF b)
{
    const double rx = double(display.width()) / image.width();
    const double ry = double(display.height()) / image.height();
    const double zoomed = std::max(double(arrow) * std::min(rx, ry), double(arrow));
    return std::min(zoomed, std::max(double(arrow), QLineF(a, b).length() / 6));
}

// Finds the smallest power-of-two step at which the remaining numbers keep apart, counting from
// centre so that the centre number stays shown. With 9 boxes, centre 4 and step 4, the numbers 0,
// 4 and 8 remain. Returns 0 when no step below the count works, and also for fewer than two boxes.
int ScaleNumberStep(const std::vector<QRectF> &boxes, int centre, double gap)
{
    const int n = int(boxes.size());
    for (int step = 1; step < n; step *= 2) {
        std::vector<QRectF> shown;
        // Each kept box grows by half the gap on every side, so two boxes that don't overlap after
        // growing were at least the gap apart on one axis. The remainder test also holds for
        // indices below centre, as a negative multiple leaves 0 too.
        for (int i = 0; i < n; ++i)
            if ((i - centre) % step == 0)
                shown.push_back(boxes[size_t(i)].adjusted(-gap / 2, -gap / 2, gap / 2, gap / 2));
        bool apart = true;
        for (size_t i = 0; apart && i < shown.size(); ++i)
            for (size_t j = i + 1; apart && j < shown.size(); ++j)
                apart = !shown[i].intersects(shown[j]);
        if (apart)
            return step;
    }
    return 0;
}

} // namespace annogeometry
