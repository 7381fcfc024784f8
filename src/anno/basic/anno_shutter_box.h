#pragma once

// Local
#include "anno/core/anno_ex.h"

// A shutter spanned by two corners: everything of the display outside the shape is painted
// black (the container draws shutters before any annotation, so the mask never hides one).
// At rest the mask is opaque; while a handle is dragged or the shutter moved it is blended at
// the shutter transparency so that the image shows through. The outline is aliased, in the
// line colour and thickness, never faded. Both sides must exceed 60 image pixels. The record
// is "%d|" type, stamp, point count, line colour, points: thickness and transparency are not
// kept (1 and 40 after loading).
class CAnnoShutterBox : public CAnnoEx {
public:
    // pointCount: of a complete shutter (8 for the rectangle, 4 for the ellipse).
    CAnnoShutterBox(int type, int pointCount);

    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool CommitTrackedPoints() override;
    bool ResetTrackPoint() override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record or one of another point count.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;

    // The shape between two display corners.
    virtual platform::Path Shape(QPointF a, QPointF b) const = 0;
    // The opaque mask, then the outline.
    bool DrawShutter(platform::Graphics &graphics, const platform::Rect &display, QPoint a, QPoint b);
    virtual void DrawShutterOutline(platform::Graphics &graphics, QPoint a, QPoint b) = 0;
    // The display rectangle less the shape, opaque black or blended.
    void FillShutterOutside(platform::Graphics &graphics, const platform::Rect &display, QPoint a, QPoint b,
                            bool blend);

protected:
    // The points of a complete shutter from its two corners.
    virtual std::vector<QPoint> PointsFromCorners(QPoint first, QPoint second) const = 0;
    // The corners (fixed, moving) while the selected handle is dragged to `current`.
    virtual std::optional<std::pair<QPoint, QPoint>> DragCorners(QPoint current) const = 0;
    // Whether the display point lies on the outline between two display corners.
    virtual bool HitsOutline(QPoint screen, QPoint a, QPoint b) const = 0;
    // Handles the hit test looks at (8 for the rectangle, its corners and edge middles).
    virtual int HandleCount() const { return m_pointCount; }
    bool NearSegment(QPoint screen, QPoint a, QPoint b) const;

    int m_pointCount;
    QPoint m_fixed;
    QPoint m_moving;
};

// The rectangle shutter (type 100): eight handles, the four corners and the middles of the
// edges, an edge handle moving only its own edge.
class CAnnoShutterRect : public CAnnoShutterBox {
public:
    CAnnoShutterRect();
    // The corners and the middles of the edges.
    PointCountRange RecordPointCounts() const override { return {8, 8}; }
    platform::Path Shape(QPointF a, QPointF b) const override;
    void DrawShutterOutline(platform::Graphics &graphics, QPoint a, QPoint b) override;

protected:
    std::vector<QPoint> PointsFromCorners(QPoint first, QPoint second) const override;
    std::optional<std::pair<QPoint, QPoint>> DragCorners(QPoint current) const override;
    bool HitsOutline(QPoint screen, QPoint a, QPoint b) const override;
};

// The ellipse shutter (type 101): the ellipse inscribed in the box of its four corners, hit on
// 50 chords.
class CAnnoShutterEllipse : public CAnnoShutterBox {
public:
    CAnnoShutterEllipse();
    // The four corners of its box.
    PointCountRange RecordPointCounts() const override { return {4, 4}; }
    platform::Path Shape(QPointF a, QPointF b) const override;
    void DrawShutterOutline(platform::Graphics &graphics, QPoint a, QPoint b) override;

protected:
    std::vector<QPoint> PointsFromCorners(QPoint first, QPoint second) const override;
    std::optional<std::pair<QPoint, QPoint>> DragCorners(QPoint current) const override;
    bool HitsOutline(QPoint screen, QPoint a, QPoint b) const override;
};
