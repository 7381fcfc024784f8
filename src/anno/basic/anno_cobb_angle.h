#pragma once

// std
#include <array>
// Local
#include "anno/basic/anno_angle.h"

// The Cobb angle of two independent lines (type 4), kept for the records that hold it: no tool
// makes one (the Cobb tools make CAnnoCobbAngleEx, and the container turns type-4 records into
// that class when it loads them). Each line carries a dotted perpendicular of 50 display pixels
// from its middle, the two to opposite sides; the label reads "%4.2f°". The value is the angle
// between the two lines' normals as they stand, 0 to 180 degrees, never folded onto the acute
// angle (lines at 80 and 100 degrees give 160.00°, parallel lines 0.00°), measured on the points
// scaled by the pixel spacings when they differ.
//
// Points (image frame): 0-1 the first line, 2-3 the second, 4 the label point, 5, 6, 7 the
// label box corners as for the angle. Hit parts: handles 0 to 3, the label (-2), the first
// line (-1), the second line with the label (-3). The record is the framework's with the
// angle's record extra: "4|mode|" stamp, style, "%d|", points.
class CAnnoCobbAngle : public CAnnoAngle {
public:
    CAnnoCobbAngle();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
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
    bool FromString(const QString &record) override;
    // The old records: four placed points and the derived fifth, some with the derived
    // perpendiculars' feet.
    PointCountRange RecordPointCounts() const override { return {5, 8}; }
    // Eight points, both lines longer than the stray-click guard (IsBeyondStrayClick).
    bool IsComplete() const override;

    // The Cobb angle of the lines a1-a2 and b1-b2 (image points), degrees 0 to 90.
    double CobbOf(QPoint a1, QPoint a2, QPoint b1, QPoint b2) const;
    // "%4.2f" and the degree sign.
    static QString CobbText(double degrees);
    // The point about 50 image pixels beyond b on the ray from a through b, where the label
    // of a line being placed goes; b itself for a line of length 0.
    static QPoint ExtensionPoint(QPoint a, QPoint b);

private:
    void DrawFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                    const std::array<QPoint, 8> &p, int count);
    void FillLabelBox(platform::Graphics &graphics, std::array<QPoint, 8> &p, const platform::Rect &display,
                      const platform::Rect &image);

    std::array<QPoint, 8> Track8 {};
};
