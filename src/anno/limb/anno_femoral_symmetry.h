#pragma once

// Local
#include "anno/limb/anno_leg_length_discrepancy.h"

// Femoral symmetry (type 705, "Femoral Symmetry"): the two sides of the pelvis compared about
// the axis of symmetry, the perpendicular bisector of a reference line. Three rim clicks fit
// the first head's circle; each rim point is mirrored across the axis at once, which gives the
// second head. Both circles are filled (RGB(0,255,255) at 90 % transparency) with their centres
// marked and a dashed perpendicular to the reference line; then two landmarks show their
// distances and the signed difference as the leg length discrepancy does. Editing keeps the
// sides mirror images of each other.
//
// Points (image frame): P0, P1 the reference line; P2, P4, P6 the first rim, P3, P5, P7 their
// mirrors; P8, P9 the centres; P10 and P12 the landmarks with label points P11, P13 and the
// difference's label point P14. Points 8, 9, 11, 13 and 14 have no handle. Mirrors and centres
// come from the clicked points; a third rim point on a line with the first two (no circle of a
// radius up to 20000) is refused, and with it the figure. A drag that leaves a rim without a circle keeps the centres
// it had. After the sixth click the pointer goes to the mirrored side for the last landmark.
// The record is the common one (mode 0).
class CAnnoFemoralSymmetry : public CAnnoLegLengthDiscrepancy {
public:
    CAnnoFemoralSymmetry();
    ~CAnnoFemoralSymmetry() override;

    QPoint RemoveLastPoint() override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;

    // p mirrored across the perpendicular bisector of a-b; the integer form rounds.
    static QPointF MirrorPointAcrossBisectorF(QPointF a, QPointF b, QPointF p);
    static QPoint MirrorPointAcrossBisector(QPoint a, QPoint b, QPoint p);
    // The head circle through a, b, c (screen): filled, outlined, its centre marked. False,
    // nothing drawn and centre untouched, without a circle.
    bool DrawHeadCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c, QPointF *centre);
    // The copy for cloning: the leg length part and the placing state.
    void CopyFrom(const CAnnoFemoralSymmetry &other);

protected:
    explicit CAnnoFemoralSymmetry(const Identity &identity);

    bool HasHandle(int i) const override { return i != 8 && i != 9 && i != 11 && i != 13 && i != 14; }
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragHandle(int handle, QPoint p) override;
    void MovePart(int code, QPoint d) override;

    // The circle centre of three of the points (image frame, rounded); false without a circle.
    bool CentreOf(int a, int b, int c, QPoint *centre) const;
    QPoint Mirror(QPoint p) const;
    // Inside the circle through three points' screen positions.
    bool InsideCircle(QPoint screen, const platform::Rect &display, const platform::Rect &image, int a, int b,
                      int c) const;

    platform::Rect firstLandmarkLabelRect;
    platform::Rect secondLandmarkLabelRect;
    platform::Rect landmarkDifferenceLabelRect;
    QPointF mirroredTrackingPoint;
    QPointF firstHeadCentre;
    QPointF secondHeadCentre;
    int RegionTransparency = 90;

private:
    void DrawCentrePerpendiculars(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF c8, QPointF c9);
};
