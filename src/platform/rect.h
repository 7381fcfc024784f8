#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// A rectangle by its edges: left and top inside, right and bottom just outside, so
// width = right - left. Qt's QRect counts right() and bottom() inside: convert with
// toQRect / fromQRect at Qt calls only. Members are public, as code that adjusts one
// edge at a time expects.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr Rect(QPoint topLeft, QSize size)
        : left(topLeft.x()), top(topLeft.y()), right(topLeft.x() + size.width()),
          bottom(topLeft.y() + size.height()) {}

    static constexpr Rect fromQRect(const QRect &r)
    {
        return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    }
    constexpr QRect toQRect() const { return QRect(left, top, width(), height()); }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr QSize size() const { return QSize(width(), height()); }
    constexpr QPoint topLeft() const { return QPoint(left, top); }
    constexpr QPoint bottomRight() const { return QPoint(right, bottom); }
    constexpr QPoint center() const { return QPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty: no area (width or height not positive). Null: every edge 0.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges inside, right and bottom edges outside.
    constexpr bool contains(QPoint p) const
    {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }

    void setEmpty() { *this = Rect(); }
    void offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void moveTo(int x, int y) { offset(x - left, y - top); }
    // Grows every edge outwards by dx and dy (negative values shrink).
    void inflate(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void deflate(int dx, int dy) { inflate(-dx, -dy); }
    // Swaps edges so that left <= right and top <= bottom.
    void normalize();

    // The common part; the null rectangle when they do not overlap.
    Rect intersected(const Rect &other) const;
    // The smallest rectangle holding both; an empty operand is ignored.
    Rect united(const Rect &other) const;
    bool intersects(const Rect &other) const { return !intersected(other).isEmpty(); }

    friend constexpr bool operator==(const Rect &a, const Rect &b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const Rect &a, const Rect &b) { return !(a == b); }
};

} // namespace platform
