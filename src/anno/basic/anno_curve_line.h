#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// A smooth open curve through control points placed click by click (type 9): the cubic spline
// of CCubicSpline through their display positions, drawn as a polyline in the line colour and
// thickness. While it is placed the curve runs on to the mouse. A double click or a right
// click ends it (the container's); a curve read back is ended.
//
// Control points are in the image frame, neighbours distinct when placed or inserted;
// repeats that a deletion brings together are passed over by the fit. SelectedPoint: -1
// none, 0 .. count - 1 a handle, -100 the whole curve. "Add Point" inserts on the piece of
// the curve under the mouse; "Delete Point" removes the control point last hit by its handle.
// Hit test and insertion sample the curve for the rectangles they are given, so two windows
// showing one image each get their own answer.
class CAnnoCurveLine : public CAnnoEx {
public:
    static constexpr int kWhole = -100;

    CAnnoCurveLine();

    // Refuses (false) a point equal to the last one.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override;
    // As many points as were placed, two at least.
    PointCountRange RecordPointCounts() const override { return {2, UnboundedPointCount}; }
    bool IsComplete() const override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;

    // Every control point turned by angle degrees within an image width x height, as the image
    // turns; the turn state is left alone.
    virtual bool RotateByAngle(double angle, int width, int height);
    // A control point at screen on the curve, between the control points of the segment hit;
    // false when no piece is within the hit tolerance or the point exists already.
    virtual bool InsertPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // Removes the control point SelectedPoint names; false when it names none.
    virtual bool DeleteSelectedPoint();
    void SetButtonDown(int down) { ButtonDown = down; }
    int GetButtonDown() const { return ButtonDown; }
    void CopyFrom(const CAnnoCurveLine &other);

    // The samples of the curve through points (any units), with the number of samples of each
    // segment between neighbouring points in counts (0 for a repeated point).
    static std::vector<QPointF> SampleCurve(const std::vector<QPointF> &points, std::vector<int> *counts);

private:
    std::vector<QPointF> ScreenPoints(const platform::Rect &display, const platform::Rect &image) const;
    // The first piece (samples k, k + 1, truncated) within the hit tolerance of screen; -1.
    int PieceAt(const std::vector<QPointF> &samples, QPoint screen) const;

    int ButtonDown = 0;
};
