// Self
#include "anno/spine/spine_lines_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace spinegeo {

namespace {

// Computes the points, arcs, grades and angles behind the spine line and curve tools. CircleCentre
// finds the circle for two points and a radius, ComputeArc turns it into a start and a sweep, and
// HitTestArc reads that result back for a point. ComputePelvicAngles works in the image frame,
// while the three reference point functions after it work on the screen; they repeat its choices
// by flip and rotate state, so a change to one side has to be made on the other for figure and
// values to agree.
constexpr double kPi = 3.141592653589793;

// The unsigned angle between two directions, 0 .. 180; none for a zero direction.
std::optional<double> angleBetween(QPointF u, QPointF v)
{
    const double nu = std::hypot(u.x(), u.y()), nv = std::hypot(v.x(), v.y());
    // Written as a negation so that a NaN length is refused along with a zero one.
    if (!(nu > 0) || !(nv > 0))
        return std::nullopt;
    // atan2 of cross and dot product needs no unit vectors and, unlike an arc cosine, cannot be
    // pushed out of its domain by rounding.
    const double a = std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
    return std::fabs(a) * 180 / kPi;
}

QPointF midOf(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

std::optional<QPointF> circumcentre(QPointF a, QPointF b, QPointF c)
{
    QPointF centre;
    double radius = 0;
    if (!geo::GetCircumcircleF(a, b, c, &centre, &radius) || !std::isfinite(radius))
        return std::nullopt;
    return centre;
}

} // namespace

QPoint TruncatedMidPoint(QPoint a, QPoint b)
{
    return QPoint(geo::truncToInt(float(a.x() + b.x()) * 0.5f), geo::truncToInt(float(a.y() + b.y()) * 0.5f));
}

std::pair<QPoint, QPoint> VertebralLineEnds(QPoint n1, QPoint n2)
{
    // Integer division drops the remainder: a vertical distance of 15 gives 3, and one below 4
    // gives 0.
    const int k = std::abs((n1.y() - n2.y()) / 4);
    const QPointF a = geo::GetPointAtDistanceAltF(QPointF(n1), QPointF(n2), k, false);
    const QPointF b = geo::GetPointAtDistanceF(QPointF(n1), QPointF(n2), k, false);
    return {QPoint(geo::truncToInt(a.x()), geo::truncToInt(a.y())), QPoint(geo::truncToInt(b.x()), geo::truncToInt(b.y()))};
}

std::optional<QPointF> CircleCentre(QPointF p1, QPointF p2, double r, bool flag)
{
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    const double d = std::hypot(dx, dy);
    if (!(d > 0) || !std::isfinite(r) || r < d / 2)
        return std::nullopt;
    // The centre lies h from the chord's middle, by Pythagoras. For (0,0), (6,0) and r 5, h is 4
    // and the centre is (3,4), or (3,-4) with flag set. The max keeps rounding from giving a
    // negative root when r is just half the chord.
    const double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
    const QPointF m = midOf(p1, p2);
    if (!flag)
        return QPointF(m.x() - h * dy / d, m.y() + h * dx / d);
    return QPointF(m.x() + h * dy / d, m.y() - h * dx / d);
}

std::optional<ArcData> ComputeArc(QPointF e1, QPointF e2, double r)
{
    const std::optional<QPointF> c = CircleCentre(e1, e2, r, false);
    if (!c)
        return std::nullopt;
    ArcData arc;
    arc.centre = *c;
    arc.radius = r;
    // atan covers only -90 to 90, the half where e1 is right of the centre, so the other half gets
    // 180 added. For e1 (0,0) and centre (3,4) it gives 53.13, corrected to 233.13. With e1
    // straight above or below the centre the quotient is infinite and atan gives -90 or 90.
    arc.start = std::atan((e1.y() - c->y()) / (e1.x() - c->x())) * 180 / kPi;
    if (c->x() > e1.x())
        arc.start += 180;
    if (!std::isfinite(arc.start))
        arc.start = e1.y() > c->y() ? 90 : 270;
    arc.sweep = geo::GetAngleBetweenF(*c, e1, e2);
    arc.rect = QRectF(c->x() - r, c->y() - r, 2 * r, 2 * r);
    return arc;
}

bool HitTestArc(QPointF p, const ArcData &arc)
{
    const double distance = std::hypot(p.x() - arc.centre.x(), p.y() - arc.centre.y());
    // Both lengths are truncated before they are compared: with radius 50.9 a distance of 55.9
    // misses (55 - 50 = 5) while 54.9 hits.
    if (std::abs(geo::truncToInt(arc.radius) - geo::truncToInt(distance)) >= 5)
        return false;
    double direction = std::atan2(p.y() - arc.centre.y(), p.x() - arc.centre.x()) * 180 / kPi;
    // fmod keeps the sign of its first argument, so 360 is added and the remainder taken again:
    // -90 becomes 270.
    const double from = std::fmod(std::fmod(arc.start, 360) + 360, 360);
    // Measuring from the arc's start lets an arc run across 0 degrees: with start 300, a point at
    // 20 lies 80 into it.
    direction = std::fmod(std::fmod(direction - from, 360) + 360, 360);
    return direction > 0 && direction < arc.sweep;
}

std::optional<double> ArcSweep(double chord, double radius)
{
    // A chord longer than the diameter would put the asin argument above 1. Chord 6 on radius 5
    // gives 73.74 degrees, and a chord of 2 * radius gives 180.
    if (!std::isfinite(chord) || !std::isfinite(radius) || !(radius > 0) || chord < 0 || chord > 2 * radius)
        return std::nullopt;
    return 2 * std::asin(chord / (2 * radius)) * 180 / kPi;
}

GradeSpan GradeSpanOf(QPointF a, QPointF b, QPointF f)
{
    const QPointF ab = b - a;
    // This is the squared length, which makes t below a fraction of the whole way from a to b: for
    // a (0,0), b (10,0), f (12,0) it is 120 / 100 = 1.2, past b. The ends themselves count as
    // within, as does everything when a and b coincide.
    const double length = ab.x() * ab.x() + ab.y() * ab.y();
    if (!(length > 0))
        return GradeSpan::Within;
    const double t = ((f.x() - a.x()) * ab.x() + (f.y() - a.y()) * ab.y()) / length;
    if (t < 0)
        return GradeSpan::BeforeA;
    if (t > 1)
        return GradeSpan::PastB;
    return GradeSpan::Within;
}

int GradeOf(double af, double ab, int count)
{
    if (count < 1 || !(ab > 0) || !std::isfinite(af))
        return 1;
    // A foot exactly on a boundary takes the higher grade: with ab 100 and count 4, af 25 gives 2.
    // At af 100 the sum is 5, which the clamp brings back to 4; clamping before the conversion
    // also keeps a huge quotient within int.
    const double grade = std::trunc(af / (ab / count)) + 1;
    return int(std::clamp(grade, 1.0, double(count)));
}

PelvicAngles ComputePelvicAngles(const std::array<QPointF, 8> &p, int flipState, int rotateState, bool complete)
{
    PelvicAngles out;
    const QPointF s1 = p[6], s2 = p[7];
    const QPointF m = midOf(s1, s2);
    const bool plate = s1 != s2;
    const int flip = flipState >= 0 && flipState < 4 ? flipState : 0;
    // The screen's directions in the image frame, whose y runs up.
    const auto fromScreen = [](QPointF d) { return QPointF(d.x(), -d.y()); };
    const std::optional<QPointF> c1 = circumcentre(p[0], p[1], p[2]), c2 = circumcentre(p[3], p[4], p[5]);
    if (c1 && c2) {
        const QPointF h = midOf(*c1, *c2);
        static constexpr QPointF kUp[4] = {QPointF(0, -1), QPointF(0, 1), QPointF(1, 0), QPointF(-1, 0)};
        out.tilt = angleBetween(fromScreen(kUp[flip]), m - h);
        if (plate) {
            // The plate's normal on the screen, turned to the patient's caudal side.
            const QPointF S1 = fromScreen(s1), S2 = fromScreen(s2);
            const QPointF n(S1.y() - S2.y(), S2.x() - S1.x());
            // Picks the sign by the plate's direction, so the order of its ends has no effect. In
            // flip state 0, S1 (0,0) and S2 (10,0) give n (0,10), down the screen; with the ends
            // exchanged n is (0,-10) and -n is taken.
            const bool plus = flip == 0 ? S2.x() > S1.x() : flip == 1 ? S1.x() > S2.x() : flip == 2 ? S2.y() > S1.y()
                                                                                                    : S1.y() > S2.y();
            out.incidence = angleBetween(h - m, fromScreen(plus ? n : -n));
        }
    }
    // The slope needs no head circles, so it is there even while tilt and incidence are not. Here
    // the order of the ends does count: exchanging them turns the angle into 180 minus it.
    if (plate) {
        static constexpr QPointF kAcross[4] = {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)};
        QPointF r = kAcross[flip];
        if (complete && (rotateState == 1 || rotateState == 2))
            r.setX(-r.x());
        if (complete && (rotateState == 5 || rotateState == 6))
            r.setY(-r.y());
        out.slope = angleBetween(s2 - s1, fromScreen(r));
    }
    return out;
}

