#pragma once

// std
#include <vector>
// Qt
#include <QPointF>
#include <QString>

// The measuring geometry of the hip, limb and foot tools as pure functions: every input is a
// parameter, nothing draws. The classes call them with points in the space their value is
// taken in: image points scaled by the pixel spacings (annogeometry::ToMeasureSpaceF) when the
// row and column spacings differ, so that a right angle on the patient reads 90 degrees on any
// pixel shape, and plain image or display points otherwise. None of them cares whether y grows
// up or down; "clockwise" is never asked.
//
// Degenerate input (coincident points, parallel lines) gives the stated answer, never a NaN.
namespace limbgeo {

// Where the lines a0-a1 and b0-b1 cross; false, crossing untouched, when they are parallel or
// either has no length.
bool LineCrossing(QPointF a0, QPointF a1, QPointF b0, QPointF b1, QPointF *crossing);
// Whether the lines a0-a1 and b0-b1 have a crossing (neither parallel nor of zero length).
bool HasCrossing(QPointF a0, QPointF a1, QPointF b0, QPointF b1);
// The unsigned angle between two directions, 0 to 180; 0 when either has no length.
double AngleBetweenDirections(QPointF u, QPointF v);
// The unsigned angle at v between the rays towards p and q, 0 to 180; 0 when either ray has
// no length.
double VertexAngle(QPointF v, QPointF p, QPointF q);
// The angle, 0 to 180, at the crossing of the lines aFrom-aTo and bFrom-bTo between the rays
// from the crossing towards aTo and towards bTo. Parallel lines have no crossing: then the angle
// between the directions aFrom -> aTo and bFrom -> bTo (0 or 180). 0 when a line has no length.
double AngleTowards(QPointF aFrom, QPointF aTo, QPointF bFrom, QPointF bTo);
// |angle - 90| when fromPerpendicular, else the angle.
double ShownAngle(double angle, bool fromPerpendicular);

// The foot of the perpendicular from p on the line a-b, any direction; a for coincident a, b.
QPointF FootOnLine(QPointF p, QPointF a, QPointF b);
// The point of the line through vertex at right angles to a-b that lies level with cursor: the
// foot of the perpendicular from vertex on the line through cursor parallel to a-b. A horizontal
// a-b gives (vertex.x, cursor.y), a vertical one (cursor.x, vertex.y); vertex for coincident a, b.
QPointF PerpendicularEnd(QPointF vertex, QPointF cursor, QPointF a, QPointF b);
// Where the line a-b meets the perpendicular bisector of p-q; false, crossing untouched, when
// they are parallel or either has no length.
bool BisectorCrossing(QPointF a, QPointF b, QPointF p, QPointF q, QPointF *crossing);

// The head-shaft angle: the axis a0-a1 (a1 the end beyond the axis's first segment) against
// the perpendicular bisector of the reference segment p-q, between the ray towards a1 and the
// ray along the bisector away from the segment's middle, 0 to 180. With the bisector parallel
// to the axis, the bisector is taken against a0 -> a1 (180); 0 for an axis or a segment without
// length.
double HeadShaftAngle(QPointF a0, QPointF a1, QPointF p, QPointF q);
// The angle at vertex between the axis a0-a1's perpendicular on the side of sideOf and the ray
// towards free, 0 to 180: the metaphyseal-diaphyseal angle where the drawn first line cannot
// stand for that perpendicular. sideOf on the axis: the ray towards sideOf itself.
double PerpendicularVertexAngle(QPointF a0, QPointF a1, QPointF vertex, QPointF sideOf, QPointF free);

// --- the hip tools ---
// How far p lies from the line a-b; from a itself for coincident a, b.
double DistanceToLine(QPointF p, QPointF a, QPointF b);
// The mirror image of p across the perpendicular bisector of a-b (the axis of symmetry of a
// reference line); p itself for coincident a, b. Across the bisector of (0, 0)-(100, 100),
// (0, 50) goes to (50, 100).
QPointF MirrorAcrossBisector(QPointF a, QPointF b, QPointF p);
// The circle through three points; false, outputs untouched, for points on one line or a radius
// above 20000 (points nearly on one line), the limit every circle of the tools keeps.
bool CircleThrough(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius = nullptr);
// The center-edge angle: at centre, between the perpendicular from the reference line a-b
// continued away from the line and the ray to edge, 0 to 180. A centre on the line takes the
// line's normal on the edge's side; 0 when the edge is the centre or a-b has no length.
double CenterEdgeAngle(QPointF a, QPointF b, QPointF centre, QPointF edge);
// The point p rounded to whole pixels, halves upwards.
QPoint Rounded(QPointF p);

// --- the pelvis analysis ---
// The projection of c onto the line through d that runs parallel to the baseline a-b
// (parallel false: c and the result then lie on a perpendicular of the baseline), or at right
// angles to it (parallel true: c and the result lie on a parallel of the baseline). Any
// direction of the baseline, vertical included; c for coincident a, b.
QPointF ProjectOntoReference(QPointF a, QPointF b, QPointF c, QPointF d, bool parallel);
// Where the line through p at right angles to a-b meets the line c-d; false, out untouched,
// when they are parallel (c-d itself at right angles to a-b) or a line has no length.
bool IntersectPerpendicularWithLine(QPointF p, QPointF a, QPointF b, QPointF c, QPointF d, QPointF *out);

// --- the foot and lower-limb analyses ---
// The two lines a0-a1 and b0-b1, each with its ends ordered by the image's rotate state: states
// 2, 3 the smaller y first; 4, 5 the larger x first; 6, 7 the smaller x first; the others the
// larger y first; on a tie the line's second point first.
void OrderLinePair(const QPointF in[4], QPointF out[4], int rotateState);

// The eight values of the podiatry analysis, in row order HVIA, HVA, MPVA, IMA, DMAA, PMAA, MAA,
// MBA, and whether each could be computed from the points given (the first n of the 30
// landmarks, image frame). The axes are the lines through their segments' middles, their ends
// clipped to the image (imageWidth x imageHeight); the values are taken on the points scaled by
// the spacings when they differ.
struct PodiatryValues {
    double value[8] = {};
    bool computed[8] = {};
};
PodiatryValues PodiatryAngles(const std::vector<QPointF> &points, int imageWidth, int imageHeight, float spacingX,
                              float spacingY, int rotateState);

// The values of the limb deformity analysis from its first n landmarks (image frame): angles in
// degrees, lengths in millimetres with a spacing, else in whole image pixels. Values that need
// the head (its three points on no circle) or points not given are not computed.
struct LimbDeformityValues {
    enum Angle { MLPFA, MLDFA, MMPTA, MLDTA };
    enum Row { JLCA, FemurLength, TibiaLength, TotalLength, MAD, HKA, GAD };
    double angle[4] = {};
    bool angleComputed[4] = {};
    double row[7] = {};
    bool rowComputed[7] = {};
};
LimbDeformityValues LimbDeformity(const std::vector<QPointF> &points, float spacingX, float spacingY);

// The correction angle of the high tibial osteotomy from its first seven landmarks (image
// frame): at F, 62.5 % of the way from P4 to P3, between the target axis (from the ankle centre
// through F, carried on) and the ray to the centre of the circle through P0, P1, P2; taken on the
// points scaled by the spacings when they differ. False without a circle or a target axis.
bool HtoCorrection(const std::vector<QPointF> &points, float spacingX, float spacingY, double *degrees);

// The label text of an angle: "%4.1f" and the degree sign.
QString AngleText(double degrees);

} // namespace limbgeo
