#pragma once

// std
#include <array>
#include <vector>
// Qt
#include <QLineF>
// Local
#include "anno/basic/anno_label_corners.h"
#include "anno/core/anno_ex.h"

// The distance (type 2): a line between two end points with an outward arrowhead at each end,
// a tick across each end and across the middle, and a label with the length joined to the
// middle by a leader. The length reads "%d pt" (whole image pixels) without a pixel spacing,
// else in mm, cm or in by the length unit, measured with both spacings (so the length on the
// patient does not depend on the pixel shape).
//
// Points (image frame): 0 and 1 the ends; 2 the label's corner where its text starts, placed
// with the second end beside the line's middle and off the line; 3, 4, 5
// that corner moved by the label's width and height in image pixels (2 + (w, 0), 2 + (0, -h),
// 2 + (w, -h)). The record keeps the corners as read, or as the first paint after an edit laid
// them out (LabelCorners); drawing and hit tests take them from the last paint. Dragging an end
// keeps the label's offset from the middle. Hit parts: handles 0 and 1 (SelectedPoint 0, 1), the label
// (-2) and the line (-1, the whole). The record is its own: "2|" stamp, style with the arrow
// size, then the points, without a mode field.
class CAnnoDist : public CAnnoEx {
public:
    CAnnoDist();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // The first point, then the second with the four label corners of the last tracking draw;
    // any further point empties the distance and is refused.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool CommitTrackedPoints() override;
    bool ResetTrackPoint() override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // The label box as it shows, not as the record keeps it.
    bool AllPointsInRect(platform::Rect r) const override;
    QString ToString() const override;
    // False, nothing changed, for a record that is short, holds a field that is not a number
    // where one belongs, or promises more points than it holds.
    bool FromString(const QString &record) override;
    // Six points with the ends apart by more than the stray-click guard (IsBeyondStrayClick).
    bool IsComplete() const override;

    // The length text of the segment a-b (image points).
    QString LengthText(QPoint a, QPoint b);
    // The line, arrowheads and ticks between display points a and b; returns the middle.
    QPointF DrawMeasureLine(platform::Graphics &graphics, QPointF a, QPointF b, double size);
    // Those strokes (display pixels), the middle into `middle` when given.
    std::vector<QLineF> MeasureLineStrokes(QPointF a, QPointF b, double size, QPointF *middle = nullptr) const;
    int GetArrowSize() const { return ArrowSize; }
    platform::Rect GetLabelRect() const { return LabelRect; }

protected:
    // The label corners as the last paint laid them out.
    void TakeLayout() override;

private:
    // Where the label of the line a-b (image points) starts when it is placed: its corner
    // (image) for a label beside the line's middle, off the line, its arrowheads and ticks.
    QPoint PlaceLabelCorner(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            QPoint a, QPoint b);
    void DrawWith(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                  const std::array<QPoint, 6> &p, bool label);

    int ArrowSize = 10;
    std::array<QPoint, 6> Track {}; // the working copy of the six points
    platform::Rect LabelRect;
    LabelCorners Corners {2};
};
