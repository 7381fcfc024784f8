#pragma once

// Local
#include "anno/core/anno_ex.h"

// An arrow (type 6): a straight shaft from P0, where the user pressed, to P1, where the user
// released, with an open head of two strokes at P1. The head is HeadSize display pixels at
// zoom 1, grows with the zoom and never shrinks below that (basicgeo::ArrowHeadSize). Moved
// whole or re-aimed by either end; the record is "%d|" type, stamp, style, points.
class CAnnoArrow : public CAnnoEx {
public:
    static constexpr int HeadSize = 10;

    CAnnoArrow();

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
    // Two points, one coordinate moved by more than the tolerance.
    bool IsComplete() const override;

    // Shaft and head between two display points; the head is size long, plus the thickness
    // for lines thicker than 2.
    void DrawArrow(platform::Graphics &graphics, int x0, int y0, int x1, int y1, double size);

private:
    void drawBetween(platform::Graphics &graphics, QPoint a, QPoint b, const platform::Rect &display,
                     const platform::Rect &image);

    QPoint m_tracked[2];
};
