#pragma once

// std
#include <array>
#include <optional>
#include <utility>
// Qt
#include <QPoint>
#include <QPointF>
#include <QRectF>

// The geometry of the spine lines and curves (vertebral line, cervical and lumbar curves,
// spondylolisthesis grade, pelvic parameters), free of any annotation object. Each function
// says which space it works in; "measure space" is the image frame scaled to millimetres
// (annogeometry::ToMeasureSpaceF), where the printed values are taken.
namespace spinegeo {

// --- vertebral line (screen) -----------------------------------------------------------------
// Each coordinate of (a + b) x 0.5 in single precision, truncated toward zero.
QPoint TruncatedMidPoint(QPoint a, QPoint b);
// The main line through the centres n1 and n2, run past each of them by a quarter of their
// vertical distance (trunc), whichever centre comes first; the end beyond the larger x first
// (the lower one on the screen for a vertical line).
std::pair<QPoint, QPoint> VertebralLineEnds(QPoint n1, QPoint n2);

// --- circular arcs (screen: y down, angles clockwise from +x) --------------------------------
// The centre of the circle of radius r through p1 and p2 from which p2 follows p1 clockwise
// (flag false) or the other one (flag true); none when no such circle exists (r below half the
// chord, coincident points, r not finite).
std::optional<QPointF> CircleCentre(QPointF p1, QPointF p2, double r, bool flag);
struct ArcData {
    QRectF rect;     // the circle's bounding square
    QPointF centre;
    double radius = 0;
    double start = 0; // degrees
    double sweep = 0; // degrees, 0 .. 180
};
// The arc of radius r clockwise from e1 to e2; none where CircleCentre has none.
std::optional<ArcData> ComputeArc(QPointF e1, QPointF e2, double r);
// Whether p lies on the drawn arc: its whole distance from the centre within 5 of the radius
// (both truncated) and its direction strictly inside the sweep.
bool HitTestArc(QPointF p, const ArcData &arc);
// The angle at the centre of a circle of radius r over a chord of length c (0 .. 180 degrees);
// none without such a circle.
std::optional<double> ArcSweep(double chord, double radius);

// --- spondylolisthesis (any one space) ----------------------------------------------------------
// Where the foot f of the perpendicular lies along a -> b: before a, within, or past b.
enum class GradeSpan { BeforeA, Within, PastB };
GradeSpan GradeSpanOf(QPointF a, QPointF b, QPointF f);
// The grade (1 .. count) of a foot at distance af from a on a base of length ab.
int GradeOf(double af, double ab, int count);

// --- pelvic parameters ---------------------------------------------------------------------------
// The three angles in degrees, each when defined: the points are the two head triples, the
// sacral plate ends S1 and S2, in measure space (image frame). The references follow the flip
// state: the tilt is taken from the hip axis against the patient's up, the incidence between
// the plate's caudal perpendicular and the hip axis, the slope against the patient's horizontal
// (turned by the rotate state once the annotation is complete).
struct PelvicAngles {
    std::optional<double> tilt, incidence, slope;
};
PelvicAngles ComputePelvicAngles(const std::array<QPointF, 8> &points, int flipState, int rotateState,
                                 bool complete);
// The reference points of the drawing (screen, y down), as the values take them.
QPointF TiltReferencePoint(QPointF h, double top, double bottom, double left, double right, int flipState);
// Q = m +- d n, n the unit normal (s1.y - s2.y, s2.x - s1.x); the side the flip state makes the
// patient's caudal one. m itself for coincident plate ends.
QPointF PlatePerpendicularPoint(QPointF s1, QPointF s2, QPointF m, double d, int flipState);
QPointF SlopeReferencePoint(QPointF s1, QPointF s2, int flipState, int rotateState, bool complete);

} // namespace spinegeo
