// Self
#include "anno/basic/basic_geometry.h"

// std
#include <algorithm>
#include <cmath>
#include <limits>
// Local
#include "anno/core/anno_geometry.h"

// --- lines, grids and curves -------------------------------------------------------------
namespace linegeometry {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Lines on an edge of the rectangle count as inside it despite rounding.
constexpr double kEdgeSlack = 1e-6;

double validStep(double step)
{
    return step >= 1.0 ? step : 1.0; // also catches NaN
}

// One family: lines in direction dir at offsets phase + j x step along normal, from the
// centre c, for every j whose line meets the band of half width extent.
void addFamily(std::vector<QLineF> &out, const QRectF &r, QPointF c, QPointF dir, QPointF normal, double phase,
               double step, double extent, int maxLines)
{
    const double slack = kEdgeSlack * std::max(1.0, extent);
    double first = std::ceil((-extent - slack - phase) / step);
    double last = std::floor((extent + slack - phase) / step);
    if (!(first <= last))
        return;
    if (last - first + 1 > maxLines) {
        const double middle = std::round(-phase / step);
        first = std::max(first, middle - maxLines / 2);
        last = std::min(last, first + maxLines - 1);
    }
    for (double j = first; j <= last; ++j) {
        const double o = phase + j * step;
        QLineF line;
        if (ClipLineToRect(c + normal * o, dir, r, &line))
            out.push_back(line);
    }
}

} // namespace

bool ClipLineToRect(QPointF p, QPointF d, const QRectF &r, QLineF *out)
{
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    const double slack = kEdgeSlack * std::max({1.0, r.width(), r.height()});
    const auto clip = [&](double origin, double delta, double low, double high) {
        if (std::fabs(delta) < 1e-12)
            return origin >= low - slack && origin <= high + slack;
        double a = (low - origin) / delta, b = (high - origin) / delta;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (d.isNull() || !clip(p.x(), d.x(), r.left(), r.right()) || !clip(p.y(), d.y(), r.top(), r.bottom()))
        return false;
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return false;
    const auto inside = [&](QPointF q) {
        return QPointF(std::clamp(q.x(), r.left(), r.right()), std::clamp(q.y(), r.top(), r.bottom()));
    };
    *out = QLineF(inside(p + d * t0), inside(p + d * t1));
    return true;
}

QPointF GridSteps(float mm, float spacingX, float spacingY, float zoomX, float zoomY)
{
    const bool spaced = spacingX != 0 && spacingY != 0;
    if (!spaced || spacingX == spacingY) {
        const double s = spaced ? double(mm / spacingX) : double(mm);
        const double step = validStep(s * double(std::max(zoomX, zoomY)));
        return QPointF(step, step);
    }
    return QPointF(validStep(double(mm / spacingX) * zoomX), validStep(double(mm / spacingY) * zoomY));
}

std::vector<QLineF> GridLines(const QRectF &r, double angle, double stepX, double stepY, int maxLines)
{
    std::vector<QLineF> lines;
    if (r.width() < 0 || r.height() < 0)
        return lines;
    stepX = validStep(stepX);
    stepY = validStep(stepY);
    if (!std::isfinite(angle))
        angle = 0;
    const double a = std::fmod(angle, 360.0) * kDegToRad;
    const double cs = std::cos(a), sn = std::sin(a);
    const QPointF u(cs, sn), v(-sn, cs); // the turned x and y directions
    const double W = r.width(), H = r.height();
    const QPointF c = r.center();
    // Half the extent of r along each family's normal.
    const double alongV = (W * std::fabs(sn) + H * std::fabs(cs)) / 2;
    const double alongU = (W * std::fabs(cs) + H * std::fabs(sn)) / 2;
    addFamily(lines, r, c, u, v, -H / 2, stepY, alongV, maxLines);
    addFamily(lines, r, c, v, u, -W / 2, stepX, alongU, maxLines);
    return lines;
}

int SegmentOfPiece(const std::vector<int> &counts, int k)
{
    long long sum = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        sum += counts[s];
        if (sum > k)
            return int(s);
    }
    return -1;
}

bool IsStrokeComplete(const std::vector<QPoint> &points, int second, int tolerance)
{
    const int n = int(points.size());
    if (n < 3 || second < 0 || second >= n)
        return false;
    const auto beyond = [&](QPoint p) {
        return std::abs(points[0].x() - p.x()) > tolerance || std::abs(points[0].y() - p.y()) > tolerance;
    };
    return beyond(points[size_t(n / 2)]) || beyond(points[size_t(second)]);
}

QPoint RotateInImage(QPoint p, double angle, int width, int height)
{
    const QPointF q = annogeometry::RotatePointInImageF(QPointF(p), angle, width, height);
    return QPoint(annogeometry::truncToInt(q.x() + 0.5), annogeometry::truncToInt(q.y() + 0.5));
}

} // namespace linegeometry
