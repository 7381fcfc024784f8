#pragma once

// std
#include <vector>
// Qt
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
// Local
#include "anno/core/anno_geometry.h"

// Where a measurement's value stands off its own figure, free of any annotation object: the
// figure's round strokes as the straight pieces a label keeps off, and the place beside an angle
// and beside a measured line. Display pixels throughout, as the labels are text.
namespace labelroom {

// The circle or ellipse inscribed in box as `pieces` chords; none for an empty box.
std::vector<QLineF> EllipseChords(const QRectF &box, int pieces = 48);
// The radius of the arc CAnnoEx::DrawAngleArcF draws at v between the rays to p1 and p2: half
// the shorter ray, at most 30.
double AngleArcRadius(QPointF v, QPointF p1, QPointF p2);
// That arc, over the angle between the rays (at most 180 degrees), as chords.
std::vector<QLineF> AngleArcChords(QPointF v, QPointF p1, QPointF p2, int pieces = 12);

// The centre of a label box of `size` for the angle at v between the rays to e1 and e2: on the
// angle's bisector, out past its arc, as far as the box leaves the scene's strokes (the rays
// and the arc among them) and handles free. A straight angle's label stands on the side above
// it on the screen.
QPointF BesideAngle(QPointF v, QPointF e1, QPointF e2, QSizeF size, const annogeometry::LabelScene &scene);
// The centre of a label box of `size` for the line a-b: beside its middle, across the line on
// the side above it on the screen (right of an upright line), as far as the box leaves the
// scene's strokes and handles free.
QPointF BesideLine(QPointF a, QPointF b, QSizeF size, const annogeometry::LabelScene &scene);

} // namespace labelroom
