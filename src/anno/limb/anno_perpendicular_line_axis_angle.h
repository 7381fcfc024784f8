#pragma once

// Local
#include "anno/limb/anno_axis_angle.h"

// The angle between a bone axis and the line at right angles to a reference segment through
// its middle (type 408, never created alone), and the head-shaft angle built on it (706, "Head
// Shaft Angle"). Six clicks: the axis's two segments, then the reference segment; the seventh
// point is the label point, inserted as the axis-angle base inserts its own. The second line
// runs from the segment's middle C through its crossing D with the axis and a tenth of the
// display's larger side beyond (E); the value is the angle at D between the ray towards the
// axis end beyond its first segment and the ray towards E, 0 to 180. On non-square pixels the
// perpendicular bisector and the crossing that feed the value are taken in millimetres; the
// figure stays the image-space one.
//
// Points (image frame): 0-1 and 2-3 the axis segments, 4-5 the reference segment, 6 the label
// point (no handle). Parts: -3, -4 the axis segments, -5 the axis (the whole annotation), -6
// the reference segment or the perpendicular (with the label), -7 the label. The record is the
// common one; it is complete when none of the three segments lies within the tolerance.
class CAnnoPerpendicularLineAxisAngle : public CAnnoAxisAngle {
public:
    CAnnoPerpendicularLineAxisAngle();
    ~CAnnoPerpendicularLineAxisAngle() override;

    QString ToString() const override;
    // False for a record that does not hold seven points.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;

    // max(width, height) of the display rectangle / 10, truncated; image is not used.
    int GetPerpendicularLength(const platform::Rect &display, const platform::Rect &image) const;
    platform::Rect GetLabelRect() const { return labelRect; }

protected:
    int LabelFollowing(int handle) const override;
    bool HasHandle(int i) const override { return i != 6; }
    platform::Rect *LabelInsertedAt(int count) override;
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void MovePart(int code, QPoint d) override { MoveSevenPointPart(code, d); }

    platform::Rect labelRect;

private:
    struct Figure {
        QPointF a0, a1; // the axis's screen ends
        QPointF c, e;   // the perpendicular from the segment's middle
    };
    // The screen figure of the axis s0-s3 and the reference segment s4-s5.
    Figure FigureOf(const QPointF s[6], const platform::Rect &display) const;
    // The perpendicular, the angle and its label (labelPos (-1, -1): placed by the program).
    platform::Rect DrawPerpendicularAngle(platform::Graphics &graphics, const QPointF s[6], QPointF labelPos,
                                          const platform::Rect &display);
};

class CAnnoHeadShaftAngle : public CAnnoPerpendicularLineAxisAngle {
public:
    CAnnoHeadShaftAngle();
    ~CAnnoHeadShaftAngle() override;
};
