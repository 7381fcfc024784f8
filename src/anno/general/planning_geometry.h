#pragma once

// std
#include <optional>
// Qt
#include <QPoint>
#include <QPointF>

// The geometry of the stifle surgery plans (tibial plateau levelling osteotomy, tibial
// tuberosity advancement) as pure functions. Points are image pixels unless a function says
// otherwise; angles are degrees.
namespace planninggeo {

// The standard saw blade radii, millimetres: 12 to 45 by 3.
inline constexpr int kSawSizes[] = {12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45};

// The standard radius nearest to mm (a tie goes to the smaller one), held to 12 ... 45.
int SnapSawSize(double mm);

// The crossing of the lines a0-a1 and b0-b1; none for parallel (or degenerate) lines.
std::optional<QPointF> LineIntersection(QPointF a0, QPointF a1, QPointF b0, QPointF b1);

// The angle between the segments a-b and c-d, radians, from their direction vectors; 0 when
// either has no length.
double AngleBetweenSegments(QPointF a, QPointF b, QPointF c, QPointF d);

// The tibial plateau angle: the angle between the plateau line p0-p1 and the perpendicular to
// the axis a0-a1, 0 ... 90 degrees.
double TibialPlateauAngle(QPointF p0, QPointF p1, QPointF a0, QPointF a1);

// The direction of c seen from a, clockwise on screen from the +x axis, 0 ... 360 (b lies on
// a's row to its right).
double ClockwiseAngle(QPointF a, QPointF b, QPointF c);

// The point d away from a on the perpendicular to a-b, on the side the plateau's slope sign
// chooses (slopeSign = (p0.x - p1.x) * (p0.y - p1.y) of the plateau line), truncated.
QPoint PerpendicularOffsetPoint(QPoint a, QPoint b, double d, qint64 slopeSign);

// The foot of a0 on the parallel to b0-b1 through a1: the crossing of the line through a1
// parallel to b and the line through a0 perpendicular to it; none when a0-a1 already lies
// along or across b in the way that leaves no crossing.
std::optional<QPointF> ProjectOntoParallel(QPointF a0, QPointF a1, QPointF b0, QPointF b1);

// The turn of degrees taken the short way round, in (-180, 180].
double ShortTurn(double degrees);

// p turned by degrees about c, clockwise on a screen whose y runs down.
QPointF TurnedOnScreen(QPointF p, QPointF c, double degrees);

} // namespace planninggeo
