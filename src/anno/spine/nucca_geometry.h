#pragma once

// Qt
#include <QPointF>
#include <QRectF>
// Local
#include "platform/rect.h"

// The geometry of the upper-cervical instruments (circumscale, cephalometer, relatoscope):
// their faces are given in millimetres and drawn at true size, so each length becomes screen
// pixels through the image's pixel spacing and the display's zoom. Angles are degrees clockwise
// from +x with y downward, as the drawing surface takes them. The flip state (0..3) says where
// the circumscale opens: 0 the top, 1 the bottom, 2 the right, 3 the left.
namespace nucca {

// mm through the column (x) spacing, as image pixels without a spacing in both axes, times the
// larger of the display's two zoom ratios.
float MillimetresToScreen(const platform::Rect &display, const platform::Rect &image, double mm, float spacingX,
                          float spacingY);
// mm through the row (y) spacing (image pixels without a spacing) times the vertical zoom.
double MillimetresToScreenY(const platform::Rect &display, const platform::Rect &image, double mm, float spacingX,
                            float spacingY);

// The chord across the rectangle: its left and right middles in flip states 0 and 1, its top
// and bottom middles in 2 and 3; (0, 0) for any other state.
QPointF GetChordStart(const QRectF &rect, int flip);
QPointF GetChordEnd(const QRectF &rect, int flip);
// The centre of the circle of the radius through p1 and p2 on the side of the chord's normal
// (-(p2.y - p1.y), p2.x - p1.x); NaN for a radius below half the chord.
QPointF GetChordCircleCentre(QPointF p1, QPointF p2, double radius);

// One arc as drawn: its chord ends (screen), its radius (screen pixels) and angles.
struct _ARC_DATA_ {
    QPointF first, second;
    double radius = 0;
    float start = 0, sweep = 0;
};

// The angles of the arc from p1 to p2 on the circle of the radius through them (a radius of 0:
// the chord's extent across the flip's axis), turned for the flip state: a half circle toward
// the opening when the circle does not exist. Returns the circle's square, empty when it does
// not exist.
QRectF GetArcFromChord(QPointF p1, QPointF p2, double radius, int flip, float *start, float *sweep);

} // namespace nucca
