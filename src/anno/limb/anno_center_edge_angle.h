#pragma once

// Local
#include "anno/limb/anno_femoral_symmetry.h"

// The center-edge angle of both hips (type 702, "Center Edge Angle"): a reference line across
// the pelvis, then for each side three rim points of the femoral head and the lateral edge of
// the acetabulum. Each side fits the head's circle, drops the perpendicular from its centre to
// the reference line and continues it away from the line to twice the centre's distance
// (dashed); the angle between that continuation and the line from the centre to the edge is
// drawn with its arc and a label the user may drag. On non-square pixels the circle, foot and
// angle that give the value are taken in millimetres; the figure stays in image space. A rim
// without a circle draws its points only.
//
// Points (image frame): P0, P1 the reference line; P2-P4 the first rim, P5 its edge, P6 its
// label point (after the sixth click); P7-P9 the second rim, P10 its edge, P11 its label point.
// A third rim point on a line with the first two refuses the figure. The record is the common one.
class CAnnoCenterEdgeAngle : public CAnnoFemoralSymmetry {
public:
    CAnnoCenterEdgeAngle();
    ~CAnnoCenterEdgeAngle() override;

    QPoint RemoveLastPoint() override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool IsComplete() const override { return GetPointCount() == GetRequiredPointCount(); }
    // The value of a side from its rim points, edge and the reference line (image frame).
    double SideAngle(QPointF a, QPointF b, QPointF c, QPointF edge, bool *defined = nullptr) const;

protected:
    bool HasHandle(int i) const override { return i != 6 && i != 11; }
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragHandle(int handle, QPoint p) override;
    void MovePart(int code, QPoint d) override;

private:
    // One side from screen points; edge and label only where given. The label's rectangle, or
    // the empty one.
    platform::Rect DrawSide(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            QPointF ra, QPointF rb, QPointF rc, const QPointF *edge, QPointF labelPos);
};
