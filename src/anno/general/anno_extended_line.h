#pragma once

// Local
#include "anno/core/anno_ex.h"

// The extended line (type 353): a solid segment between two clicked points, continued as a
// thin dotted line to the edges of the view, a guide for judging alignment over the image.
//
// Points (image frame): 0 and 1, the clicks; they must lie more than the tolerance apart in x
// or y. Hit parts: a handle, or the body (-1) within the view's line tolerance of the whole
// infinite line, so a click on the dotted extension far beyond the points takes the line.
// Record: the common record without extra fields.
class CAnnoExtendedLine : public CAnnoEx {
public:
    CAnnoExtendedLine();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoExtendedLine() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;

    // The solid segment p1-p2 and its dotted continuation to the display's edges (display
    // points).
    void DrawExtendedSegment(platform::Graphics &graphics, QPointF p1, QPointF p2, const platform::Rect &display);
};
