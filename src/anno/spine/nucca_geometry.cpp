// Self
#include "anno/spine/nucca_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace nucca {

namespace {

// Converts millimetre lengths to screen pixels and finds the circle and angles of an arc over a
// chord. The chord functions supply the two ends, GetChordCircleCentre finds the centre, and
// GetArcFromChord turns it into a start and a sweep. An impossible circle travels as NaN from the
// centre to the finite check in GetArcFromChord, which then substitutes a half circle.
bool hasSpacing(float spacingX, float spacingY)
{
    return spacingX > 0 && spacingY > 0;
}

} // namespace

float MillimetresToScreen(const platform::Rect &display, const platform::Rect &image, double mm, float spacingX,
                          float spacingY)
{
    const double pixels = hasSpacing(spacingX, spacingY) ? mm / spacingX : mm;
    // With a spacing of 0.5, 10 mm is 20 image pixels; zoom ratios of 2 and 1.5 then give 40
    // screen pixels.
    const double zoom = std::max(geo::GetRectWidthRatio(display, image), geo::GetRectHeightRatio(display, image));
    return float(pixels * zoom);
}

double MillimetresToScreenY(const platform::Rect &display, const platform::Rect &image, double mm, float spacingX,
                            float spacingY)
{
    const double pixels = hasSpacing(spacingX, spacingY) ? mm / spacingY : mm;
    return pixels * geo::GetRectHeightRatio(display, image);
}

QPointF GetChordStart(const QRectF &r, int flip)
{
    if (flip == 0 || flip == 1)
        return QPointF(r.x(), r.y() + r.height() / 2);
    if (flip == 2 || flip == 3)
        return QPointF(r.x() + r.width() / 2, r.y());
    return QPointF();
}

QPointF GetChordEnd(const QRectF &r, int flip)
{
    if (flip == 0 || flip == 1)
        return QPointF(r.x() + r.width(), r.y() + r.height() / 2);
    if (flip == 2 || flip == 3)
        return QPointF(r.x() + r.width() / 2, r.y() + r.height());
    return QPointF();
}

QPointF GetChordCircleCentre(QPointF p1, QPointF p2, double radius)
{
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    const double d = std::hypot(dx, dy);
    // By Pythagoras, h is the centre's distance from the chord. For (0, 0) to (8, 0) and radius 5,
    // h is 3 and the centre (4, 3). A radius under 4 would make the root NaN.
    const double h = std::sqrt(radius * radius - d * d / 4);
    const double mx = (p1.x() + p2.x()) / 2, my = (p1.y() + p2.y()) / 2;
    return QPointF(mx - h * dy / d, my + h * dx / d);
}

QRectF GetArcFromChord(QPointF p1, QPointF p2, double radius, int flip, float *start, float *sweep)
{
    const bool across = flip == 2 || flip == 3;
    // For a chord exactly along its flip's axis this extent is 0 as well, which leads to the half
    // circle below.
    if (radius == 0)
        radius = across ? std::fabs(p1.x() - p2.x()) : std::fabs(p1.y() - p2.y());
    const QPointF c = GetChordCircleCentre(p1, p2, radius);
    // The arctangent covers only half a turn, so the tests below add 180 by the side p1 is on.
    // With p1 (0, 0) and centre (4, 3) in state 0, 36.87 becomes 216.87.
    float s = std::atan(float((p1.y() - c.y()) / (p1.x() - c.x()))) * 180.0f / 3.14159265358979f;
    if (!across && p1.x() < c.x())
        s += 180;
    if (across && p1.y() < c.y())
        s += 180;
    float w = float(geo::GetAngleBetweenF(c, p1, p2, nullptr, nullptr));
    const bool circle = std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(s) && std::isfinite(w);
    if (!circle) {
        // In state 0 the half circle runs from 180 through 270, the top; state 1 negates both
        // angles and passes the bottom. State 2 starts at 270 and passes the right, state 3 at 90
        // and passes the left.
        s = across ? 90 : 180;
        w = 180;
    }
    if (flip == 1) {
        s = -s;
        w = -w;
    } else if (flip == 2) {
        s += 180;
    }
    *start = s;
    *sweep = w;
    // The angles are already written at this point, so they are usable even when the square is
    // empty.
    if (!circle)
        return QRectF();
    return QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
}

} // namespace nucca
