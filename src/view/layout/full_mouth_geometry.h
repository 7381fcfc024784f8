#pragma once

// std
#include <vector>
// Local
#include "platform/rect.h"

// The rectangles of the full-mouth X-ray hangings, as pure functions of the area they fill.
// Templates 1, 3 and 5 are six upright cells round the centre with lying cells along the
// edges (12, 18 and 22 slots); templates 2 and 4 are the sixteen tooth groups of a dental
// chart (upper jaw on top, lower jaw below), template 4 with the four intra-oral camera cells
// in the middle (20 slots). Upright cells are w x h, lying ones h x w.
namespace fullmouth {

// 12, 16, 18, 20 or 22 for templates 1..5; 0 for any other value.
int SlotCount(int fullMouthTemplate);

// The box the hanging fills: the area less 5 pixels on each side, then cut to 16:9 with equal
// margins on the two sides that are too long.
platform::Rect FitBox(const platform::Rect &area);

struct CellSize {
    int w = 0; // the short side
    int h = 0; // the long side
};
// Cell sides for a box: (width - 60) / 8 or, for templates 2 and 4, (width - 70) / 10 against
// (height - 30) / 4; the smaller is w.
CellSize CellSizeFor(const platform::Rect &box, int fullMouthTemplate);

// The slot rectangles of a template in the box, in slot order; empty for a template outside
// 1..5 or a box too small to hold a cell.
std::vector<platform::Rect> TemplateRects(const platform::Rect &box, int fullMouthTemplate);

} // namespace fullmouth
