/*
 * Orders, intersects and joins rectangles by their edges; an intersection or union without area
 * becomes the null rectangle, so such results compare equal.
 */
#include "platform/rect.h"

// std
#include <algorithm>
#include <utility>

namespace platform {

void Rect::normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

Rect Rect::intersected(const Rect &other) const
{
    const Rect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom));
    return r.isEmpty() ? Rect() : r;
}

Rect Rect::united(const Rect &other) const
{
    // Without these checks, joining the null rectangle with (10, 10, 20, 20) would stretch to (0,
    // 0, 20, 20).
    if (isEmpty())
        return other.isEmpty() ? Rect() : other;
    if (other.isEmpty())
        return *this;
    return Rect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom));
}

} // namespace platform
