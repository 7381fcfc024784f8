#pragma once

// Local
#include "anno/limb/anno_axis_angle.h"

// The angle between a bone axis and one reference line, where they cross (type 406, never
// created alone): the base of the distal and proximal metatarsal articular angles (804, 805).
// Six clicks, the axis's two segments and the line's ends; the seventh point is the label
// point. The value is measured between the rays from the crossing towards the axis end beyond
// its second segment and towards the line's second end, 0 to 180, and shown as its deviation
// from a right angle |angle - 90| unless angleFromPerpendicular is cleared. The reference line
// carries a dotted extension of half its horizontal run at each end.
//
// Points (image frame): 0-1 and 2-3 the axis segments, 4-5 the reference line, 6 the label
// point (no handle). Parts as the perpendicular-line variant: -3, -4 the axis segments, -5 the
// axis (whole), -6 the line (with the label), -7 the label. The record is the common one.
class CAnnoSingleLineAxisAngle : public CAnnoAxisAngle {
public:
    CAnnoSingleLineAxisAngle();
    ~CAnnoSingleLineAxisAngle() override;

    QString ToString() const override;
    // False for a record that does not hold seven points.
    bool FromString(const QString &record) override;
    // Rays towards a0 (the axis's end beyond its second segment) and b1.
    platform::Rect DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0, QPointF b1,
                                  QPointF labelPos) override;
    platform::Rect GetLabelRect() const { return labelRect; }

protected:
    int LabelFollowing(int handle) const override { return handle >= 0 && handle <= 5 ? 6 : -1; }
    bool HasHandle(int i) const override { return i != 6; }
    platform::Rect *LabelInsertedAt(int count) override { return count == 6 ? &labelRect : nullptr; }
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void MovePart(int code, QPoint d) override { MoveSevenPointPart(code, d); }

    platform::Rect labelRect;

private:
    // The dotted extension of A-B by L beyond each end (none for a vertical line), then A-B solid.
    void DrawReferenceLine(platform::Graphics &graphics, QPointF A, QPointF B, int L);
};
