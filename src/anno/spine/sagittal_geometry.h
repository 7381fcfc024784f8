#pragma once

// std
#include <array>
#include <optional>
#include <vector>
// Qt
#include <QPointF>
#include <QRectF>

// The geometry of the sagittal spine alignment analysis, free of any annotation object: the
// femoral heads and the hip axis, the three spine curves between the S1, L1, T1 and C2
// endplates, the vertebra boxes cut from them and the centre of C2. Everything is in image
// coordinates (the bottom-up image frame) and floats, so that zoom and pan change nothing; the
// drawing maps it to the screen. The caller passes the points it has: the 15 points of the
// analysis, or fewer with the pointer standing in for the next one while it is placed.
namespace sagittal {

// Vertebrae C3..C7, T1..T12, L1..L5: one box each, by vertebra.
inline constexpr int kCervical = 5, kThoracic = 12, kLumbar = 5;
inline constexpr int kBoxCount = kCervical + kThoracic + kLumbar;
inline constexpr int kFirstThoracicBox = kCervical, kFirstLumbarBox = kCervical + kThoracic;
// Corners 0 and 1 the upper endplate, 2 and 3 the lower one; 0 and 3 on the patient's left of
// the spine on an upright, unmirrored display.
using Box = std::array<QPointF, 4>;
using Boxes = std::array<std::optional<Box>, kBoxCount>;

// The circle through three points as its bounding square; none without a circle of a radius up
// to 20000.
std::optional<QRectF> CircleRect(QPointF a, QPointF b, QPointF c);
std::optional<QRectF> GetFirstHeadRect(const std::vector<QPointF> &points);
std::optional<QRectF> GetSecondHeadRect(const std::vector<QPointF> &points);
// The midpoint of the two head centres; none while a head has no circle.
std::optional<QPointF> GetHipAxis(const std::vector<QPointF> &points);

// The mirrored rotate states (1, 2, 5, 6), in which each endplate pair is taken in the other
// order so that the curves bend to the same side of the patient.
bool IsMirrored(int rotateState);
void SwapIfMirrored(QPointF &a, QPointF &b, int rotateState);

// One spine section between a lower and an upper endplate (image points; each endplate's pair
// as given): the curve from the lower endplate's middle to the upper one's through two control
// points on the endplates' mid-normals, at factor x unit toward each other (unit = the
// middles' distance / vertebra count). Samples of the natural cubic spline; empty when two
// control points coincide.
struct Section {
    int vertebrae = 0;
    float upperFactor = 0, lowerFactor = 0;
};
inline constexpr Section kLumbarSection {kLumbar, 0.5f, 0.5f};
inline constexpr Section kThoracicSection {kThoracic, 1.0f, 2.0f};
inline constexpr Section kCervicalSection {kCervical, 1.0f, 1.0f};
std::vector<QPointF> BuildSectionCurve(QPointF lowA, QPointF lowB, QPointF upA, QPointF upB, const Section &section);

// The three curves of the placed endplates: points 6-7 (S1), 8-9 (L1), 10-11 (T1), 12-13 (C2);
// a section exists once both of its endplates are placed. complete: the endplate pairs are
// reordered in the mirrored states.
struct Curves {
    std::vector<QPointF> lumbar, thoracic, cervical;
};
Curves BuildCurves(const std::vector<QPointF> &points, int rotateState, bool complete);

// The boxes of one curve (lower end first, as built), cut as `count` equal stretches from its
// upper end with gaps of `gap` between them; half-widths run linearly from upperWidth / 2 at
// the top to lowerWidth / 2 at the bottom. A stretch the curve does not reach gives no box.
std::vector<std::optional<Box>> BuildCurveBoxes(const std::vector<QPointF> &curve, int count, double upperWidth,
                                                double lowerWidth, double gap);
// The 22 boxes of the curves: gaps 2, 5 and 10 image pixels (times gapScale where the space is
// not the image's) for the cervical, thoracic and lumbar ones, widths from the endplates around
// each section.
Boxes BuildVertebraBoxes(const Curves &curves, const std::vector<QPointF> &points, double gapScale = 1);

// The corners of box k, corners 0 <-> 1 and 2 <-> 3 exchanged in the mirrored states so that
// each keeps its side of the patient; none for a box that does not exist.
std::optional<Box> GetVertebraCorners(const Boxes &boxes, int k, int rotateState);
// The centre of the smallest axis-parallel rectangle holding the box's corners.
std::optional<QPointF> GetVertebraCenter(const Boxes &boxes, int k, int rotateState);
// The label of box k: "C3" ... "C7", "T1" ... "T12", "L1" ... "L5".
const char *VertebraLabel(int k);

// The centre of C2: on the mid-normal of the C2 endplate a..b, half the width of C7 (box 4)
// away (on the side away from the endplate's pair order in the mirrored states); none
// without the C7 box or with a zero-length endplate.
std::optional<QPointF> GetC2Centre(QPointF a, QPointF b, const Boxes &boxes, int rotateState);

// --- orientation (rotate state 0..7; any other value as 0) -----------------------------------
// The points are in the space the caller gives (screen for the figures); len is
// max(trunc |P2.x - P1.x|, trunc |P2.y - P1.y|).
// Where a line from (x, y) toward the image's top meets the rectangle's edge.
QPointF GetCranialEdgePoint(double left, double top, double right, double bottom, QPointF p, int rotateState);
// The end of a reference of length len along the patient's horizontal from the vertex P2 (flag
// 1 in the turned states 4 to 7 puts it on the other side; state 7 with flag 1 gives
// (P2.x, P2.y + len), from the vertex like states 4 to 6); none outside 0..7.
std::optional<QPointF> GetSlopeReferencePoint(QPointF p1, QPointF p2, bool flag, int rotateState);
// The end of a horizontal reference of length len from P1.
QPointF GetHorizontalReferencePoint(QPointF p1, QPointF p2, int rotateState);
// The foot of the plumb line from P1 at the level of P2.
QPointF GetPlumbFootPoint(QPointF p1, QPointF p2, int rotateState);
// The point max(trunc |C.x - D.x|, trunc |C.y - D.y|) from the middle of A-B on its
// perpendicular, on the side the rotate state's test picks.
QPointF GetMidNormalPoint(QPointF a, QPointF b, QPointF c, QPointF d, int rotateState);

// Directions u and w less than 0.05 degrees apart (a Cobb-type angle the panel reads as 0.0)
// count as parallel: the lines meet too far away to measure or mark the angle there.
bool AreParallel(QPointF u, QPointF w);

// --- the 24 parameters ---------------------------------------------------------------------------
// Value indices as the result rows name them; 10 (T1 slope - cervical lordosis) and 17
// (pelvic incidence - lumbar lordosis) have no row.
inline constexpr int kValueCount = 24;
using Values = std::array<std::optional<double>, kValueCount>;
// What the values are taken from: the points (P7, P9, P11 or P13 not yet placed: the pointer)
// and the user's boxes, all in the image frame, with the pixel spacing (none: 0) and the rotate
// state. The geometry is rebuilt where the spacings say (the image frame scaled to
// millimetres, in units of the finer spacing, so that it is sampled as finely as the pixels).
struct MeasureInput {
    std::vector<QPointF> points;
    std::optional<Boxes> edited;
    float spacingX = 0, spacingY = 0;
    int rotateState = 0;
    bool complete = false;
};
// Every value computed and finite, none for one not reached or undefined; nothing below 7
// points. A block runs only when its vertebrae's boxes exist. Angles 0..180 degrees, lengths
// in millimetres with a spacing, else in pixels rounded once.
Values ComputeMeasurements(const MeasureInput &input);
// All values unset.
void ClearMeasurements(Values &values);

} // namespace sagittal
