/*
 * Stores a shape as a kind plus its points and answers whether a pixel lies inside it. Each setter
 * clears the old shape, stores the new points and then refreshes the cached bounds, which the
 * rectangle and polygon tests read. Contains picks the test by kind, so an empty shape holds no
 * pixel.
 */
#include "view/cell/region_shape.h"

// std
#include <algorithm>
#include <cstdlib>

void RegionShape::Clear()
{
    m_points.clear();
    m_kind = None;
    m_bounds.setEmpty();
}

bool RegionShape::SetRectangle(int x0, int y0, int x1, int y1)
{
    Clear();
    m_kind = Rectangle;
    m_points = {QPoint(x0, y0), QPoint(x1, y1)};
    UpdateBounds();
    return true;
}

bool RegionShape::SetEllipse(int x0, int y0, int x1, int y1)
{
    Clear();
    m_kind = Ellipse;
    m_points = {QPoint(x0, y0), QPoint(x1, y1)};
    UpdateBounds();
    return true;
}

bool RegionShape::SetPolygon(const QPoint *points, int count)
{
    Clear();
    // The old shape is already gone here, so a rejected call leaves the shape empty.
    if (!points || count <= 0)
        return false;
    m_kind = Polygon;
    m_points.assign(points, points + count);
    UpdateBounds();
    return true;
}

void RegionShape::UpdateBounds()
{
    // A single point leaves the bounds empty as Clear set them, and such a polygon contains
    // nothing.
    if (m_points.size() < 2)
        return;
    platform::Rect b(m_points[0].x(), m_points[0].y(), m_points[0].x(), m_points[0].y());
    for (const QPoint &p : m_points) {
        b.left = std::min(b.left, p.x());
        b.top = std::min(b.top, p.y());
        b.right = std::max(b.right, p.x());
        b.bottom = std::max(b.bottom, p.y());
    }
    m_bounds = b;
}

bool RegionShape::Contains(int x, int y) const
{
    switch (m_kind) {
    case Rectangle:
        return ContainsBounds(x, y);
    case Ellipse:
        return ContainsEllipse(x, y);
    case Polygon:
        return ContainsPolygon(x, y);
    default:
        return false;
    }
}

bool RegionShape::ContainsBounds(int x, int y) const
{
    if (m_points.size() < 2)
        return false;
    platform::Rect b = m_bounds;
    if (b.isEmpty()) {
        b = platform::Rect(m_points[0].x(), m_points[0].y(), m_points[0].x(), m_points[0].y());
        for (const QPoint &p : m_points) {
            b.left = std::min(b.left, p.x());
            b.top = std::min(b.top, p.y());
            b.right = std::max(b.right, p.x());
            b.bottom = std::max(b.bottom, p.y());
        }
    }
    return b.contains(QPoint(x, y));
}

bool RegionShape::ContainsEllipse(int x, int y) const
{
    if (m_points.size() < 2)
        return false;
    const int w = m_points[1].x() - m_points[0].x();
    const int h = m_points[1].y() - m_points[0].y();
    // The division is on ints, so corners at 0 and 5 give a half-axis of 2 and a centre of 2, and
    // columns 0 to 4 can be inside. An extent below 2 pixels gives 0 and is turned away before the
    // division by its square.
    const double a = w / 2;
    const double b = h / 2;
    if (a == 0 || b == 0)
        return false;
    const int cx = int(m_points[0].x() + a);
    const int cy = int(m_points[0].y() + b);
    const double dx = x - cx, dy = y - cy;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

int RegionShape::Orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    // The result is never 0: a vertex level with the polygon test's ray counts as lying on the
    // smaller-y side, so an outline passing through it is counted once.
    return (bx - ax) * (cy - ay) > (by - ay) * (cx - ax) ? 1 : -1;
}

bool RegionShape::SegmentsCross(QPoint p1, QPoint p2, QPoint p3, QPoint p4)
{
    const auto o = [](QPoint a, QPoint b, QPoint c) {
        return Orientation(a.x(), a.y(), b.x(), b.y(), c.x(), c.y());
    };
    // A product of -1 means the two ends lie on different sides of the other segment; both pairs
    // must differ.
    return o(p1, p2, p3) * o(p1, p2, p4) <= 0 && o(p3, p4, p1) * o(p3, p4, p2) <= 0;
}

bool RegionShape::ContainsPolygon(int x, int y) const
{
    if (m_points.size() < 2 || !ContainsBounds(x, y))
        return false;
    const QPoint from(x, y);
    // The ray ends beyond the rightmost point, so its far end is outside the polygon and the
    // parity of crossings decides.
    const QPoint to(m_bounds.right + 50, y);
    int crossings = 0;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first.
        if (SegmentsCross(from, to, m_points[i], m_points[(i + 1) % n]))
            ++crossings;
    }
    return (crossings % 2) == 1;
}
