#pragma once

// Local
#include "anno/core/anno_ex.h"

// std
#include <initializer_list>

// What the rectangle and the ellipse share: an outline in the line colour spanned by two
// opposite corners, drawn by press, drag and release. Points (image frame): 0 the first corner
// (x0, y0), 1 (x1, y0), 2 (x0, y1), 3 the second corner (x1, y1), not normalised. The two
// corners are also kept as a working copy while a handle is dragged (the corner opposite the
// handle stays) or the shape is moved. Hit parts: handles 0 to 3, the outline (-1, the whole).
// Complete when both sides are longer than the tolerance. The record is its own: "%d|" type,
// stamp, style, points, without a mode field.
//
// The shutters of the same shapes derive from these classes and fill the four shutter hooks.
class CAnnoBoxShape : public CAnnoEx {
public:
    explicit CAnnoBoxShape(int type);

    // The first corner, then the three others from the second; a third point empties the shape
    // and is refused.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool CommitTrackedPoints() override;
    bool ResetTrackPoint() override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record.
    bool FromString(const QString &record) override;
    // The four corners, two of them derived.
    PointCountRange RecordPointCounts() const override { return {4, 4}; }
    bool IsComplete() const override;

    // The outline between two display corners.
    virtual void DrawShape(platform::Graphics &graphics, QPointF a, QPointF b) = 0;
    // The shutter hooks: the outline of a shutter, then a hook of its own; TRUE, nothing drawn,
    // for the plain shapes.
    virtual bool DrawShutter(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             QPointF a, QPointF b);
    virtual bool DrawShutterOutline(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, QPointF a, QPointF b);
    virtual bool DrawShutterExtra(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image, QPointF a, QPointF b);

protected:
    // The display position of an image point: each product truncated before the offset.
    static QPointF ToDisplay(QPoint p, const platform::Rect &display, const platform::Rect &image);
    // Whether the display point lies within the hit tolerance of the outline.
    virtual bool HitsOutline(QPoint screen, const platform::Rect &display, const platform::Rect &image) = 0;
    bool NearSegment(QPoint screen, QPoint a, QPoint b) const;
    // Whether the display point lies within the hit tolerance (and a pixel of rounding) of the
    // box around the given display points.
    bool NearBox(QPoint screen, std::initializer_list<QPointF> corners) const;
    // The pen of the outline: the line colour opaque (fade rule), as wide as the thickness.
    platform::Pen OutlinePen() const;

    QPoint FixedCorner;
    QPoint MovingCorner;
};
