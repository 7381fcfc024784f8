// Self
#include "anno/limb/limb_geometry.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/core/anno_geometry.h"

namespace limbgeo {
namespace {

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
    if (lu == 0 || lv == 0)
        return false;
    const double c = cross(u, v);
    if (std::fabs(c) <= kParallelSine * lu * lv)
        return false;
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
    return a + (dot(p - a, u) / uu) * u;
}

QPointF PerpendicularEnd(QPointF vertex, QPointF cursor, QPointF a, QPointF b)
{
    const QPointF u = b - a;
    const double uu = dot(u, u);
    if (uu == 0)
        return vertex;
    const QPointF n(-u.y(), u.x());
    return vertex + (dot(cursor - vertex, n) / uu) * n;
}

bool BisectorCrossing(QPointF a, QPointF b, QPointF p, QPointF q, QPointF *crossing)
{
    const QPointF m = (p + q) / 2.0;
    const QPointF d = q - p;
    return LineCrossing(a, b, m, m + QPointF(-d.y(), d.x()), crossing);
}

double HeadShaftAngle(QPointF a0, QPointF a1, QPointF p, QPointF q)
{
    const QPointF axis = a1 - a0, d = q - p;
    if (length(axis) == 0 || length(d) == 0)
        return 0;
    const QPointF c = (p + q) / 2.0;
    QPointF x;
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
    return AngleBetweenDirections(a1 == x ? axis : a1 - x, away);
}

double PerpendicularVertexAngle(QPointF a0, QPointF a1, QPointF vertex, QPointF sideOf, QPointF free)
{
    const QPointF axis = a1 - a0;
    QPointF n(-axis.y(), axis.x());
    const double side = dot(sideOf - vertex, n);
    if (length(axis) == 0 || side == 0)
        return VertexAngle(vertex, sideOf, free);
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
    return std::fabs(cross(p - a, u)) / lu;
}

QPointF MirrorAcrossBisector(QPointF a, QPointF b, QPointF p)
{
    const QPointF u = b - a;
    const double uu = dot(u, u);
    if (uu == 0)
        return p;
    const QPointF m = (a + b) / 2.0;
    return p - (2 * dot(p - m, u) / uu) * u;
}

bool CircleThrough(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius)
{
    QPointF c;
    double r = 0;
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
    return QPoint(annogeometry::truncToInt(std::floor(p.x() + 0.5)), annogeometry::truncToInt(std::floor(p.y() + 0.5)));
}

QString AngleText(double degrees)
{
    return CAnnoAngle::AngleText(degrees);
}

} // namespace limbgeo
