#pragma once

// std
#include <functional>
#include <optional>
#include <utility>
#include <vector>
// Qt
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRectF>
#include <QString>
// Local
#include "platform/graphics.h"
#include "platform/rect.h"

// The geometry the notes, marks, arrows and shutters share, free of any annotation object so
// that other shapes (the free line keeps its stroke as the free-hand shutter does) and the
// tests use it as it stands. Points are in the image frame unless "screen" is said.
namespace basicgeo {

// --- four-corner boxes (text, mark): P0, P1 = (P3.x, P0.y), P2 = (P0.x, P3.y), P3 ---
std::vector<QPoint> BoxFromCorners(QPoint first, QPoint second);
// The first corner, then the three others from the second; a third point empties the box and
// is refused.
bool AddBoxPoint(std::vector<QPoint> &points, QPoint p);
// Both sides longer than tolerance (strictly); false without four points.
bool IsBoxLargerThan(const std::vector<QPoint> &points, int toleranceX, int toleranceY);
// The corner that stays while a handle is dragged: P0 with one point; with four, the corner
// opposite the handle; none for any other count or handle.
std::optional<QPoint> FixedBoxCorner(const std::vector<QPoint> &points, int selected);
// The box mirrored across the image (vertical: y = height - y, else x = width - x), then
// renumbered so that P0 = (left, bottom) and P3 = (right, top), bottom being the larger y. The
// box only moves; nothing for a count other than four.
void FlipBox(std::vector<QPoint> &points, bool vertical, int width, int height);
// The box's centre turned by a quarter turn about the image centre (direction set: -90
// degrees, else +90; the image's width and height swap), the box keeping its size (odd sides
// lose one unit); nothing for a count other than four.
void TurnBox(std::vector<QPoint> &points, bool direction, int width, int height);
// The normalised screen rectangle between two screen corners.
platform::Rect NormalizedBox(QPoint a, QPoint b);
// The screen box a note's text is shown in across: `placed` widened to `line` (its widest line
// unbroken) as far as the room reaches right of its left edge, and to `word` (its widest word)
// as far as the room is wide, moved left where that word passes the room's right edge; the
// lines then break at words, and a word only where it is wider than the room. Never narrower
// than placed; top and height unchanged. An empty room takes the widths as they are.
QRect NoteBoxAcross(const QRect &placed, int line, int word, const QRect &room);
// The widest line (paragraphs unbroken, blanks at their ends not counted) and the widest word
// (split at blanks) of a note's text, in whole pixels by `advance`.
std::pair<int, int> NoteTextWidths(const QString &text, const std::function<qreal(const QString &)> &advance);
// The four sides of r, top left to right, right downwards, bottom right to left, left upwards.
QPolygon BoxSides(const platform::Rect &r);
// Whether the screen point lies within the tolerance of one of the four sides of the box
// (screen corners), by dist(point, a, b) for each side in the order P0-P1, P1-P3, P2-P0, P3-P2.
template<class Dist> bool NearBoxSide(const QPoint s[4], Dist dist, int tolerance)
{
    static constexpr int kSides[4][2] = {{0, 1}, {1, 3}, {2, 0}, {3, 2}};
    for (const auto &side : kSides) {
        if (dist(s[side[0]], s[side[1]]) <= tolerance)
            return true;
    }
    return false;
}

// --- arrows ---
// The head length on the display: base x the smaller of the two zooms, never below base.
double ArrowHeadSize(const platform::Rect &display, const platform::Rect &image, int base);
// The ends of the two head strokes at (x1, y1), 25 degrees either side of the shaft, size long.
std::pair<QPoint, QPoint> ArrowHeadTips(int x0, int y0, int x1, int y1, double size);

// --- shutters ---
// The eight points of a rectangle shutter: the corners (x0, y0), (x1, y0), (x0, y1), (x1, y1),
// then the middles of edges 0-1, 0-2, 1-3, 2-3 (integer halves).
std::vector<QPoint> ShutterRectPoints(QPoint first, QPoint second);
// The corners (fixed, moving) while handle `selected` of an eight-point rectangle is dragged
// to `current`: a corner handle keeps the opposite corner; an edge handle keeps the opposite
// edge and moves only across its own edge. None for another handle or count.
std::optional<std::pair<QPoint, QPoint>> ShutterRectDrag(const std::vector<QPoint> &points, int selected,
                                                         QPoint current);
// What a shutter masks: the display rectangle less the shape (odd-even), wherever pan has put
// the display rectangle.
platform::Path ShutterMask(const platform::Rect &display, const platform::Path &shape);

// --- point lists (free-hand strokes, polygons) ---
// Every point turned about the image centre by angle degrees, the image's width and height
// swapping, as annogeometry::RotatePointInImage turns one point.
void RotateAboutImageCentre(std::vector<QPoint> &points, double angle, int width, int height);
// Bounding box of screen points (inclusive corners as left, top, right, bottom); empty for none.
platform::Rect PointsBounds(const QPolygon &points);
// For strokes: the index of the first segment i -> i + 1 (closing segment included when
// closed) for which dist(a, b) <= tolerance, else -1.
template<class Dist> int NearPolylineSegment(const QPolygon &s, bool closed, Dist dist, int tolerance)
{
    const int n = int(s.size());
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        if (dist(s[i], s[(i + 1) % n]) <= tolerance)
            return i;
    }
    return -1;
}

} // namespace basicgeo

// Plane geometry of the basic annotations, as pure functions (no annotation state).

// --- lines, grids and curves -------------------------------------------------------------
// Display pixels unless said otherwise.
namespace linegeometry {

// The part of the infinite line through p in direction d that lies in r (edges included);
// false when it misses r or d is zero.
bool ClipLineToRect(QPointF p, QPointF d, const QRectF &r, QLineF *out);

// Grid steps in display pixels along x (between columns) and y (between rows) for a spacing
// in millimetres. With equal pixel spacings (or none, the spacing then being image pixels)
// both steps are mm / spacing x the larger of the two zooms; with unequal ones each axis
// takes its own spacing and zoom, so that the lines stand the same millimetres apart both
// ways. A step below 1 (also zero, negative or not a number) becomes 1.
QPointF GridSteps(float mm, float spacingX, float spacingY, float zoomX, float zoomY);

// The lines of a grid over r turned by angle degrees about r's centre (positive turns +x
// towards +y), each clipped to r: the row family has one line on r's top edge before the turn
// and the column family one on its left edge, the others stepY (stepX) apart. Every line of
// either family that crosses r is given, so no band of r wider than a step stays bare. At most
// maxLines lines per family (the nearest to the centre are kept). With `visible` given, only the
// lines that cross it (each still clipped to r only).
std::vector<QLineF> GridLines(const QRectF &r, double angle, double stepX, double stepY, int maxLines = 20000,
                              const QRectF &visible = QRectF());

// The segment of a sampled curve that holds piece k (samples k to k + 1), given the samples
// of each segment in order: the first segment whose running count exceeds k; -1 beyond the
// last.
int SegmentOfPiece(const std::vector<int> &counts, int k);

// Completion rule shared by the free-hand strokes: at least 3 points, and the point second
// or the middle point (count / 2) beyond the guard `beyond` (first, other) from the first.
bool IsStrokeComplete(const std::vector<QPoint> &points, int second,
                      const std::function<bool(QPoint first, QPoint other)> &beyond);

} // namespace linegeometry
