// Self
#include "anno/general/planning_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace planninggeo {

namespace {

constexpr double kPi = 3.141592653589793;

int whole(double v)
{
    return annogeometry::truncToInt(v);
}

} // namespace

// NaN fails the first comparison and gives 12, as does a value up to 12. Between two sizes the
// distances decide: 19.5 lies 1.5 from both 18 and 21 and gives 18, while 19.6 gives 21.
int SnapSawSize(double mm)
{
    const int count = int(std::size(kSawSizes));
    if (!(mm > kSawSizes[0]))
        return kSawSizes[0];
    if (mm >= kSawSizes[count - 1])
        return kSawSizes[count - 1];
    for (int i = 0; i + 1 < count; ++i) {
        const double low = kSawSizes[i], high = kSawSizes[i + 1];
        if (low <= mm && mm <= high)
            return high - mm >= mm - low ? kSawSizes[i] : kSawSizes[i + 1];
    }
    return kSawSizes[count - 1];
}

std::optional<QPointF> LineIntersection(QPointF a0, QPointF a1, QPointF b0, QPointF b1)
{
    const QPointF r = a1 - a0, s = b1 - b0;
    const double cross = r.x() * s.y() - r.y() * s.x();
    const double scale = std::hypot(r.x(), r.y()) * std::hypot(s.x(), s.y());
    // The cross product is both lengths times the sine of the angle between the lines, so the
    // parallel test does not depend on their lengths.
    if (scale == 0 || std::fabs(cross) <= 1e-12 * scale)
        return std::nullopt;
    const QPointF d = b0 - a0;
    // t is not held to 0 ... 1, so the crossing may lie beyond the segments. For (0,0)-(2,0) and
    // (1,-1)-(1,1), cross is 4 and t is 2/4, giving (1,0).
    const double t = (d.x() * s.y() - d.y() * s.x()) / cross;
    return a0 + r * t;
}

double AngleBetweenSegments(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double l1 = std::hypot(a.x() - b.x(), a.y() - b.y());
    const double l2 = std::hypot(c.x() - d.x(), c.y() - d.y());
    if (l1 == 0 || l2 == 0)
        return 0;
    const double cosine = ((a.x() - b.x()) * (c.x() - d.x()) + (a.y() - b.y()) * (c.y() - d.y())) / (l1 * l2);
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
    if (cosine > 1.0)
        return 0;
    return std::acos(std::max(cosine, -1.0));
}

double TibialPlateauAngle(QPointF p0, QPointF p1, QPointF a0, QPointF a1)
{
    const double theta = AngleBetweenSegments(p0, p1, a0, a1) * 180 / kPi;
    // Folding at 90 makes the order of a line's two points irrelevant: 80 and 100 both give 10.
    return theta > 90 ? theta - 90 : 90 - theta;
}

double ClockwiseAngle(QPointF a, QPointF b, QPointF c)
{
    const double theta = AngleBetweenSegments(a, b, a, c) * 180 / kPi;
    // theta has no side; a c above b's row is past the half turn, so straight up from a turns 90
    // into 270.
    return c.y() < b.y() ? 360 - theta : theta;
}

QPoint PerpendicularOffsetPoint(QPoint a, QPoint b, double d, qint64 slopeSign)
{
    if (a.x() == b.x())
        return QPoint(whole(slopeSign < 0 ? a.x() + d : a.x() - d), a.y());
    const double k = double(a.y() - b.y()) / double(a.x() - b.x());
    const double n = std::sqrt(k * k + 1);
    const bool plus = (slopeSign < 0) != (k < 0); // s < 0, k >= 0 or s >= 0, k < 0
    // (k, -1) / n is a unit vector across a-b. With a (0,0), b (4,3) and d 5, k is 0.75 and n
    // 1.25, so a negative slopeSign gives (3,-4).
    return plus ? QPoint(whole(a.x() + k * d / n), whole(a.y() - d / n))
                : QPoint(whole(a.x() - k * d / n), whole(a.y() + d / n));
}

std::optional<QPointF> ProjectOntoParallel(QPointF a0, QPointF a1, QPointF b0, QPointF b1)
{
    if (b0.x() == b1.x()) {
        if (a0.x() == a1.x())
            return std::nullopt;
        return QPointF(a1.x(), a0.y());
    }
    if (b0.y() == b1.y()) {
        if (a0.y() == a1.y())
            return std::nullopt;
        return QPointF(a0.x(), a1.y());
    }
    // The upright and level cases have returned, so 1 / k is defined. a0 (0,2), a1 (0,0) and k 1
    // give the foot (1,1).
    const double k = (b1.y() - b0.y()) / (b1.x() - b0.x());
    // y = a1.y + k (x - a1.x) meets y = a0.y - (x - a0.x) / k.
    const double x = (a0.y() - a1.y() + k * a1.x() + a0.x() / k) / (k + 1 / k);
    return QPointF(x, a1.y() + k * (x - a1.x()));
}

double ShortTurn(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign and stays within one turn, so a single correction is enough: 270 becomes
    // -90 and -180 becomes 180.
    double d = std::fmod(degrees, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

QPointF TurnedOnScreen(QPointF p, QPointF c, double degrees)
{
    const double a = degrees * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    const QPointF d = p - c;
    return QPointF(c.x() + d.x() * cs - d.y() * sn, c.y() + d.x() * sn + d.y() * cs);
}

} // namespace planninggeo
