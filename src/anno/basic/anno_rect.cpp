// Self
#include "anno/basic/anno_rect.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

// Draws a rectangle from two opposite corners and hit-tests its four sides, leaving the inside
// out.
CAnnoRect::CAnnoRect()
    : CAnnoRect(AnnoRect)
{ }

CAnnoRect::CAnnoRect(int type)
    : CAnnoBoxShape(type)
{ }

void CAnnoRect::DrawShape(platform::Graphics &graphics, QPointF a, QPointF b)
{
    // The corners may come in any order: (10, 8) and (4, 2) give a box at (4, 2), 6 wide and 6
    // high.
    const QRectF box(float(std::min(a.x(), b.x())), float(std::min(a.y(), b.y())), float(std::fabs(b.x() - a.x())),
                     float(std::fabs(b.y() - a.y())));
    graphics.drawRectangle(OutlinePen(), box);
}

bool CAnnoRect::HitsOutline(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    QPoint s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    // Points 0 and 3 are opposite corners, so the pairs 0-3 and 1-2 are diagonals and are not
    // tested.
    return NearSegment(screen, s[0], s[1]) || NearSegment(screen, s[1], s[3]) || NearSegment(screen, s[2], s[0])
        || NearSegment(screen, s[3], s[2]);
}