// The edge met by a line from h in the direction that kUp in ComputePelvicAngles holds for the
// same flip state.
QPointF TiltReferencePoint(QPointF h, double top, double bottom, double left, double right, int flipState)
{
    switch (flipState) {
    case 1:
        return QPointF(h.x(), bottom);
    case 2:
        return QPointF(right, h.y());
    case 3:
        return QPointF(left, h.y());
    default:
        return QPointF(h.x(), top);
    }
}

QPointF PlatePerpendicularPoint(QPointF s1, QPointF s2, QPointF m, double d, int flipState)
{
    const QPointF n(s1.y() - s2.y(), s2.x() - s1.x());
    const double length = std::hypot(n.x(), n.y());
    if (!(length > 0))
        return m;
    bool plus = s2.x() > s1.x();
    if (flipState == 1)
        plus = s1.x() > s2.x();
    else if (flipState == 2)
        plus = s2.y() > s1.y();
    else if (flipState == 3)
        plus = s1.y() > s2.y();
    // n is as long as the plate, so it is divided by its length to move exactly d. With s1 (0,0),
    // s2 (10,0), m (5,0), d 20 and flip state 0 the point is (5,20).
    return plus ? m + d * n / length : m - d * n / length;
}

QPointF SlopeReferencePoint(QPointF s1, QPointF s2, int flipState, int rotateState, bool complete)
{
    const double e = std::max(std::trunc(std::fabs(s2.x() - s1.x())), std::trunc(std::fabs(s2.y() - s1.y())));
    QPointF r(s1.x() + e, s1.y());
    if (flipState == 1)
        r = QPointF(s1.x() - e, s1.y());
    else if (flipState == 2)
        r = QPointF(s1.x(), s1.y() + e);
    else if (flipState == 3)
        r = QPointF(s1.x(), s1.y() - e);
    // Reflects r about s1: with s1.x 100 and e 40, 140 becomes 60. A reference running vertically
    // has r.x equal to s1.x and stays as it is.
    if (complete && (rotateState == 1 || rotateState == 2))
        r.setX(2 * s1.x() - r.x());
    if (complete && (rotateState == 5 || rotateState == 6))
        r.setY(2 * s1.y() - r.y());
    return r;
}

} // namespace spinegeo
