// Self
#include "anno/core/image_box.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"

namespace annogeometry {

// Grows an image-space box by a rectangle's corners and tests whether a screen point comes within
// reach of the box once it is mapped to the display.
void ImageBox::add(const QRectF &r)
{
    add(r.topLeft());
    add(r.bottomRight());
}

bool ImageBox::reaches(QPoint screen, const platform::Rect &display, const platform::Rect &image, double reach) const
{
    if (isEmpty())
        return false;
    // A flip can swap the mapped corners, hence min and max below.
    const QPointF a = MapImageToScreenF(QPointF(left, top), display, image);
    const QPointF b = MapImageToScreenF(QPointF(right, bottom), display, image);
    return screen.x() >= std::min(a.x(), b.x()) - reach && screen.x() <= std::max(a.x(), b.x()) + reach
        && screen.y() >= std::min(a.y(), b.y()) - reach && screen.y() <= std::max(a.y(), b.y()) + reach;
}

} // namespace annogeometry
