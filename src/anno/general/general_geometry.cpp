// Self
#include "anno/general/general_geometry.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace generalgeo {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Rings this wide or wider are not drawn, as lines longer than 20000 pixels are not.
constexpr double kWidestRing = 40000;
constexpr int kMostRings = 1000;

bool differentSpacings(float x, float y)
{
    return x > 0 && y > 0 && x != y;
}

} // namespace

QString LevelAngleText(double degrees)
{
    QString text = QString::asprintf("%.2f", degrees);
    text.back() = QChar(0x00B0);
    return text;
}

QPointF MeasureFactors(const platform::Rect &display, const platform::Rect &image, float spacingX, float spacingY)
{
    if (!annogeometry::AreValidRects(display, image))
        return QPointF(1, 1);
    double kx = double(image.width()) / display.width();
    double ky = double(image.height()) / display.height();
    if (differentSpacings(spacingX, spacingY)) {
        kx *= spacingX;
        ky *= spacingY;
    }
    return QPointF(kx, ky);
}

double MeasuredAngle(QPointF v, QPointF p1, QPointF p2, QPointF factors)
{
    const double ax = (p1.x() - v.x()) * factors.x(), ay = (p1.y() - v.y()) * factors.y();
    const double bx = (p2.x() - v.x()) * factors.x(), by = (p2.y() - v.y()) * factors.y();
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return 0;
    const double angle = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * kDegreesPerRadian;
    return std::isfinite(angle) ? angle : 0;
}

double RingStep(double ringSpacing, float spacingX, float spacingY, float zoomX, float zoomY)
{
    double step = 2 * ringSpacing;
    if (spacingX != 0 && spacingY != 0)
        step /= spacingX;
    return step * std::max(zoomX, zoomY);
}

std::vector<double> RingDiameters(double step, double circleWidth)
{
    std::vector<double> diameters;
    if (!std::isfinite(step) || step < 2)
        return diameters;
    int wider = 0;
    for (int n = 0; wider < 3 && n < kMostRings; ++n) {
        const double d = (n + 1) * step;
        if (d >= kWidestRing)
            break;
        diameters.push_back(d);
        if (d > circleWidth)
            ++wider;
    }
    return diameters;
}

double LevelAngle(QPoint i0, QPoint pi, bool vertical, bool sameViewAxis, float spacingX, float spacingY)
{
    if (sameViewAxis)
        return 90;
    const QPointF p = annogeometry::ToMeasureSpaceF(QPointF(pi - i0), spacingX, spacingY);
    const double along = std::fabs(vertical ? p.y() : p.x());
    const double across = std::fabs(vertical ? p.x() : p.y());
    if (along == 0 && across == 0)
        return 0;
    return std::atan2(across, along) * kDegreesPerRadian;
}

DiscrepancyFigure DiscrepancyFigureOf(QPoint p0, QPoint p1, int rotationFlag)
{
    const int xm = (p0.x() + p1.x()) / 2;
    const int ym = (p0.y() + p1.y()) / 2;
    if (rotationFlag & 1)
        return {QPoint(p0.x(), ym), QPoint(p1.x(), ym), QPoint(xm, ym)};
    return {QPoint(xm, p0.y()), QPoint(xm, p1.y()), QPoint(xm, ym)};
}

double ReferenceHalfLength(const platform::Rect &view, int variant)
{
    return (variant == 1 ? view.width() : view.height()) / 3.0;
}

double PerpendicularHalfLength(double referenceHalfLength)
{
    return std::max(0.75 * referenceHalfLength, 50.0);
}

double OrthogonalAngle(QPointF a, QPointF b, int variant, QPointF factors)
{
    const double dx = (b.x() - a.x()) * factors.x(), dy = (b.y() - a.y()) * factors.y();
    if (dx == 0 && dy == 0)
        return 0;
    // One of the two normals; the end the figure measures from is picked as it draws it.
    double ux = -dy, uy = dx;
    if (variant == 1) {
        if (ux < 0 || (ux == 0 && uy > 0)) {
            ux = -ux;
            uy = -uy;
        }
    } else if (uy < 0 || (uy == 0 && ux < 0)) {
        ux = -ux;
        uy = -uy;
    }
    const double rx = variant == 1 ? 1 : 0, ry = variant == 1 ? 0 : 1;
    return std::fabs(std::atan2(ux * ry - uy * rx, ux * rx + uy * ry)) * kDegreesPerRadian;
}

} // namespace generalgeo
