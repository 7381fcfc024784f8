#pragma once

// Local
#include "anno/core/anno_ex.h"

// The tangential angle gauge (type 708, "Tangential Angle"): a line of two clicks, and a half
// protractor about a point on it (the middle by default) opening towards the second point, its
// 10-degree ticks labelled with their angle to the line's perpendicular: 90 degrees where the
// scale meets the line, down to 10 beside the perpendicular. A dashed reference line runs
// through the centre, level on the display, or upright once the image is turned a quarter. It
// measures and stores nothing.
//
// Points (image frame): P0 the line's start, P1 its end. The record is the common one; the
// tick colours and the centre's place are not in it. Complete when the ends lie at least the
// tolerance apart on either axis.
class CAnnoTangentialAngle : public CAnnoEx {
public:
    CAnnoTangentialAngle();
    ~CAnnoTangentialAngle() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    // The two ends of the line, no more: further points would only be numbered at every paint.
    PointCountRange RecordPointCounts() const override { return {2, 2}; }
    bool IsComplete() const override;

    // The reference line, ticks and labels for the display line a-b.
    void DrawProtractor(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                        QPointF a, QPointF b);
    // The copy for cloning: the CAnno part, the tick colours and the centre's place.
    void CopyFrom(const CAnnoTangentialAngle &other);

private:
    platform::ColorRef majorTickColor = 255;   // RGB(255, 0, 0)
    platform::ColorRef halfTickColor = 0xFFFF; // RGB(255, 255, 0)
    int centreRatio = 50;
};
