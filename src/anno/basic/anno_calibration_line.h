#pragma once

// Local
#include "anno/basic/anno_calibration.h"

// The calibration line (type 0x7FFFFFF5): two points along an object of known length, drawn
// cyan with its length at its middle. It follows the mouse from the first click; two clicks
// within the tolerance make no line. Hit parts: its two handles, the line (-1, the whole).
// Record: the framework's header and stamp, the style with the real length "%.2f|", the
// points, then the float points "%f|%f|" each.
class CAnnoCalibrationLine : public CAnnoCalibration {
public:
    CAnnoCalibrationLine();

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // 4 while it has not its two points, else 2 (handle), 1 (line) or 0.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record; float points that are missing are taken
    // from the whole-number points.
    bool FromString(const QString &record) override;
    // Two points more than the tolerance apart in x or in y.
    bool IsComplete() const override;
    QLineF GetMeasuredSegment() const override;
    double GetMeasuredPixelLength() const override;
};
