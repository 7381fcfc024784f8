#pragma once

// Local
#include "anno/basic/anno_point_shape.h"

// The shutters of many points: everything of the display outside the figure is painted black,
// opaque at rest and blended while dragged or moved (the figure closed from the last point back
// to the first, odd-even). Outlines are aliased polylines in the line colour and thickness.

// The polygon shutter (type 102): vertices clicked one by one (a click on the last vertex adds
// nothing) and closed by a double click, which ends it. Complete with at least three points and
// one step between consecutive vertices of more than 60 image pixels in x or y. Its vertices
// can be dragged. The record is "%d|" type, stamp, point count, line colour, points.
class CAnnoShutterPolygon : public CAnnoPointShape {
public:
    CAnnoShutterPolygon();

    // Refused when the point equals the last one.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // Handles 2, edges (the closing one too) 1.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record or one of fewer than three points; a read
    // polygon is ended.
    bool FromString(const QString &record) override;
    PointCountRange RecordPointCounts() const override { return {3, UnboundedPointCount}; }
    bool IsComplete() const override;

    void CopyFrom(const CAnnoShutterPolygon &other);
};

// The free-hand shutter (type 103): one stroke drawn while the button is held, every mouse
// point appended. Complete with at least three points and its middle or last point more than
// the tolerance (6) from the first in x or y. It can be moved, not reshaped; selected, it shows
// a grey frame. Mask and outline close the stroke from the last point back to the first; only
// the stroke itself is hit. The record is "%d|" type, stamp, style, points.
class CAnnoShutterFreeDraw : public CAnnoPointShape {
public:
    CAnnoShutterFreeDraw();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // The stroke without its closing gap: 1 or 0.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record.
    bool FromString(const QString &record) override;
    // As many points as were drawn, two at least.
    PointCountRange RecordPointCounts() const override { return {2, UnboundedPointCount}; }
    bool IsComplete() const override;
};
