// Self
#include "anno/basic/anno_ellipse.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

CAnnoEllipse::CAnnoEllipse()
    : CAnnoEllipse(AnnoEllipse)
{ }

CAnnoEllipse::CAnnoEllipse(int type)
    : CAnnoBoxShape(type)
{ }

void CAnnoEllipse::DrawShape(platform::Graphics &graphics, QPointF a, QPointF b)
{
    const QRectF box(float(std::min(a.x(), b.x())), float(std::min(a.y(), b.y())), float(std::fabs(b.x() - a.x())),
                     float(std::fabs(b.y() - a.y())));
    graphics.drawEllipse(OutlinePen(), box);
}

bool CAnnoEllipse::HitsOutline(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    constexpr double kPi = 3.141592;
    const QPoint p0 = Points[0], p3 = Points[3];
    const double a = std::abs(p3.x() - p0.x()) / 2.0, b = std::abs(p3.y() - p0.y()) / 2.0;
    const double cx = (p3.x() + p0.x()) / 2.0, cy = (p3.y() + p0.y()) / 2.0;
    // Every chord lies in the box of the two corners (one image pixel wider for the rounding of
    // its ends), so a point farther than the tolerance from that box on the screen hits none:
    // most ellipses under a moving mouse end here, without the 50 chords.
    const int left = std::min(p0.x(), p3.x()) - 1, right = std::max(p0.x(), p3.x()) + 1;
    const int top = std::min(p0.y(), p3.y()) - 1, bottom = std::max(p0.y(), p3.y()) + 1;
    if (!NearBox(screen, {ToDisplay(QPoint(left, top), display, image), ToDisplay(QPoint(right, top), display, image),
                          ToDisplay(QPoint(left, bottom), display, image),
                          ToDisplay(QPoint(right, bottom), display, image)}))
        return false;
    const auto at = [&](double t) {
        const double r = t * kPi / 180;
        const QPoint p(geo::truncToInt(std::cos(r) * a + cx + 0.5), geo::truncToInt(std::sin(r) * b + cy + 0.5));
        return ToDisplay(p, display, image).toPoint();
    };
    for (double t = 0; t < 359; t += 7.2) {
        if (NearSegment(screen, at(t), at(t + 7.2)))
            return true;
    }
    return false;
}
