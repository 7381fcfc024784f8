#pragma once

// Qt
#include <QPoint>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
// std
#include <functional>
#include <optional>
#include <vector>
// Local
#include "platform/rect.h"

// The plane geometry of the annotations, as pure functions: every input is a parameter.
// CAnno and CAnnoEx forward to them with their own fields (anchor size, tolerance, spacing).
//
// Coordinate spaces. Annotation points live in the image frame, which is bottom-up: image row
// I.top lies on the bottom edge of the display rectangle D and a larger image y is drawn
// higher (MapImageToScreenF). Display points are the image cell's client pixels, y downward.
// The other functions do not care which space their arguments are in; where they speak of
// "down" or "clockwise" they mean a y that grows downward, as on the display.
//
// Pairs: a worker on floats (name ending in F) and an integer wrapper that converts exactly,
// calls the worker and truncates a point result toward zero. "Rounded" means add 0.5 and
// truncate. Angles are degrees. Degenerate input (coincident points, parallel or collinear
// lines) gives the failure value each function states, never a NaN or an infinity; integer
// results saturate at the range of int.
namespace annogeometry {

// v truncated toward zero, saturated to int; NaN gives 0.
int truncToInt(double v);
// (trunc x, trunc y, trunc w + trunc x, trunc h + trunc y), each value truncated on its own.
platform::Rect toRect(const QRectF &r);

// --- image <-> display -------------------------------------------------------------------
// Image (bottom-up) to display: x' = (x - I.left) W_D / W_I + D.left,
// y' = H_D - (y - I.top) H_D / H_I + D.top, in single precision. An image rectangle without
// area maps every point onto D's bottom-left corner.
QPointF MapImageToScreenF(QPointF p, const platform::Rect &D, const platform::Rect &I);
QPointF ImageToScreenPointF(int x, int y, const platform::Rect &D, const platform::Rect &I);
QPoint ImageToScreenPoint(int x, int y, const platform::Rect &D, const platform::Rect &I);
// The exact inverse; a display rectangle without area maps onto I's top-left corner.
QPointF MapScreenToImageF(QPointF p, const platform::Rect &D, const platform::Rect &I);
QPointF ScreenToImagePointF(int x, int y, const platform::Rect &D, const platform::Rect &I);
QPoint ScreenToImagePoint(int x, int y, const platform::Rect &D, const platform::Rect &I);

bool IsValidRect(const platform::Rect &r);
bool IsValidRectF(const QRectF &r);
// Both the display and the image rectangle valid, as every drawing and hit test needs.
bool AreValidRects(const platform::Rect &display, const platform::Rect &image);
// W(r1) / W(r2) and H(r1) / H(r2) in single precision; 0 when r2 has no width (height).
float GetRectWidthRatio(const platform::Rect &r1, const platform::Rect &r2);
float GetRectHeightRatio(const platform::Rect &r1, const platform::Rect &r2);

// Distance in whole pixels from (px, py) to the infinite line through a and b. Unless
// skipBoxTest, 10000 when the point lies beyond both ends in x or in y by more than the margin
// anchorSize / 2 - 2 (never below 0).
int PointToSegmentDistanceF(int px, int py, QPointF a, QPointF b, bool skipBoxTest, float anchorSize);
// How far (px, py) lies off the circle about c through q, in whole pixels.
int DistanceToCircleF(int px, int py, QPointF c, QPointF q);

// --- turns and flips -----------------------------------------------------------------------
// Vertical: y = h - y; otherwise x = w - x.
QPointF FlipPointF(QPointF p, bool vertical, int w, int h);
QPoint FlipPoint(QPoint p, bool vertical, int w, int h);
// Turns p about the centre of a w x h image by angle (pi taken as 3.141592) onto the image
// turned by a quarter, whose size is h x w. The integer form works in double and rounds.
QPointF RotatePointInImageF(QPointF p, double angle, int w, int h);
QPoint RotatePointInImage(QPoint p, double angle, int w, int h);
// p turned about c by angle (clockwise on the display); the integer form truncates.
QPointF RotatePointAboutF(QPointF c, QPointF p, double angle);
QPoint RotatePointAbout(QPoint c, QPoint p, double angle);
// One 360 off when above 360, then one 360 on when below -360.
double NormalizeAngle(double angle);
float NormalizeAngleF(float angle);

// --- intersections -------------------------------------------------------------------------
// Lines p1-p2 and p3-p4; (0, 0) for parallel lines.
QPointF GetIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
QPoint GetIntersection(QPoint p1, QPoint p2, QPoint p3, QPoint p4);
// Where the line p1-p2 meets the perpendicular bisector of p3-p4; (0, 0) when they are
// parallel or p3 and p4 coincide.
QPointF GetBisectorIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
// Circles given by their bounding rectangles (radius = width / 2). 1 with the crossings in q1
// and q2 (equal when they touch); 0, outputs untouched, when they do not meet or one holds the
// other.
int GetCirclesIntersection(const QRectF &c1, const QRectF &c2, QPointF *q1, QPointF *q2);
// The infinite line p1-p2 and a circle: the number of crossings (0, 1, 2) in q1, q2; 0 for
// coincident p1 and p2. Untouched outputs are left as they were.
int GetLineCircleIntersection(const QRectF &c, QPointF p1, QPointF p2, QPointF *q1, QPointF *q2);

// --- angles ----------------------------------------------------------------------------------
// Direction of p1 -> p2 in [0, 360); 90 points down on the display.
double GetLineAngleF(QPointF p1, QPointF p2);
// Direction of a -> b in degrees as arrowheads and ticks take it, in (-360, 0): a zero run
// counts as 1e-6 and a zero rise as -1e-6, so that a point or an axis-parallel line still has
// one.
double ArrowDirection(QPointF a, QPointF b);
// The point length back from `from` against the direction degrees (pi taken as 3.141592),
// each coordinate rounded half up: the far end of an arrowhead stroke or of half a tick.
QPoint PointBackAlong(QPointF from, double degrees, double length);
// The unsigned angle at v between the rays to p1 and p2, in [0, 180]; the ray directions
// (modulo 360, in (-360, 0]) come back in ray1 <= ray2 when given.
double GetAngleBetweenF(QPointF v, QPointF p1, QPointF p2, double *ray1 = nullptr, double *ray2 = nullptr);

// The Cobb angle between the lines a1-a2 and b1-b2: each line's normal direction in [0, 180)
// (a vertical line gives 0, a horizontal one 90), and the difference of the two normals in
// [0, 180]: lines inclined at 80 and 100 degrees give 160, parallel lines 0. The normal
// directions come back in dir1 <= dir2 when given.
double CalcCobbAngle(QPointF a1, QPointF a2, QPointF b1, QPointF b2, double *dir1 = nullptr, double *dir2 = nullptr);
// The smaller of the two angles two lines make, for an angle in [0, 180]: 160 gives 20.
double AcuteAngle(double degrees);
// The angle in [0, 180] at the exact crossing of the lines a1-a2 and b1-b2, between the rays from
// the crossing to a2 and to b2: which of the two angles the lines make follows from the order
// in which their ends were given. A crossing that lies on a2 (b2) takes the ray towards a1 (b1),
// the line itself. Parallel lines, and a line of no length, give 0.
double CrossingRayAngle(QPointF a1, QPointF a2, QPointF b1, QPointF b2);
// Where a measured angle is taken: p with x times spacingX and y times spacingY when both are
// above 0 and they differ (so that an angle on the patient reads the same on any pixel shape),
// else p itself.
QPointF ToMeasureSpaceF(QPointF p, float spacingX, float spacingY);
// The end of the perpendicular of length 50 from the midpoint of the screen segment
// (x1, y1)-(x2, y2) (integer halves): along the normal (y1 - y2, x2 - x1) / length when side is
// set, against it otherwise, truncated; the midpoint itself for a segment of length 0.
QPoint PerpendicularEnd(int x1, int y1, int x2, int y2, bool side);

// --- distances -------------------------------------------------------------------------------
// With a spacing (both values non-zero, mm per pixel: x along a row, y down a column) the
// length in millimetres; without, the pixel length rounded to a whole number.
double GetDistanceF(QPointF p1, QPointF p2, float spacingX, float spacingY);
double GetPixelDistanceF(QPointF p1, QPointF p2);
// "%.2f mm", "%.2f cm" or "%.2f in" by unit 0, 1, 2; empty for another unit.
QString FormatLength(double millimetres, int unit);
// FormatLength of the distance with a spacing, else "%d pt".
QString FormatDistanceF(QPointF p1, QPointF p2, float spacingX, float spacingY, int unit);
// Half the distance across the middle of the rectangle (x, y, w, h).
double GetHalfWidthF(float x, float y, float w, float h, float spacingX, float spacingY);
double GetPixelHalfWidthF(float x, float y, float w, float h);

// --- points ------------------------------------------------------------------------------------
// Keeps p 30 pixels inside r; false, p untouched, when r has no area.
bool KeepPointWithinRect(QPoint *p, const platform::Rect &r);
QPointF GetPointOnCircleF(float angle, float cx, float cy, float radius);
QPoint GetPointOnCircle(float angle, int cx, int cy, int radius);
QPointF GetMidPointF(QPointF p1, QPointF p2);
QPoint GetMidPoint(QPoint p1, QPoint p2);
// p1 * pct / 100 + p2 * (100 - pct) / 100: 100 gives p1, 0 gives p2.
QPointF GetPointAtRatioF(QPointF p1, QPointF p2, float percent);
QPoint GetPointAtRatio(QPoint p1, QPoint p2, float percent);
// The segment of half length h through p1 across p1-p2, ends truncated to whole numbers;
// out[0] is the end with the smaller x (the larger y for a horizontal p1-p2).
void GetPerpendicularSegment(float x1, float y1, float x2, float y2, double h, QPointF out[2]);
void GetPerpendicularSegmentInt(int x1, int y1, int x2, int y2, double h, QPoint out[2]);
// Foot of the perpendicular from p on the line a-b.
QPointF GetPerpendicularFootF(QPointF p, QPointF a, QPointF b);
QPoint GetPerpendicularFoot(QPoint p, QPoint a, QPoint b);
// The midpoint moved dist along the normal of p1 -> p2 (turned clockwise on the display) when
// side is set, against it otherwise; the midpoint itself for coincident points.
QPointF GetPointOnMidPerpendicularF(QPointF p1, QPointF p2, int dist, bool side);
QPoint GetPointOnMidPerpendicular(QPoint p1, QPoint p2, int dist, bool side);

// The circle through three points; false (centre (0, 0), radius 0) for collinear points.
bool GetCircumcircleF(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius);
// Its bounding square; false, output untouched, without a circle or when the radius,
// truncated, is above 20000.
bool GetCircumcircleBoundsF(QPointF p1, QPointF p2, QPointF p3, QRectF *bounds);
bool GetCircumcircleRectF(QPointF p1, QPointF p2, QPointF p3, platform::Rect *rect);
// The integer form normalises the rectangle.
bool GetCircumcircleRect(QPoint p1, QPoint p2, QPoint p3, platform::Rect *rect);

// --- point tests and lines -----------------------------------------------------------------
// Either coordinate differs by more than the tolerance.
bool IsPointMovedF(QPointF a, QPointF b, int tolerance);
bool IsSamePointF(QPointF a, QPointF b);
// Not within 2 of each other on both axes.
bool IsDistinctPointF(QPointF a, QPointF b);
// The line p1-p2 where it meets the left (Y), right (YAlt) edge of bounds, y kept within the
// rectangle; X: where it leaves the rectangle past p1.
QPointF ClampPointOnLineYF(QPointF p1, QPointF p2, const platform::Rect &bounds);
QPointF ClampPointOnLineYAltF(QPointF p1, QPointF p2, const platform::Rect &bounds);
QPointF ClampPointOnLineXF(QPointF p1, QPointF p2, const platform::Rect &bounds);
// Points on the line p1-p2 at the distance d: beyond the end with the smaller x (plain),
// the larger x (Alt), or beyond p1 away from p2 (2); flag chooses the way on a vertical line.
QPointF GetPointAtDistanceF(QPointF p1, QPointF p2, int d, bool flag);
QPointF GetPointAtDistanceAltF(QPointF p1, QPointF p2, int d, bool flag);
QPointF GetPointAtDistance2F(QPointF p1, QPointF p2, int d, bool flag);
// The point of the line a-b at p's y (X) or x (Y); p itself (X) or b (Y) where the line is
// parallel to the axis asked.
QPoint GetXOnLine(QPoint p, QPoint a, QPoint b);
QPoint GetYOnLine(QPoint p, QPoint a, QPoint b);
// atX: the point of p1-p2 at p.x, else at p.y; (0, 0) when the line is parallel to that axis
// the other way, as the callers expect.
QPointF GetLinePointF(QPointF p, QPointF p1, QPointF p2, bool atX);
// p1 nearer to the crossing of e-f and g-h than p2, and both strictly on one side of each line.
bool IsPointInWedge(QPoint p1, QPoint p2, QPoint e, QPoint f, QPoint g, QPoint h);
// p within 1 of the line a-b and strictly between a and b.
bool IsPointOnSegmentF(QPointF p, QPointF a, QPointF b);
// Touching and collinear segments count as crossing.
bool SegmentsIntersect(QPoint a, QPoint b, QPoint c, QPoint d);
// The midpoint of the longer of the two joins of the segments a-b and c-d.
QPoint GetLongerJoinMidpoint(QPoint a, QPoint b, QPoint c, QPoint d);
// Bounds of n points as (x, y, w, h); empty for none.
QRectF GetBoundsF(const QPointF *points, int n);

// --- label places --------------------------------------------------------------------------
// What a paint's labels keep off, all in one space (display pixels, as the boxes are text): the
// figure's handles, its strokes and the labels placed before, and the box they stay inside
// (empty: no bound). A paint builds it once and adds each label it places to `placed`.
// Every member has a default, so that a scene names only what it holds.
struct LabelScene {
    std::vector<QPointF> handles {};
    std::vector<QLineF> strokes {};
    std::vector<QRectF> placed {};
    QRectF within {};
    // What else a box (grown by the margin) may not stand on, where set: what others wrote on
    // the cell.
    std::function<bool(const QRectF &)> blocked {};
};
// How a label looks for room: in the directions within `spread` degrees of `prefer` first (what
// it measures lies that way; no preference without a length), out to `reach`, its box grown by
// `margin` on every side.
struct RoomSearch {
    QPointF prefer {};
    double spread = 180;
    double reach = 400;
    double margin = 4;
};
// Where a box of `size` stands beside what it labels, without covering it: its centre on the
// ray from `from` along `direction`, `start` out and then further in steps of 2 until the box,
// grown by `search.margin`, holds none of the scene's handles and crosses none of its strokes
// (nor the first of its placed boxes). At most `search.reach` out; past it the first place. A
// direction without length points right; the scene's bound and the search's preference play
// no part.
QPointF LabelPlaceBeside(QPointF from, QPointF direction, QSizeF size, const LabelScene &scene, double start,
                         const RoomSearch &search = {.reach = 800});
// The box a value label takes for text of `measured` size: the text on a bar as tall as the
// text with round ends, in its halo.
QSizeF LabelBoxSize(QSizeF measured);
// That box about the letters of a text drawn where `letters` lies.
QRectF LabelBoxAbout(const QRectF &letters);
// Where a box of `size` stands nearest to `from` without covering what it labels: its centre at
// `from`, else on rings about it 2 pixels apart, each tried in 16 directions, the nearest to
// `prefer` first, until the box fits (LabelFits). The rings are tried first in the directions
// within the spread, then in all. At most the reach out; past it `from`.
QPointF LabelPlaceAround(QPointF from, QSizeF size, const LabelScene &scene, const RoomSearch &search = {});
// The point of the segment `line` nearest to p (an end where p lies beyond it).
QPointF NearestOnSegment(const QLineF &line, QPointF p);
// Whether the segment `line` meets the box: an end inside it or a crossing of its edges.
bool BoxCrosses(const QRectF &box, const QLineF &line);
// Whether a box of `size` about `centre` stands where LabelPlaceAround looks for: grown by
// `margin`, it holds none of the handles, crosses none of the strokes and meets none of the
// placed labels, and it lies inside the scene's bound (when that is not empty).
bool LabelFits(QPointF centre, QSizeF size, const LabelScene &scene, double margin = 4);
// LabelPlaceAround's place when it is one where the box fits (LabelFits); none when the search
// found no room, where LabelPlaceAround gives back `from` whether or not it fits.
std::optional<QPointF> LabelRoomAround(QPointF from, QSizeF size, const LabelScene &scene,
                                       const RoomSearch &search = {});
// Where a label or panel box of `size` may stand (screen): the part of an image of
// imageWidth x imageHeight pixels that the display shows, when the box fits there; else the
// display; an empty rectangle (no bound) when the box is larger than the display too.
QRectF LabelBounds(int imageWidth, int imageHeight, const platform::Rect &display, const platform::Rect &image,
                   QSizeF size);
// Where a panel box of `size` stands on its own, starting at `from` (kept inside the bounds):
// where LabelPlaceAround finds room for it (the search's preference and spread; it reaches
// across the display), on the part of an image of imageWidth x imageHeight pixels that the
// display shows, else on the display; when neither has room, the first place tried. The
// scene's own bound plays no part. Screen centre.
QPointF PanelPlaceAround(QPointF from, QSizeF size, const LabelScene &scene, int imageWidth, int imageHeight,
                         const platform::Rect &display, const platform::Rect &image, const RoomSearch &search);
// The arrowheads and ticks of a measured line a-b (display pixels): `arrow` pixels at zoom 1,
// growing with the zoom (the smaller of the two display ratios), but past `arrow` to no more
// than a sixth of the line's length, lest the arrows of a line a few image pixels long, seen
// close up, reach past its ends and over each other.
double MeasureArrowSize(int arrow, const platform::Rect &display, const platform::Rect &image, QPointF a, QPointF b);
// Of the numbers of a drawn scale, boxes[i] where number i would stand, how many steps apart
// the shown ones stand so that no two meet within `gap`: 1, 2, 4, ..., counted both ways from
// `centre`; 0 when no other fits beside the centre, as a scale that small shows no numbers.
int ScaleNumberStep(const std::vector<QRectF> &boxes, int centre, double gap = 2);

// --- hit tests -----------------------------------------------------------------------------
// left <= x < right and top <= y < bottom.
bool PtInRect(const platform::Rect &r, int x, int y);
// Inside the ellipse that fills the pixels left..right, top..bottom (inclusive); false for a
// rectangle without area.
bool PtInEllipse(const platform::Rect &r, int x, int y);

} // namespace annogeometry
