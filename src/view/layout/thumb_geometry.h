#pragma once

// Qt
#include <QPointF>
#include <QRectF>
// std
#include <vector>
// Local
#include "platform/rect.h"

// The arithmetic of the thumbnail strip, as pure functions: the grid of a pane, the expand
// button of a group's first thumbnail, the group frame, wheel and page steps. Rectangles are
// client pixels of the thumbnail cell or of the study thumbnail window.
namespace thumbgeometry {

// Thumbnail layout: 0 "Auto" (64-pixel cells across the width), 1..3 cells across the short
// side of the pane. Compared unsigned: anything above 3, negative values included, is 3.
int clampLayout(int layout);

struct Grid {
    int columns = 0;
    int rows = 0;
    double cell = 0; // side of one square cell; 0 when there is no grid
    bool valid() const { return columns > 0 && rows > 0; }
};
// The grid of a pane width x height for a layout (0..3). A pane below 64 pixels in Auto, or
// without height, has no grid (rows or columns 0).
Grid grid(int width, int height, int layout);

// The expand button of a first-of-group thumbnail of client rectangle `client`: a square at
// the bottom right, 24 pixels with a margin of 5, scaled down in cells under 87 pixels wide,
// at most half the cell's height. Fractional; the integer rectangle is expandButtonRect.
struct ExpandButton {
    double size = 0;
    double margin = 0;
    QRectF square;
};
ExpandButton expandButton(const platform::Rect &client);
// The square as integers, right and bottom one past (the hit test's rectangle).
platform::Rect expandButtonRect(const platform::Rect &client);

// Group position of a thumbnail: 0 not in a group, 1 first shown, 2 inner, 3 last of an
// expanded group.
enum GroupPosition { kNotGrouped = 0, kGroupFirst = 1, kGroupInner = 2, kGroupLast = 3 };

// The polylines of a group frame. client: the cell's client rectangle; inner: the image area;
// wide: the strip is wider than tall; openGroup: position 1 of an expanded group of several
// images. Position 1 of a closed group and position 0 give the inner rectangle.
std::vector<std::vector<QPointF>> groupFrame(const platform::Rect &client, const platform::Rect &inner, int position,
                                             bool wide, bool openGroup);

// One wheel message pages once: a positive delta back (-1), a negative one forward (+1), 0 not.
int wheelPageStep(int delta);

// The page offset after one step: forward only while offset < lastOffset, back not below 0.
int pageStep(int offset, int lastOffset, bool forward);

// The page offset that shows shown-list position `index` when a page holds `perPage` cells and
// one step moves `step` cells: ceil((index - perPage + 1) / step), not below 0.
int offsetShowing(int index, int perPage, int step);

// The rotation of the expand arrow, degrees: wide strips point back (180) when open and
// forward (0) when closed; tall ones up (-90) when open and down (90) when closed.
int expandArrowRotation(bool wide, bool expanded);

} // namespace thumbgeometry
