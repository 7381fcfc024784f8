#pragma once

// Qt
#include <QPointF>
#include <QRectF>

class CAnnoContainer;

// Where an applied annotation template goes. Templates hold absolute image points, drawn for
// large radiographs; on a smaller or zoomed image they would land where the user cannot see or
// reach them.

// A figure whose points span `box`, to be seen in `area` (one space for both). Inside the area
// already (edges included): it stays (scale 1, from = to). Otherwise its centre goes onto the
// area's centre and it shrinks, never grows, keeping its proportions, until it spans at most
// `fill` of the area's width and height. A point p goes to to + (p - from) * scale.
struct FigurePlacement {
    double scale = 1.0;
    QPointF from;
    QPointF to;
    QPointF map(QPointF p) const { return to + (p - from) * scale; }
    bool moves() const { return scale != 1.0 || from != to; }
};
FigurePlacement PlaceFigureWithin(const QRectF &box, const QRectF &area, double fill);

// Every point of the container's annotations and shutters, as one figure, placed within `area`
// (image space) as PlaceFigureWithin says, rounded to whole pixels; true when they moved.
bool PlaceTemplateWithin(CAnnoContainer &plan, const QRectF &area, double fill);
