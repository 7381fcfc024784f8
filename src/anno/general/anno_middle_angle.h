#pragma once

// Local
#include "anno/core/anno_ex.h"

// The middle angle (type 405): the angle that a line from the middle M of a first line makes
// with the half of the first line towards its second end. The user clicks the two ends of the
// first line; the pointer is brought to M (when the view allows it) and the third click ends
// the second line. Drawn: both lines, a dot at M, a dotted arc at M and the label "%4.1f°",
// taken in millimetres where the spacings differ.
//
// Points (image frame): 0 and 1 the ends of the first line, 2 the end of the second, 3 the
// label point, which comes with the third click and has no handle; M is never stored. A
// handle drag moves the label by half the drag. Hit parts: a handle, a line (-1, all moves),
// the label (-2, it moves alone). Record: the common record without extra fields.
class CAnnoMiddleAngle : public CAnnoEx {
public:
    CAnnoMiddleAngle();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoMiddleAngle() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // The second point brings the pointer to the middle of the first line (through the view
    // record's cursor placer); the third brings the label point: the centre of the label box
    // the preview drew for that click, or would have drawn.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    // Four points, point 1 at least the tolerance from point 0 and point 2 at least the
    // tolerance from the middle M, in x or y.
    bool IsComplete() const override;

    // A filled dot three thicknesses wide at a display point.
    void DrawVertexDot(platform::Graphics &graphics, QPointF point);
    // The measured angle at the middle of p0-p1 between the rays to p1 and p2 (display).
    double AngleOf(QPointF p0, QPointF p1, QPointF p2, const platform::Rect &display,
                   const platform::Rect &image) const;
    platform::Rect GetLabelRect() const { return LabelRect; }
    // The copy for cloning: the CAnno part and the label box.
    void CopyFrom(const CAnnoMiddleAngle &other);

private:
    // Both lines, the dot and the arc; returns the arc's middle, sets the text.
    QPointF DrawFigure(platform::Graphics &graphics, QPointF p0, QPointF p1, QPointF p2, const platform::Rect &display,
                       const platform::Rect &image, QString *text);
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPointF mouse);

    platform::Rect LabelRect;  // as last drawn, display
    bool PreviewDrawn = false; // LabelRect is the preview's for PreviewPointer
    QPoint PreviewPointer;
};
