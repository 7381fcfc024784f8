#pragma once

// Local
#include "anno/basic/anno_point_shape.h"

// A free-hand stroke (type 8): every mouse position while the button is held, drawn as one
// open polyline in the line colour and thickness. It is moved as a whole (the points change at
// the release) and never reshaped; while selected a grey box with four corner handles shows
// its extent. Complete with 3 points or more whose middle or last point lies more than the
// tolerance from the first. Its record has no mode field and no extras.
class CAnnoFreeLine : public CAnnoPointShape {
public:
    CAnnoFreeLine();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that is short or not numeric where it must be.
    bool FromString(const QString &record) override;
    // As many points as were drawn, two at least.
    PointCountRange RecordPointCounts() const override { return {2, UnboundedPointCount}; }
    bool IsComplete() const override;

    // The box of the last DrawAnchors (display pixels).
    platform::Rect GetBoundsRect() const { return m_frame; }
    // Faded and smoothed as the other lines are, unlike a shutter's aliased outline.
    void DrawPolyline(platform::Graphics &graphics, const QPolygonF &points);
};
