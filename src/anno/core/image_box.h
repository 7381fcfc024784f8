#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QRectF>
// Local
#include "platform/rect.h"

namespace annogeometry {

// The box of image points, shown on the display as a whole: the mapping is a scale and a flip,
// so the box of the points maps onto the box of their screen points. A hit test's first and
// cheap test: a point the box does not reach hits nothing of a figure built within it.
struct ImageBox {
    double left = 0, top = 0, right = -1, bottom = -1; // empty until a point comes
    // Inline: hover adds a hundred points of an annotation at every mouse move.
    void add(QPointF p)
    {
        if (isEmpty()) {
            left = right = p.x();
            top = bottom = p.y();
            return;
        }
        left = p.x() < left ? p.x() : left;
        right = p.x() > right ? p.x() : right;
        top = p.y() < top ? p.y() : top;
        bottom = p.y() > bottom ? p.y() : bottom;
    }
    void add(const QRectF &r);
    template<class Points> void addAll(const Points &points)
    {
        for (const auto &p : points)
            add(QPointF(p));
    }
    bool isEmpty() const { return right < left; }
    // Whether the screen point lies within reach display pixels of the box on the display.
    bool reaches(QPoint screen, const platform::Rect &display, const platform::Rect &image, double reach) const;
};

} // namespace annogeometry
