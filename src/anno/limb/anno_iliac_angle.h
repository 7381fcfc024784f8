#pragma once

// Local
#include "anno/limb/anno_acetabular_angle.h"

// The iliac angle (type 707, "Iliac Angle"): a reference line, then a free line on each side
// (two clicks each); every line is drawn with its dashed extensions, and each side shows the
// angle between its line and the reference line where they cross. Unflipped and unturned, the
// first side measures against the reference's continuation beyond its smaller-x end, the
// second beyond its larger-x end, the other way round from the acetabular angle. A side line
// parallel to the reference line has no crossing: it reads the angle between the reference
// direction and its own (0 or 180 degrees), without an arc, its label at the line's middle.
//
// Points (image frame): P0, P1 the reference line, P2-P3 the first line (P4 its label point,
// inserted after the fourth click), P5-P6 the second line (P7 its label point). A label not
// drawn when its point is inserted (the side line still within the tolerance) starts at the
// middle of the side line. No cursor placement. The record is the acetabular angle's (mode 1).
class CAnnoIliacAngle : public CAnnoAcetabularAngle {
public:
    CAnnoIliacAngle();
    ~CAnnoIliacAngle() override;

    QPoint RemoveLastPoint() override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // As the base's, without the arm: the side line is drawn whole with its extensions.
    platform::Rect DrawAngleWithLabel(platform::Graphics &graphics, QPointF vertex, QPointF reference, QPointF arm,
                                      QPointF labelPos) override;

protected:
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragHandle(int handle, QPoint p) override;
    void MovePart(int code, QPoint d) override;

private:
    // One side: the line a-b with its extensions and the angle at its crossing with the
    // reference line (ends l, r) against the reference point ref, its label at labelPos.
    platform::Rect DrawSide(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            QPointF l, QPointF r, QPointF ref, QPointF a, QPointF b, QPointF labelPos);
};
