#pragma once

// Qt
#include <QImage>
#include <QPainterPath>
#include <QRect>

// The smoothed coverage of an outline of straight segments, worked out by accumulating each
// segment's signed area into the rows it crosses and summing each row once. Qt's smoothed
// rasteriser keeps its cells in a small pool and, when an outline crosses itself often (a
// traced or fuzzed fragment outline of a few hundred points), runs out of it and walks the
// whole outline again for every band of rows it falls back to: a fill of 300 segments in a
// 140 x 100 box took 18 ms. Here the work is the segments' rows plus the box's pixels.
//
// The fill is non-zero winding. A pixel's coverage is its share of the outline's area, as Qt
// gives it, where the outline does not run over itself; where it does, the accumulated windings
// are cut at full coverage, which differs from Qt only in the pixels two edges cross.
namespace platform {

// Whether lineCoverage can fill the outline: straight segments only, non-zero winding.
bool isLineOutline(const QPainterPath &outline);

// The coverage (Format_Alpha8, 0 to 255) of the outline's pixels within `box`: pixel (i, j) is
// device pixel (box.x + i, box.y + j), the square from there to the next whole coordinates.
// The outline is in device coordinates; its curves, if any, count as their chords.
QImage lineCoverage(const QPainterPath &outline, const QRect &box);

} // namespace platform
