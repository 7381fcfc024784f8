// Self
#include "anno/basic/anno_label_corners.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

void LabelCorners::Settle(const std::vector<QPoint> &points)
{
    if (int(points.size()) < First + 4) {
        Settled.clear();
        return;
    }
    Settled.assign(points.begin(), points.begin() + First + 1);
}

void LabelCorners::LayOut(std::vector<QPoint> &points, QSize size, const platform::Rect &display,
                          const platform::Rect &image)
{
    if (int(points.size()) < First + 4)
        return;
    const double rx = double(display.width()) / image.width();
    const double ry = double(display.height()) / image.height();
    const QPoint c = points[size_t(First)];
    const int right = geo::truncToInt(c.x() + size.width() / rx);
    const int top = geo::truncToInt(c.y() - size.height() / ry);
    Laid = {QPoint(right, c.y()), QPoint(c.x(), top), QPoint(right, top)};
    HasLaid = true;
    const bool moved = Settled.empty() || !std::equal(Settled.begin(), Settled.end(), points.begin());
    if (!moved)
        return;
    std::copy(Laid.begin(), Laid.end(), points.begin() + First + 1);
    Settle(points);
}

void LabelCorners::TakeShown(std::vector<QPoint> &points)
{
    if (HasLaid && int(points.size()) >= First + 4)
        std::copy(Laid.begin(), Laid.end(), points.begin() + First + 1);
    HasLaid = false;
    Settled.clear();
}

QPoint LabelCorners::Shown(const std::vector<QPoint> &points, int i) const
{
    if (HasLaid && i > First && i <= First + 3)
        return Laid[size_t(i - First - 1)];
    return i >= 0 && i < int(points.size()) ? points[size_t(i)] : QPoint();
}

bool LabelCorners::AllShownInRect(const std::vector<QPoint> &points, platform::Rect r) const
{
    r.normalize();
    for (int i = 0; i < int(points.size()); ++i) {
        if (!r.contains(Shown(points, i)))
            return false;
    }
    return points.size() >= 2;
}
