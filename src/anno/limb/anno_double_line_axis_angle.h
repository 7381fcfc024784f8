#pragma once

// Local
#include "anno/limb/anno_axis_angle.h"

// Two lines from one point of a bone axis (type 407, never created alone), and the
// metaphyseal-diaphyseal angle built on it (902, "Metaphyseal-Diaphyseal Angle"). Four clicks
// mark the axis; the fifth click is snapped onto the axis (the vertex P4), the sixth onto the
// line through P4 at right angles to the axis (P5), the seventh is free (P6), and the label
// point P7 follows at once. The value is the angle at P4 between the two lines, 0 to 180; on
// non-square pixels it is taken in millimetres against the axis's perpendicular on P5's side,
// which is what the first line stands for. Editing keeps P4 on the axis and P4-P5 at right
// angles to it: axis handles and segments slide P4, a dragged P5 takes P4 to its foot, P6
// carries the label.
//
// Points (image frame): 0-1, 2-3 the axis segments, 4 the vertex (its handle drawn, never hit),
// 5, 6 the lines' ends, 7 the label point (no handle). Parts: -3, -4 the axis segments, -5 the
// axis or either line (the whole annotation), -6 the label. The record is the common one.
class CAnnoDoubleLineAxisAngle : public CAnnoAxisAngle {
public:
    CAnnoDoubleLineAxisAngle();
    ~CAnnoDoubleLineAxisAngle() override;

    // The fifth and sixth clicks are snapped as said above; the seventh brings the label point.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False for a record that does not hold eight points.
    bool FromString(const QString &record) override;

    // The end of the first line for the cursor (screen): on the line through P4 at right angles
    // to the axis, level with the cursor.
    QPointF GetPerpendicularEnd(const platform::Rect &display, const platform::Rect &image) const;
    // P4 to the foot of P5 on the axis through the segments' middles.
    void ReprojectVertex();
    // The angle at V between the rays to A and B (screen), its arc and its label at labelPos,
    // or (-1, -1) for two text widths beyond the arc's middle; the label's rectangle.
    platform::Rect DrawVertexAngleLabel(platform::Graphics &graphics, QPointF V, QPointF A, QPointF B,
                                        QPointF labelPos);
    platform::Rect GetLabelRect() const { return labelRect; }
    // The value of the complete figure, before any drawing.
    double MeasuredAngle() const;

protected:
    bool HasHandle(int i) const override { return i != 7; }
    bool HasHitHandle(int i) const override { return i != 4 && i != 7; }
    void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) override;
    int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragHandle(int handle, QPoint p) override;
    void MovePart(int code, QPoint d) override;

    platform::Rect labelRect;
    QPointF snappedPoint; // the axis point under the cursor as the fifth click's preview marked it

private:
    // The axis through the middles of the segments (image frame).
    QPointF AxisStart() const;
    QPointF AxisEnd() const;
    // The value for the vertex, the first line's end and the second's (image frame).
    double AngleOf(QPointF vertex, QPointF first, QPointF second) const;
    // P4 to the foot of P5 on the axis of the given middles.
    void ProjectVertex(QPointF m1, QPointF m2);
};

class CAnnoMetaphysealDiaphysealAngle : public CAnnoDoubleLineAxisAngle {
public:
    CAnnoMetaphysealDiaphysealAngle();
    ~CAnnoMetaphysealDiaphysealAngle() override;
};
