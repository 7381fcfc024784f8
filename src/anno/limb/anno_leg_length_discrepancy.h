#pragma once

// Local
#include "anno/limb/anno_acetabular_angle.h"

// The leg length discrepancy (type 703, "Leg Length Discrepancy"): a reference line, then a
// landmark on each side; each landmark shows its perpendicular distance to the line, and a
// third label under the line's middle the signed difference, second minus first ("+ 4 pt",
// "- 2.00 mm"; equal distances read "- 0"). Uncalibrated distances are whole image pixels
// ("%.0f pt", the same at every zoom), calibrated ones millimetres in the length unit, taken
// on the points scaled by the spacings (the perpendicular drawn stays the image-space one).
// After the third click the pointer is put on the mirrored side for the fourth.
//
// Points (image frame): P0, P1 the reference line, P2 the first landmark, P3 its label point,
// P4 the second landmark, P5 its label point, P6 the difference's label point; the label
// points have no handle. A dragged landmark carries its label along fully in x and by half in
// y. The record is the common one with no extras (mode 0).
class CAnnoLegLengthDiscrepancy : public CAnnoAcetabularAngle {
public:
    CAnnoLegLengthDiscrepancy();
    ~CAnnoLegLengthDiscrepancy() override;

    QPoint RemoveLastPoint() override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;

    // The perpendicular from point to the line lineA-lineB with its length's label at labelPos,
    // or (-1, -1) for two text widths outward from its middle (all screen); sets lastDistance.
    virtual platform::Rect DrawPerpendicularDistance(platform::Graphics &graphics, const platform::Rect &display,
                                                     const platform::Rect &image, QPointF lineA, QPointF lineB,
                                                     QPointF point, QPointF labelPos);
    // The length of the perpendicular from the image point p to the image line a-b: whole image
    // pixels without a spacing, else millimetres, taken on the scaled points.
    double PerpendicularLength(QPointF a, QPointF b, QPointF p) const;
    // "%.0f pt" or the length in the length unit.
    QString LengthText(double length);
    // second - first: "+ " and the length when positive, else "- " and its absolute value.
    QString DifferenceText(double first, double second);
    double GetLastDistance() const { return lastDistance; }
    // The copy for cloning: the CAnno part, the label rectangles and the last distance.
    void CopyFrom(const CAnnoLegLengthDiscrepancy &other);

protected:
    explicit CAnnoLegLengthDiscrepancy(const Identity &identity);

    bool HasOrientationFields() const override { return false; }
    bool HasHandle(int i) const override { return i != 3 && i != 5 && i != 6; }
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragHandle(int handle, QPoint p) override;
    void MovePart(int code, QPoint d) override;

    // The difference's label below the reference line's middle (automatic) or at labelPos.
    platform::Rect DrawDifference(platform::Graphics &graphics, QPointF s0, QPointF s1, double first, double second,
                                  QPointF labelPos);
    // A landmark drag: the landmark to p, its label by the full x and half the y offset.
    void DragLandmark(int landmark, int label, QPoint p);
    // The body: the reference line extended by one extension length, and the perpendiculars of
    // the given landmarks (screen).
    bool NearBody(QPoint screen, const platform::Rect &display, const platform::Rect &image,
                  std::initializer_list<int> landmarks);

    platform::Rect firstDistanceLabelRect;
    platform::Rect secondDistanceLabelRect;
    platform::Rect differenceLabelRect;
    double lastDistance = 0;
};
