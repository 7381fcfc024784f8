// Self
#include "anno/limb/limb_geometry.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/core/anno_geometry.h"

namespace limbgeo {
namespace {

// Turns measured points into the angles, lengths and construction points of limb measurements. The
// small vector helpers feed LineCrossing and AngleBetweenDirections, and much of the rest builds
// on those two: bisectors, rays from a crossing, angles at a vertex. PodiatryAngles, LimbDeformity
// and HtoCorrection sit on top: they scale the landmarks first, then fill in a value only when
// enough points, counted in landmark order, have been given. Nothing is kept between calls;
// results leave through return values or out pointers.
double cross(QPointF u, QPointF v)
{
    return u.x() * v.y() - u.y() * v.x();
}

double dot(QPointF u, QPointF v)
{
    return u.x() * v.x() + u.y() * v.y();
}

double length(QPointF u)
{
    return std::hypot(u.x(), u.y());
}

// Lines whose directions turn by less than this sine count as parallel: the crossing would lie
// farther out than any display reaches.
constexpr double kParallelSine = 1e-9;

} // namespace

bool LineCrossing(QPointF a0, QPointF a1, QPointF b0, QPointF b1, QPointF *crossing)
{
    const QPointF u = a1 - a0, v = b1 - b0;
    const double lu = length(u), lv = length(v);
    // A zero length must be caught here, not left to the sine test, because both sides of that
    // test would be 0.
    if (lu == 0 || lv == 0)
        return false;
    const double c = cross(u, v);
    // The cross product equals lu * lv * sine of the turn, so scaling the limit by both lengths
    // makes the test independent of how long the lines are drawn.
    if (std::fabs(c) <= kParallelSine * lu * lv)
        return false;
    // t is the position along a0-a1 and is not held to 0..1, so the crossing may lie beyond the
    // given ends. For (0, 0)-(10, 0) and (5, -5)-(5, 5), c is 100 and t is 50 / 100, which gives
    // (5, 0).
    const double t = cross(b0 - a0, v) / c;
    if (crossing)
        *crossing = a0 + t * u;
    return true;
}

bool HasCrossing(QPointF a0, QPointF a1, QPointF b0, QPointF b1)
{
    return LineCrossing(a0, a1, b0, b1, nullptr);
}

double AngleBetweenDirections(QPointF u, QPointF v)
{
    const double lu = length(u), lv = length(v);
    if (lu == 0 || lv == 0)
        return 0;
    // atan2 of the cross and dot products stays exact near 0 and 180, where acos does not.
    return std::atan2(std::fabs(cross(u, v)), dot(u, v)) * 57.29577951308232;
}

double VertexAngle(QPointF v, QPointF p, QPointF q)
{
    return AngleBetweenDirections(p - v, q - v);
}

// Where the ends lie matters, not only the directions: a crossing beyond aTo turns that ray back.
// (0, 0)-(10, 0) and (10, 10)-(30, -10) cross at (20, 0); the rays (-10, 0) and (10, -10) give
// 135, while the plain directions would give 45.
double AngleTowards(QPointF aFrom, QPointF aTo, QPointF bFrom, QPointF bTo)
{
    QPointF x;
    if (!LineCrossing(aFrom, aTo, bFrom, bTo, &x))
        return AngleBetweenDirections(aTo - aFrom, bTo - bFrom);
    // The ray from a crossing that falls on an end would have no direction: the line's own
    // direction towards that end stands for it.
    const QPointF rayA = aTo == x ? aTo - aFrom : aTo - x;
    const QPointF rayB = bTo == x ? bTo - bFrom : bTo - x;
    return AngleBetweenDirections(rayA, rayB);
}

// The deviation has no sign: 80 and 100 both show as 10.
double ShownAngle(double angle, bool fromPerpendicular)
{
    return fromPerpendicular ? std::fabs(angle - 90.0) : angle;
}

QPointF FootOnLine(QPointF p, QPointF a, QPointF b)
{
    const QPointF u = b - a;
    const double uu = dot(u, u);
    if (uu == 0)
        return a;
    // The fraction along a-b is not clamped, so the foot may fall outside the segment. For p (3,
    // 4) and the line (0, 0)-(10, 0) it is 30 / 100, giving (3, 0).
    return a + (dot(p - a, u) / uu) * u;
}

QPointF PerpendicularEnd(QPointF vertex, QPointF cursor, QPointF a, QPointF b)
{
    const QPointF u = b - a;
    const double uu = dot(u, u);
    if (uu == 0)
        return vertex;
    const QPointF n(-u.y(), u.x());
    // Only the part of the cursor's offset that runs along the normal is kept; movement along a-b
    // has no effect.
    return vertex + (dot(cursor - vertex, n) / uu) * n;
}

bool BisectorCrossing(QPointF a, QPointF b, QPointF p, QPointF q, QPointF *crossing)
{
    const QPointF m = (p + q) / 2.0;
    const QPointF d = q - p;
    // The second point only gives the bisector's direction. With p equal to q it coincides with m,
    // and LineCrossing then refuses the zero length.
    return LineCrossing(a, b, m, m + QPointF(-d.y(), d.x()), crossing);
}

// Axis (0, 0)-(0, 100) with segment (40, 0)-(60, 20): the middle is (50, 10), the bisector meets
// the axis at (0, 60), and the rays (0, 40) and (-50, 50) give 45.
double HeadShaftAngle(QPointF a0, QPointF a1, QPointF p, QPointF q)
{
    const QPointF axis = a1 - a0, d = q - p;
    if (length(axis) == 0 || length(d) == 0)
        return 0;
    const QPointF c = (p + q) / 2.0;
    QPointF x;
    // Both lengths are known to be nonzero here, so a failure can only mean that the bisector is
    // parallel to the axis.
    if (!BisectorCrossing(a0, a1, p, q, &x))
        return AngleBetweenDirections(axis, -axis);
    // The reference's middle on the axis leaves the bisector's own direction to stand for it,
    // turned away from the axis's first-segment end.
    QPointF away = x - c;
    if (length(away) == 0) {
        away = QPointF(-d.y(), d.x());
        if (dot(away, axis) > 0)
            away = -away;
    }
    // When a1 is the crossing itself, a1 - x has no usable direction and the axis direction
    // replaces it.
    return AngleBetweenDirections(a1 == x ? axis : a1 - x, away);
}

double PerpendicularVertexAngle(QPointF a0, QPointF a1, QPointF vertex, QPointF sideOf, QPointF free)
{
    const QPointF axis = a1 - a0;
    QPointF n(-axis.y(), axis.x());
    const double side = dot(sideOf - vertex, n);
    // An axis without length also makes n and side zero, and a sideOf level with vertex along the
    // axis leaves no side to choose, so both take the plain vertex angle.
    if (length(axis) == 0 || side == 0)
        return VertexAngle(vertex, sideOf, free);
    // n is flipped to point to sideOf's side. Axis (0, 0)-(0, 10) gives n (-10, 0); with vertex
    // (0, 5) and sideOf (20, 5), side is -200 and n becomes (10, 0).
    if (side < 0)
        n = -n;
    return AngleBetweenDirections(n, free - vertex);
}

double DistanceToLine(QPointF p, QPointF a, QPointF b)
{
    const QPointF u = b - a;
    const double lu = length(u);
    if (lu == 0)
        return length(p - a);
    // The cross product is the area of the parallelogram over a-b, so dividing it by the base
    // leaves the height.
    return std::fabs(cross(p - a, u)) / lu;
}

QPointF MirrorAcrossBisector(QPointF a, QPointF b, QPointF p)
{
    const QPointF u = b - a;
    const double uu = dot(u, u);
    if (uu == 0)
        return p;
    const QPointF m = (a + b) / 2.0;
    // Taking off the offset from the middle along a-b twice carries p to the other side and leaves
    // its distance from the line a-b unchanged.
    return p - (2 * dot(p - m, u) / uu) * u;
}

bool CircleThrough(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius)
{
    QPointF c;
    double r = 0;
    // The circle goes into locals first, so a refusal leaves the caller's outputs as they were. A
    // radius of exactly 20000 still passes.
    if (!annogeometry::GetCircumcircleF(p1, p2, p3, &c, &r) || !std::isfinite(r) || r > 20000)
        return false;
    if (centre)
        *centre = c;
    if (radius)
        *radius = r;
    return true;
}

double CenterEdgeAngle(QPointF a, QPointF b, QPointF centre, QPointF edge)
{
    const QPointF u = b - a;
    if (length(u) == 0)
        return 0;
    // Subtracting the foot makes the direction point away from the line on whichever side the
    // centre lies. Line (0, 0)-(100, 0), centre (50, -40) and edge (80, -70) give (0, -40) against
    // (30, -30), which is 45.
    QPointF up = centre - FootOnLine(centre, a, b);
    if (length(up) == 0) {
        up = QPointF(-u.y(), u.x());
        if (dot(up, edge - centre) < 0)
            up = -up;
    }
    return AngleBetweenDirections(up, edge - centre);
}

QPointF ProjectOntoReference(QPointF a, QPointF b, QPointF c, QPointF d, bool parallel)
{
    const QPointF u = b - a;
    if (length(u) == 0)
        return c;
    // With baseline (0, 0)-(10, 0), c (3, 7) and d (5, 2), parallel false gives (3, 2) and
    // parallel true gives (5, 7).
    const QPointF direction = parallel ? QPointF(-u.y(), u.x()) : u;
    return FootOnLine(c, d, d + direction);
}

bool IntersectPerpendicularWithLine(QPointF p, QPointF a, QPointF b, QPointF c, QPointF d, QPointF *out)
{
    const QPointF u = b - a;
    if (length(u) == 0)
        return false;
    return LineCrossing(p, p + QPointF(-u.y(), u.x()), c, d, out);
}

QPoint Rounded(QPointF p)
{
    // Floor of the value plus a half sends -2.5 to -2 and 2.5 to 3, so halves go the same way on
    // both sides of zero.
    return QPoint(annogeometry::truncToInt(std::floor(p.x() + 0.5)), annogeometry::truncToInt(std::floor(p.y() + 0.5)));
}

void OrderLinePair(const QPointF in[4], QPointF out[4], int rotateState)
{
    for (int line = 0; line < 2; ++line) {
        // Both ends are copied before anything is written, so in and out may be the same array.
        const QPointF a = in[2 * line], b = in[2 * line + 1];
        bool aFirst = false;
        switch (rotateState) {
        case 2:
        case 3:
            aFirst = a.y() < b.y();
            break;
        case 4:
        case 5:
            aFirst = a.x() > b.x();
            break;
        case 6:
        case 7:
            aFirst = a.x() < b.x();
            break;
        default:
            aFirst = a.y() > b.y();
            break;
        }
        out[2 * line] = aFirst ? a : b;
        out[2 * line + 1] = aFirst ? b : a;
    }
}

namespace {

// The ends of the axis through the middles of p0-p1 and p2-p3 clipped to the image: start
// beyond the second middle, end beyond the first.
void axisEnds(const std::vector<QPointF> &p, int first, int w, int h, QPointF *start, QPointF *end)
{
    const QPointF m1 = (p[size_t(first)] + p[size_t(first + 1)]) / 2.0;
    const QPointF m2 = (p[size_t(first + 2)] + p[size_t(first + 3)]) / 2.0;
    // Coinciding middles define no line to clip; the equal ends make a zero-length axis, for which
    // AngleTowards returns 0.
    if (m1 == m2) {
        *start = *end = m1;
        return;
    }
    // Without the image's size the ends lie far out, where they stand for the line's directions.
    const platform::Rect whole = w > 0 && h > 0 ? platform::Rect(0, 0, w, h) : platform::Rect(-1000000, -1000000, 1000000, 1000000);
    *start = annogeometry::ClampPointOnLineXF(m2, m1, whole);
    *end = annogeometry::ClampPointOnLineXF(m1, m2, whole);
}

QPointF measured(QPointF p, float sx, float sy)
{
    return annogeometry::ToMeasureSpaceF(p, sx, sy);
}

} // namespace

PodiatryValues PodiatryAngles(const std::vector<QPointF> &points, int w, int h, float sx, float sy, int rotateState)
{
    PodiatryValues v;
    const int n = int(points.size());
    const auto P = [&](int i) { return measured(points[size_t(i)], sx, sy); };
    QPointF axis[5][2];
    // The first of the four landmarks that span each axis. The value thresholds below follow from
    // these: axis 2 uses points 11 to 14 and so needs n of at least 15.
    const int firsts[5] = {0, 4, 11, 17, 22};
    for (int k = 0; k < 5; ++k) {
        if (n >= firsts[k] + 4) {
            // Clipping comes before scaling because the image rectangle is in image pixels, not in
            // measuring units.
            axisEnds(points, firsts[k], w, h, &axis[k][0], &axis[k][1]);
            axis[k][0] = measured(axis[k][0], sx, sy);
            axis[k][1] = measured(axis[k][1], sx, sy);
        }
    }
    const auto between = [&](int a, int b) { return AngleTowards(axis[a][0], axis[a][1], axis[b][0], axis[b][1]); };
    const auto set = [&](int k, double value) {
        v.value[k] = value;
        v.computed[k] = true;
    };
    if (n >= 8)
        set(0, between(0, 1));
    if (n >= 15) {
        set(1, between(1, 2));
        set(4, std::fabs(180.0 - AngleTowards(P(8), P(10), axis[2][0], axis[2][1])));
    }
    // The axis is taken from its end back to its start here, unlike the value above, so the ray
    // runs towards the start. The result is the departure from a straight line: 170 becomes 10.
    if (n >= 17)
        set(5, std::fabs(180.0 - AngleTowards(P(16), P(15), axis[2][1], axis[2][0])));
    if (n >= 21)
        set(2, between(2, 3));
    if (n >= 26)
        set(3, between(2, 4));
    if (n >= 27)
        set(7, VertexAngle(P(21), P(9), P(26)));
    if (n >= 30) {
        // The perpendicular through the middle of the two lines' middles, 200 either side.
        const QPointF m1 = (P(17) + P(29)) / 2.0, m2 = (P(27) + P(28)) / 2.0, m = (m1 + m2) / 2.0;
        const QPointF u = m1 - m;
        const double lu = length(u);
        const QPointF across = lu == 0 ? QPointF(200, 0) : QPointF(-u.y(), u.x()) * (200 / lu);
        const QPointF in[4] = {m - across, m + across, axis[4][0], axis[4][1]};
        QPointF q[4];
        // The perpendicular's ends have no natural order, and AngleTowards depends on which end
        // comes second, so both lines are ordered by the rotate state first.
        OrderLinePair(in, q, rotateState);
        set(6, AngleTowards(q[0], q[1], q[2], q[3]));
    }
    return v;
}

LimbDeformityValues LimbDeformity(const std::vector<QPointF> &points, float sx, float sy)
{
    LimbDeformityValues v;
    const int n = int(points.size());
    const bool calibrated = sx != 0 && sy != 0;
    // Millimetres with a spacing (angles are the same in either space on square pixels).
    const auto P = [&](int i) {
        const QPointF p = points[size_t(i)];
        return calibrated ? QPointF(p.x() * sx, p.y() * sy) : p;
    };
    // Without a spacing, lengths are rounded to whole pixels, so 123.5 becomes 124.
    const auto shown = [&](double length) { return calibrated ? length : std::floor(length + 0.5); };
    const auto distance = [](QPointF a, QPointF b) { return length(a - b); };
    QPointF C;
    double r = 0;
    const bool head = n >= 3 && CircleThrough(P(0), P(1), P(2), &C, &r);
    const auto setAngle = [&](int k, double value) {
        v.angle[k] = value;
        v.angleComputed[k] = true;
    };
    const auto setRow = [&](int k, double value) {
        v.row[k] = value;
        v.rowComputed[k] = true;
    };
    // The empty point for fewer than six landmarks is not used: the readers of G below run only
    // with six or more.
    const QPointF G = n >= 6 ? (P(4) + P(5)) / 2.0 : QPointF();
    if (head && n >= 6) {
        setAngle(LimbDeformityValues::MLPFA, VertexAngle(C, P(3), G));
        setAngle(LimbDeformityValues::MLDFA, VertexAngle(G, C, P(5)));
    }
    // The early returns follow the landmark order, so a partly placed analysis keeps the values
    // already reached and leaves the other computed flags false.
    if (n < 8)
        return v;
    const QPointF I = (P(6) + P(7)) / 2.0;
    setRow(LimbDeformityValues::JLCA, AngleTowards(P(4), P(5), P(6), P(7)));
    if (head)
        setRow(LimbDeformityValues::FemurLength, shown(distance(C, I)));
    if (n < 10)
        return v;
    const QPointF M = (P(8) + P(9)) / 2.0;
    setAngle(LimbDeformityValues::MMPTA, VertexAngle(I, P(6), M));
    setAngle(LimbDeformityValues::MLDTA, VertexAngle(M, I, P(9)));
    setRow(LimbDeformityValues::TibiaLength, shown(distance(M, I)));
    if (!head)
        return v;
    // From the ankle centre through the hip centre to the head's far side.
    setRow(LimbDeformityValues::TotalLength, shown(distance(C, M) + r));
    setRow(LimbDeformityValues::MAD, shown(DistanceToLine((G + I) / 2.0, C, M)));
    const double hka = AngleTowards(G, C, I, M);
    setRow(LimbDeformityValues::HKA, hka);
    // HKA does not exceed 180, so this is not negative: 176 gives 4.
    setRow(LimbDeformityValues::GAD, 180.0 - hka);
    return v;
}

bool HtoCorrection(const std::vector<QPointF> &points, float sx, float sy, double *degrees)
{
    if (points.size() < 7)
        return false;
    const auto P = [&](int i) { return measured(points[size_t(i)], sx, sy); };
    QPointF C;
    if (!CircleThrough(P(0), P(1), P(2), &C))
        return false;
    // With P3 at (100, 0) and P4 at (20, 0), F is 62.5 + 7.5 = 70 along x.
    const QPointF F = 0.625 * P(3) + 0.375 * P(4);
    const QPointF E = (P(5) + P(6)) / 2.0;
    if (F == E)
        return false;
    *degrees = AngleBetweenDirections(F - E, C - F);
    return true;
}

QString AngleText(double degrees)
{
    return CAnnoAngle::AngleText(degrees);
}

} // namespace limbgeo
