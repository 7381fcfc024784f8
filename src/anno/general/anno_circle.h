#pragma once

// Local
#include "anno/core/anno_ex.h"

// The circle through three clicked points of its edge (type 10), with an optional scale:
// dotted rings about its centre every ring spacing of radius (millimetres with a pixel
// spacing, image pixels without) and a dot at the centre, going on three rings past the
// circle. The rings follow the x spacing on any pixel shape: a ring stays a circle.
//
// Points (image frame): 0, 1, 2 on the circle in click order. A point on an earlier one, or a
// third without a circle through the first two (on their line, or a radius above 20000 image
// pixels), is refused, and with it the circle: it measures nothing.
// Hit parts: a handle, or the body (-3) within 5 display pixels of the circle line on either
// side. Record: the common record with the ring spacing ("%f|") after the style fields.
class CAnnoCircle : public CAnnoEx {
public:
    CAnnoCircle();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoCircle() override;

    // The ring spacing of the creating tool's property record.
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read (a spacing that is not a finite
    // number among them); a point count other than 3 loads and draws nothing.
    bool FromString(const QString &record) override;
    // Three points.
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // Millimetres of radius between rings; 0 or less: no rings.
    float GetSpacingInMM() const { return SpacingInMM; }
    void SetSpacingInMM(float mm) { SpacingInMM = mm; }
    // The circle through three display points with its rings and centre dot; nothing when
    // there is no circle.
    void DrawCircleThroughPoints(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                 const platform::Rect &display, const platform::Rect &image);
    // How far the screen point lies off the circle through the three display points, whole
    // pixels; -1 when there is no circle.
    int DistanceFromCircleEdge(QPoint screen, QPoint a, QPoint b, QPoint c) const;
    // The copy for cloning: the CAnno part and the ring spacing.
    void CopyFrom(const CAnnoCircle &other);

private:
    float SpacingInMM = 0;
};
