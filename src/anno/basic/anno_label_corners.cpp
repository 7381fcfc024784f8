// Self
#include "anno/basic/anno_label_corners.h"

// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

// Keeps three label corners as offsets from the corner at First, so they follow it when it moves.
// LayOut turns the label's screen size into image pixels by each axis's zoom; the other methods
// read the offsets, or the points themselves before any layout.
void LabelCorners::LayOut(const std::vector<QPoint> &points, QSize size, const platform::Rect &display,
                          const platform::Rect &image)
{
    if (int(points.size()) < First + 4)
        return;
    const double rx = double(display.width()) / image.width();
    const double ry = double(display.height()) / image.height();
    const QPoint c = points[size_t(First)];
    // At zoom 2, an 80 x 20 label at (100, 50) gives right 140 and top 40.
    const int right = geo::truncToInt(c.x() + size.width() / rx);
    const int top = geo::truncToInt(c.y() - size.height() / ry);
    Laid = {QPoint(right, c.y()) - c, QPoint(c.x(), top) - c, QPoint(right, top) - c};
    HasLaid = true;
}

void LabelCorners::Take(std::vector<QPoint> &points) const
{
    if (!HasLaid || int(points.size()) < First + 4)
        return;
    for (int i = 1; i <= 3; ++i)
        points[size_t(First + i)] = points[size_t(First)] + Laid[size_t(i - 1)];
}

QPoint LabelCorners::Shown(const std::vector<QPoint> &points, int i) const
{
    if (i < 0 || i >= int(points.size()))
        return QPoint();
    if (HasLaid && i > First && i <= First + 3)
        return points[size_t(First)] + Laid[size_t(i - First - 1)];
    return points[size_t(i)];
}

bool LabelCorners::AllShownInRect(const std::vector<QPoint> &points, platform::Rect r) const
{
    r.normalize();
    for (int i = 0; i < int(points.size()); ++i) {
        if (!r.contains(Shown(points, i)))
            return false;
    }
    // Fewer than two points never count as inside.
    return points.size() >= 2;
}
