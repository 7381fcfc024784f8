#pragma once

// The measurements of the label tests as a user places them: with the pointer on the 600 x 400
// board of tool_records.h, a press at the first point moved along and released at the last
// (drag), or a click at each point, the pointer brought there first; the board paints after
// every move, press and release, as the cell does in the viewer.
// std
#include <vector>
// Qt
#include <QPoint>
// Local
#include "tool_records.h"

namespace familyplacings {

// A tool placed with the pointer: a press at the first point, moved along, released at the
// last (drag), or a click at each point, the pointer brought there first; the cell paints after
// every move, press and release, as it does in the viewer.
struct Placing {
    const char *name;
    int tool;
    bool drag;
    std::vector<QPoint> points; // display pixels on the 600 x 400 board
};

inline void place(toolrecords::Board &b, const Placing &p)
{
    b.c.SetTool(p.tool);
    if (p.drag) {
        b.hover(p.points.front());
        b.draw();
        b.c.OnLButtonDown(b.at(p.points.front()));
        for (const QPoint q : p.points) {
            b.c.OnMouseMove(b.at(q));
            b.draw();
        }
        b.c.OnLButtonUp(b.at(p.points.back()));
        b.draw();
        return;
    }
    for (const QPoint q : p.points) {
        b.hover(q);
        b.draw();
        b.click(q);
        b.draw();
    }
}

inline const std::vector<Placing> &placings()
{
    static const std::vector<Placing> rows = {
        {"distance rising", 6, true, {{150, 280}, {300, 215}, {450, 150}}},
        {"distance falling", 6, true, {{150, 120}, {300, 185}, {450, 250}}},
        {"distance level", 6, true, {{150, 200}, {300, 200}, {450, 200}}},
        {"angle of 50 degrees", 7, false, {{200, 300}, {450, 300}, {360, 110}}},
        {"angle of 20 degrees", 7, false, {{150, 300}, {450, 300}, {450, 190}}},
        {"angle of 140 degrees", 7, false, {{300, 300}, {500, 300}, {120, 150}}},
        {"Cobb angle over three lines",
         49,
         false,
         {{200, 90}, {400, 130}, {210, 200}, {400, 190}, {200, 290}, {410, 250}}},
        {"hallux valgus",
         68,
         false,
         {{270, 360}, {320, 360}, {280, 260}, {330, 260}, {300, 190}, {345, 200}, {335, 110}, {380, 125}}},
        {"Norberg angle",
         80,
         false,
         {{150, 250}, {230, 250}, {190, 290}, {175, 296}, {370, 250}, {450, 250}, {410, 290}, {425, 296}}},
        {"vertebral heart score", 83, false, {{50, 300}, {110, 300}, {75, 150}, {350, 150}, {200, 50}, {200, 250}}},
        // A straight spine over the display's height: the heads, then the S1, L1, T1 and C2
        // endplates.
        {"sagittal alignment",
         55,
         false,
         {{185, 365},
          {165, 345},
          {145, 365},
          {195, 375},
          {175, 355},
          {155, 375},
          {138, 322},
          {162, 329},
          {159, 250},
          {183, 257},
          {201, 106},
          {225, 113},
          {219, 46},
          {243, 53}}},
    };
    return rows;
}

inline const Placing kExtendedDistance {"", 14, false, {{150, 280}, {450, 150}}};
inline const Placing kPercentCoverage {
    "", 81, false, {{100, 250}, {200, 250}, {150, 300}, {130, 320}, {400, 250}, {500, 250}, {450, 300}, {470, 320}}};
inline const Placing kCardioThoracicRatio {"", 39, false, {{150, 50}, {150, 250}, {50, 150}, {300, 150}, {25, 125}, {525, 125}}};


// One of each of the nine families whose values the label tests read: distance, angle,
// extended distance, Cobb angle over three lines, hallux valgus, Norberg angle, vertebral heart
// score, percent coverage and cardiothoracic ratio.
inline std::vector<Placing> nineFamilies()
{
    const std::vector<Placing> &p = placings();
    return {p[0], p[3], kExtendedDistance, p[6], p[7], p[8], p[9], kPercentCoverage, kCardioThoracicRatio};
}

} // namespace familyplacings
