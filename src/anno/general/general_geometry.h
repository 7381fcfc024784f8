#pragma once

// std
#include <vector>
// Qt
#include <QPoint>
#include <QPointF>
#include <QString>
// Local
#include "platform/rect.h"

// The measurement math of the general geometric tools (circle, extended line, levels, height
// difference, orthogonal and middle angles), as pure functions: every input a parameter.
//
// Spaces. "Display" points are the image cell's client pixels, y downward; "image" points
// the bottom-up image frame (anno_geometry.h). Printed values are taken in "measure space":
// display offsets scaled per axis back to image pixels and, where the column and row spacings
// differ, to millimetres, so that a right angle on the patient reads 90 degrees on any pixel
// shape. The scale is diagonal and positive, so "larger x", "below" and the side a point lies
// on mean the same in display and measure space.
namespace generalgeo {

// --- texts ---
// "%.2f" with its last character (the second decimal) replaced by the degree sign: 26.57
// reads "26.5°", cut rather than rounded, as the level tools have always shown it.
QString LevelAngleText(double degrees);

// --- measure space ---
// The per-axis factors that turn display offsets into measure-space offsets: image pixels
// per display pixel on each axis, times the spacing on that axis when both spacings are above
// 0 and differ. (1, 1) for a display or image rectangle without area.
QPointF MeasureFactors(const platform::Rect &display, const platform::Rect &image, float spacingX, float spacingY);
// The unsigned angle at v between the rays to p1 and p2 (display points), taken in measure
// space; 0 to 180 degrees, 0 when a ray has no length.
double MeasuredAngle(QPointF v, QPointF p1, QPointF p2, QPointF factors);

// --- circle scale ---
// The step between the diameters of a circle's scale rings, display pixels: twice the ring
// spacing (millimetres of radius), in image pixels of the x spacing when the image has a pixel
// spacing (both spacings non-zero) and taken as image pixels otherwise, times the larger zoom.
double RingStep(double ringSpacing, float spacingX, float spacingY, float zoomX, float zoomY);
// The diameters of the rings: (n + 1) x step for n = 0, 1, ... until three of them are wider
// than circleWidth. None for a step below 2 display pixels (or not finite); at most 1000; a
// ring wider than 40000 pixels ends the list, as no line that long is drawn either.
std::vector<double> RingDiameters(double step, double circleWidth);

// --- levels ---
// The angle of the line i0 -> pi (image points) against the horizontal (vertical false) or
// the vertical (true), measured at i0 towards the corner below or beside pi, in measure space
// (spacings applied as in MeasureFactors, image pixels otherwise). 90 when sameViewAxis: the
// two points share the display x (horizontal) or y (vertical).
double LevelAngle(QPoint i0, QPoint pi, bool vertical, bool sameViewAxis, float spacingX, float spacingY);

// --- height difference ---
// The figure between two display points: the stub ends E and F and the label anchor G (the
// middle, integer halves truncated). Flag 0: stubs run sideways to the middle x and E-F is
// vertical; flag 1: stubs run up or down to the middle y and E-F is horizontal.
struct DiscrepancyFigure {
    QPoint E, F, G;
};
DiscrepancyFigure DiscrepancyFigureOf(QPoint p0, QPoint p1, int rotationFlag);

// --- orthogonal angles ---
// The half length of the reference line: a third of the view's width (variant 1, horizontal
// reference) or height (variant 0, vertical reference).
double ReferenceHalfLength(const platform::Rect &view, int variant);
// The half length of the drawn perpendicular: 0.75 x the reference's, at least 50.
double PerpendicularHalfLength(double referenceHalfLength);
// The angle between the perpendicular through a to the line a-b and the reference through a
// (display points), in measure space: the perpendicular's end with the larger x (the smaller
// y for a horizontal a-b; for variant 0 the end with the larger y) against the reference's
// right (variant 1) or lower (variant 0) end. 0 to 180 degrees; 0 when a and b coincide.
double OrthogonalAngle(QPointF a, QPointF b, int variant, QPointF factors);

// --- crossing lines ---
// Whether the lines a1-a2 and b1-b2 never meet (parallel or one of them without length).
bool AreParallel(QPointF a1, QPointF a2, QPointF b1, QPointF b2);

// --- free cross angle sectors ---
// The sector about the crossing of lines a (a1-a2) and b (b1-b2) that holds m, and the ends of
// the two lines that bound it; all points in one frame (image points as stored). The four
// sectors carry the bits 1, 2, 4, 8. None for parallel lines or two vertical ones.
struct Sector {
    int bit = 0;
    QPoint vertex, endOnA, endOnB;
};
bool ChooseSector(QPoint m, QPoint a1, QPoint a2, QPoint b1, QPoint b2, Sector *sector);

// --- clock face ---
// The hour ticks of a dial w display pixels wide about centre, whose 6 o'clock lies in the
// direction sixDegrees (clockwise on the display) from the centre: for hour h (index h - 1)
// the inner and outer tick ends and the hour's direction. The ticks run from w x (0.5 - f)
// to w x (0.5 + 2f), f = 0.025 (0.05 below 120 pixels), whole pixels, at least 1 and 2.
// Hours go on clockwise by 30 degrees, counter-clockwise on a mirrored dial.
struct ClockTicks {
    QPointF inner[12], outer[12];
    float angle[12] = {};
};
ClockTicks BuildClockTicks(int w, QPointF centre, double sixDegrees, bool mirrored);

// --- measure space of image points ---
// p scaled by the spacings when both are above 0 (millimetres), else p itself (pixels).
QPointF ToMillimetres(QPointF p, float spacingX, float spacingY);
// The circle through three image points in that space; false (outputs untouched) when there
// is none: collinear points, or a radius above 20000 pixels when there is no spacing.
bool CircleInMeasureSpace(QPoint a, QPoint b, QPoint c, float spacingX, float spacingY, QPointF *centre,
                          double *radius);
// The angle at a between the rays to b and to c, degrees 0 to 180; 0 when a ray has no length.
double AngleAt(QPointF a, QPointF b, QPointF c);

// --- percent coverage ---
// The covered length of a head (its circle's box R, y up as image points are) to its rim point,
// along x (rotate states 0 to 3) or y (4 to 7), measured from the edge the state makes inner:
// the first head to its right edge and the second to its left with states 0 and 2, and so on.
// 0 for a rotate state outside 0 to 7.
double CoveredLength(const QRectF &R, QPointF rim, int rotateState, bool secondHead);

// --- cardiothoracic ratio ---
// The distance of p from the line a-b, all scaled by the spacings as ToMillimetres; the
// distance of p from a when a and b coincide.
double DistanceFromLine(QPointF p, QPointF a, QPointF b);
// Where p projects on the segment a-b as a fraction of it (0 at a, 1 at b); -1 when a and b
// coincide.
double ProjectionOnSegment(QPointF p, QPointF a, QPointF b);

} // namespace generalgeo
