#pragma once

// Local
#include "anno/basic/anno_calibration.h"

// The calibration circle (type 0x7FFFFFF6): three clicks on the circumference of a round
// object of known diameter. Points 3 and 4 are the left and right ends of the circle's
// horizontal diameter (image frame), derived from the first three and never handles; the
// dotted diameter carries the label, the circle is drawn cyan. Three points on one line make
// no circle: such a calibration is not complete. Hit parts: the three handles, the outline
// (-3, the whole). Record: the framework's header, stamp and style, the points, the float
// points "%f|%f|" each, then the real length "%.2f|" (read when present).
class CAnnoCalibrationCircle : public CAnnoCalibration {
public:
    CAnnoCalibrationCircle();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // The third click also adds the two diameter ends.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // 4 while it has not its five points, else 2 (handle), 1 (outline) or 0.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    // Five points of which the first three lie on a circle.
    bool IsComplete() const override;
    QLineF GetMeasuredSegment() const override;
    double GetMeasuredPixelLength() const override;

    // Replaces the diameter ends by those of the circle through the first three points.
    void CompleteCircle();

private:
    // The circle through the first three float points (image frame); false for none.
    bool ImageCircle(QPointF *centre, double *radius) const;
    void DrawCircleThrough(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                           QPointF a, QPointF b, QPointF c);
};
