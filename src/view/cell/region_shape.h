#pragma once

// Qt
#include <QPoint>
// std
#include <vector>
// Local
#include "platform/rect.h"

// The region a user draws for a window taken from the image: a rectangle or an ellipse
// spanned by two points, or a closed polygon. Points and tests are in one pixel space (the
// caller's); bounds hold the smallest and largest coordinates of the points.
class RegionShape
{
public:
    enum Kind { None = 0, Rectangle = 1, Ellipse = 2, Polygon = 3 };

    RegionShape() = default;

    void Clear();
    bool IsValid() const { return m_kind != None; }
    Kind kind() const { return m_kind; }
    bool SetRectangle(int x0, int y0, int x1, int y1);
    bool SetEllipse(int x0, int y0, int x1, int y1);
    bool SetPolygon(const QPoint *points, int count);
    platform::Rect GetBounds() const { return m_bounds; }
    const std::vector<QPoint> &points() const { return m_points; }

    bool Contains(int x, int y) const;
    // Left and top edges inside, right and bottom outside: a degenerate rectangle holds nothing.
    bool ContainsBounds(int x, int y) const;
    bool ContainsEllipse(int x, int y) const;
    // Even-odd rule along a ray to the right.
    bool ContainsPolygon(int x, int y) const;

    // +1 when c lies left of a->b (counter-clockwise in y-down space is the other way);
    // collinear points give -1.
    static int Orientation(double ax, double ay, double bx, double by, double cx, double cy);
    static bool SegmentsCross(QPoint p1, QPoint p2, QPoint p3, QPoint p4);

private:
    void UpdateBounds();

    Kind m_kind = None;
    std::vector<QPoint> m_points;
    platform::Rect m_bounds;
};
