/*
 * Turns pane sizes, cell rectangles and list positions into the layout of the thumbnail strip:
 * square cells, the expand button, group frame lines and paging offsets. The functions hold no
 * state and need no order of calls. The grid passes its layout through the clamp first, and the
 * integer button rectangle is cut from the fractional one, so both describe the same square.
 */
#include "view/layout/thumb_geometry.h"

// std
#include <cmath>

namespace thumbgeometry {

int clampLayout(int layout)
{
    return unsigned(layout) > 3u ? 3 : layout;
}

Grid grid(int width, int height, int layout)
{
    Grid g;
    if (width <= 0 || height <= 0)
        return g;
    layout = clampLayout(layout);
    // trunc(a / b + 0.5) in integers: 500 / (200 / 3) must give 7.5 and so 8 rows, which the
    // rounding of a double cell size would spoil.
    const auto rounded = [](long long a, long long b) { return int((2 * a + b) / (2 * b)); };
    if (layout == 0) {
        // A width of 200 gives 3 columns; the 8 pixels left over widen the cells to 66.67 instead
        // of leaving a gap.
        g.columns = width / 64;
        if (g.columns <= 0)
            return Grid();
        g.cell = double(width) / g.columns;
        // Widened to long long before the product, so that a large pane cannot overflow an int.
        g.rows = rounded(static_cast<long long>(height) * g.columns, width);
    } else if (height > width) {
        g.cell = double(width) / layout;
        g.columns = layout;
        g.rows = rounded(static_cast<long long>(height) * layout, width);
    } else {
        // The layout is 1 to 3 here, as 0 took the first branch, so the division is by a positive
        // number.
        g.cell = double(height) / layout;
        g.columns = rounded(static_cast<long long>(width) * layout, height);
        g.rows = layout;
    }
    // Auto can still round to no rows: a pane of 640 x 20 has 10 columns and 20 / 64 of a row.
    if (!g.valid())
        return Grid();
    return g;
}

ExpandButton expandButton(const platform::Rect &client)
{
    ExpandButton b;
    b.size = 24;
    b.margin = 5;
    const double third = client.width() / 3.0;
    if (b.size + b.margin > third) {
        // A cell 60 wide has a third of 20, less than 29, so the size becomes 24 * 20 / 29 = 16.6.
        b.size = 24 * third / 29;
        b.margin = 2.5;
    }
    if (b.size > client.height())
        b.size = client.height() / 2.0;
    const double x = client.right - (b.size + b.margin);
    const double y = client.bottom - (b.size + b.margin);
    b.square = QRectF(x, y, b.size, b.size);
    return b;
}

platform::Rect expandButtonRect(const platform::Rect &client)
{
    const ExpandButton b = expandButton(client);
    const int left = int(b.square.left());
    const int top = int(b.square.top());
    // A client of 200 x 200 has its square at 171 to 195, so the integer rectangle ends at 196.
    return platform::Rect(left, top, int(b.square.left() + b.size) + 1, int(b.square.top() + b.size) + 1);
}

std::vector<std::vector<QPointF>> groupFrame(const platform::Rect &c, const platform::Rect &i, int position, bool wide,
                                             bool openGroup)
{
    using Line = std::vector<QPointF>;
    if (position == kGroupFirst && openGroup) {
        if (wide)
            return {Line {{double(c.right), double(i.top)}, {double(i.left), double(i.top)},
                          {double(i.left), double(i.bottom)}, {double(c.right), double(i.bottom)}}};
        return {Line {{double(i.left), double(c.bottom)}, {double(i.left), double(i.top)},
                      {double(i.right), double(i.top)}, {double(i.right), double(c.bottom)}}};
    }
    if (position == kGroupInner) {
        if (wide)
            return {Line {{double(c.left), double(i.top)}, {double(c.right), double(i.top)}},
                    Line {{double(c.left), double(i.bottom)}, {double(c.right), double(i.bottom)}}};
        return {Line {{double(i.left), double(c.top)}, {double(i.left), double(c.bottom)}},
                Line {{double(i.right), double(c.top)}, {double(i.right), double(c.bottom)}}};
    }
    if (position == kGroupLast) {
        if (wide) {
            // The closing line is measured from the cell's edge, not from the inner rectangle's: a
            // cell at 0 with an inner width of 92 ends at 93.
            const double end = c.left + i.width() + 1;
            return {Line {{double(c.left), double(i.top)}, {end, double(i.top)}, {end, double(i.bottom)},
                          {double(c.left), double(i.bottom)}}};
        }
        const double end = c.top + i.height() + 1;
        return {Line {{double(i.left), double(c.top)}, {double(i.left), end}, {double(i.right), end},
                      {double(i.right), double(c.top)}}};
    }
    return {Line {{double(i.left), double(i.top)}, {double(i.right), double(i.top)}, {double(i.right), double(i.bottom)},
                  {double(i.left), double(i.bottom)}, {double(i.left), double(i.top)}}};
}

int wheelPageStep(int delta)
{
    return delta > 0 ? -1 : delta < 0 ? 1 : 0;
}

// An offset already past lastOffset is left alone by a forward step, not pulled back.
int pageStep(int offset, int lastOffset, bool forward)
{
    if (forward)
        return offset < lastOffset ? offset + 1 : offset;
    return offset > 0 ? offset - 1 : offset;
}

int offsetShowing(int index, int perPage, int step)
{
    if (step <= 0 || index < 0)
        return 0;
    const int ahead = index - perPage + 1;
    if (ahead <= 0)
        return 0;
    // Rounds up: index 7 with 6 cells a page and steps of 3 is 2 cells ahead, and (2 + 2) / 3 = 1
    // step shows it.
    return (ahead + step - 1) / step;
}

int expandArrowRotation(bool wide, bool expanded)
{
    if (wide)
        return expanded ? 180 : 0;
    return expanded ? -90 : 90;
}

} // namespace thumbgeometry
