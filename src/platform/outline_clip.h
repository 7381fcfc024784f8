#pragma once

// Qt
#include <QPainterPath>
#include <QRectF>
// std
#include <functional>
#include <vector>

// Figures cut down to what can show before Qt strokes or fills them.
//
// Qt's rasteriser walks every row an edge spans, and its dasher every dash of a line, whether
// they show or not: a figure reaching millions of pixels past the device (a record's point near
// the edge of its range, an image seen close up) would take seconds to paint. Cut to an area a
// little larger than the device, a figure costs what shows of it.
//
// Both areas and the figures are in one coordinate space (the painter's logical one). `within`
// holds what shows, widened by whatever a pen adds past its line (half its width, joins, caps,
// arrows); `near` holds `within` with room to spare. A figure wholly inside `near` is kept
// exactly as given, so that a drawing no larger than that is painted as it always was.
namespace platform {

// A stretch of a figure to stroke.
struct OutlinePiece {
    QPainterPath path;      // one figure
    qreal before = 0;       // how much of its figure comes before it: where its dashes start
    bool open = true;       // its figure is open (ends where it does not start)
    bool fromStart = false; // it starts at the first point of an open figure (a cap or an arrow goes there)
    bool toEnd = false;     // it ends at the last point of an open figure
};

// True when the outline (the box) lies wholly inside the area: nothing of it to cut. A box
// without width or height (a level line's) counts as QRectF's own test does not count it.
bool outlineWithin(const QPainterPath &outline, const QRectF &area);
bool boxWithin(const QRectF &box, const QRectF &area);

// The stretches of the outline's figures that can show in `within`. Lines are cut where they
// leave `near` and curves dropped where they keep off `within`, so every cut end lies outside
// `within` and neither its cap nor a join there shows. A closed figure that was cut apart
// keeps its join at its first point when joinClosed (a solid pen); a dashed one restarts its
// pattern there, as Qt dashes it, and is left cut there. `before` is measured by measure (the
// length between two points of a line, as the pen's dasher counts it); without one it stays 0:
// a solid pen has no use for it.
using OutlineMeasure = std::function<qreal(const QPointF &, const QPointF &)>;
std::vector<OutlinePiece> strokePieces(const QPainterPath &outline, const QRectF &within, const QRectF &near,
                                       bool joinClosed, const OutlineMeasure &measure = {});

// What the outline fills inside `within`, under its own fill rule, as a path inside `near`.
QPainterPath fillWithin(const QPainterPath &outline, const QRectF &within, const QRectF &near);

// Where the segment a-b runs inside r (Liang-Barsky): from a + t0 (b - a) to a + t1 (b - a);
// false when none of it does.
bool clipInterval(const QPointF &a, const QPointF &b, const QRectF &r, double &t0, double &t1);

} // namespace platform
