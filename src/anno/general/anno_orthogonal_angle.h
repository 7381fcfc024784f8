#pragma once

// Local
#include "anno/core/anno_ex.h"

// The orthogonal angles: how far the perpendicular of a line through its first point A
// deviates from a reference through A: horizontal in variant 1 (CAnnoOrthogonalAngle, type
// 401, the tilt of the line against the vertical), vertical in variant 0
// (CAnnoVerticalOrthogonalAngle, 402). Drawn: the dashed reference two thirds of the view
// long, the perpendicular (0.75 of the reference's half length, at least 50 pixels either
// side), the line A-B, a dotted arc at A and the angle's label "%4.1f°". The angle is taken in
// millimetres where the spacings differ; the figure stays drawn in image space.
//
// Every quarter turn of the image toggles the variant. Points (image frame): 0 = A, 1 = B, 2
// the label point, which comes with the second click and has no handle; a handle drag moves
// the label by as much. Hit parts: a handle, the label (-3, it moves alone), the line or the
// perpendicular through A at the reference's half length (-2, all moves). Record: header
// (mode 0), stamp, the variant, the style fields, the points.
class CAnnoOrthogonalAngle : public CAnnoEx {
public:
    explicit CAnnoOrthogonalAngle(int variant = 1);
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoOrthogonalAngle() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Mirrors every point, the label's included; the variant and the states stay.
    bool FlipPoints(bool vertical, int width, int height) override;
    // Turns every point and toggles the variant; the recorded states stay.
    bool RotatePoints(bool direction, int width, int height) override;
    // The second point brings the label point: the centre of the label box the preview drew
    // for that click, or would have drawn.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read; the variant loads as written.
    bool FromString(const QString &record) override;
    // Three points, A and B at least the tolerance apart in x or y.
    bool IsComplete() const override;

    int GetVariant() const { return Variant; }
    // A third of the view's width (variant 1) or height (variant 0).
    double GetReferenceHalfLength(const platform::Rect &view) const;
    // The figure for display points A and B with its label at L ((-1, -1) or (0, 0): the
    // label is placed two text widths out along the perpendicular); returns the label box.
    platform::Rect DrawOrthogonalAngle(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image, QPointF a, QPointF b, QPointF l);
    // The measured angle for display points A and B, degrees.
    double AngleOf(QPointF a, QPointF b, const platform::Rect &display, const platform::Rect &image) const;
    platform::Rect GetLabelRect() const { return LabelRect; }
    // The copy for cloning: the CAnno part and the variant.
    void CopyFrom(const CAnnoOrthogonalAngle &other);

private:
    platform::Rect LabelRect; // as last drawn, display
    int Variant = 1;
    bool PreviewDrawn = false; // LabelRect is the preview's for PreviewPointer
    QPoint PreviewPointer;
};

// The variant against the vertical.
class CAnnoVerticalOrthogonalAngle : public CAnnoOrthogonalAngle {
public:
    CAnnoVerticalOrthogonalAngle();
};
