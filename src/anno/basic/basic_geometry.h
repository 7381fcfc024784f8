#pragma once

// std
#include <vector>
// Qt
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRectF>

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
// maxLines lines per family (the nearest to the centre are kept).
std::vector<QLineF> GridLines(const QRectF &r, double angle, double stepX, double stepY, int maxLines = 20000);

// The segment of a sampled curve that holds piece k (samples k to k + 1), given the samples
// of each segment in order: the first segment whose running count exceeds k; -1 beyond the
// last.
int SegmentOfPiece(const std::vector<int> &counts, int k);

// Completion rule shared by the free-hand strokes: at least 3 points, and the point second
// or the middle point (count / 2) more than tolerance from the first in x or in y.
bool IsStrokeComplete(const std::vector<QPoint> &points, int second, int tolerance);

// The point turned by angle degrees within an image width x height, as the image itself turns
// (the centre terms swap); truncated toward zero after adding 0.5.
QPoint RotateInImage(QPoint p, double angle, int width, int height);

} // namespace linegeometry
