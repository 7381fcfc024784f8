#pragma once

// Local
#include "anno/core/anno_ex.h"

// The cardiothoracic ratio (type 505): a midline through the thorax, the widest point of the
// heart border on each side of it, and the width of the thorax; the cardiac width C (the two
// border points' distances from the midline added), the thoracic width T and the ratio
// R = C / T x 100 %, " C: ...\r\n T: ...\r\n R: %.2f %%". With a pixel spacing the widths are
// millimetres taken on the points scaled per axis, whole pixels "pt" without. A border point
// must project onto the midline between its ends, so the tool works on a turned image too.
//
// Points (image frame): 0, 1 the midline; 2, 3 the border points; 4, 5 the width; 6 the label,
// which comes with the sixth click and has no handle. Hit parts: a handle (the midline's ends
// carry the border points, the width's second end the label), the label (-7), the midline with
// the border points (-3), the width with the label (-4). Record: the common record, mode 1, with
// the rotation parity ("%d|", toggled by every quarter turn) after the style fields.
class CAnnoCardioThoracicRatio : public CAnnoEx {
public:
    CAnnoCardioThoracicRatio();
    ~CAnnoCardioThoracicRatio() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Turns every point and toggles the parity; the recorded states stay.
    bool RotatePoints(bool direction, int width, int height) override;
    // The second click must give the midline more than a stray click's length, the third and
    // fourth must fall beside the midline between its ends: a click that does not refuses the
    // figure (CAnno::ClickRefusal). The sixth brings the label.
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
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    // All points; the midline and the width each beyond a stray click: a ratio over a width of
    // no length measures nothing.
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // The three-line label for the border points b2, b3, the midline a-b and the width w1-w2
    // (image points).
    QString FormatRatioText(QPointF a, QPointF b, QPointF b2, QPointF b3, QPointF w1, QPointF w2);
    // The pointer (display) projects onto the midline between its ends.
    bool IsPointerWithinMidlineSpan(QPoint pointer, const platform::Rect &display, const platform::Rect &image) const;
    int GetRotationParity() const { return RotationParity; }
    platform::Rect GetLabelRect() const { return LabelRect; }
    // The copy for cloning: the CAnno part and the parity.
    void CopyFrom(const CAnnoCardioThoracicRatio &other);

    static constexpr int kBarSize = 10;

private:
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint pointer);

    platform::Rect LabelRect;
    int RotationParity = 0;
    bool PreviewDrawn = false;
    QPoint PreviewPointer;
};
