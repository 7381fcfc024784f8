#pragma once

// Local
#include "anno/general/anno_fragment.h"
#include "anno/general/fragment_tracer.h"

// The fragments with a free outline: the free-draw one takes the pointer's path while the
// button is held; the lasso follows the picture's edges from its last point towards the
// pointer (fragment_tracer.h) on every paint while the button is held.
class CAnnoFragmentFreeDraw : public CAnnoOutlinedFragment {
public:
    CAnnoFragmentFreeDraw();
    explicit CAnnoFragmentFreeDraw(int type);

    // The pointer's image pixel; the same pixel again adds nothing.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // A handle at the centre; the outline points have none.
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // More than two points, and the last or the middle one beyond the tolerance from the first.
    bool IsComplete() const override;
    // As many outline points as were drawn, three at least (the lasso's too).
    PointCountRange RecordPointCounts() const override { return {3, UnboundedPointCount}; }
};

class CAnnoFragmentLasso : public CAnnoFragmentFreeDraw {
public:
    static constexpr int kBrushRadius = 15;
    // A trace stops adding points at this many.
    static constexpr int kMaxPoints = 100000;

    CAnnoFragmentLasso();

    // Deselecting ends both brush modes.
    bool SetSelected(bool selected) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // Nothing is hit while a brush mode is on (the pointer is only kept for the disc), nor
    // without a display.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    void SeekEdge(QPoint last, const QImage *buffer, int imageWidth, int imageHeight, const platform::Rect &display,
                  const platform::Rect &image) override;

    // Follows the edge from the last point back towards the first, as far as one leads there.
    void CloseAlongEdge(const QImage *buffer, int imageWidth, int imageHeight) override;

    // Follows the edges of the picture from the last point towards the image pixel target;
    // the picture is the image as displayed, imageWidth x imageHeight, image y running up
    // from the bottom edge of its last row (row r is y = imageHeight - r). A picture of another
    // size adds nothing. Once the drag has begun, the trace never turns back along itself:
    // where the nearest way to the target would, it goes on round the edge the way it was
    // going, as far as the point of it nearest the target.
    void TraceEdge(QPoint target, const fragmenttracer::GreyView &picture, int imageWidth, int imageHeight);
    // An image point of the tracer; (-1, -1) is refused, the last point again not added.
    bool AddTracedPoint(int x, int y);

    bool IsFixPoints() const { return FixPoints; }
    void SetFixPoints()
    {
        FixPoints = true;
        SoftenPoints = false;
    }
    void ClearFixPoints() { FixPoints = false; }
    bool IsSoftenPoints() const { return SoftenPoints; }
    void SetSoftenPoints()
    {
        SoftenPoints = true;
        FixPoints = false;
    }
    void ClearSoftenPoints() { SoftenPoints = false; }
    bool IsEdgeFound() const { return EdgeFound; }

private:
    // The image point b, the last point pulled halfway to it.
    void AppendStep(QPoint b);
    // Round the edge ahead of the course, up to the point nearest the cell aim when it is
    // nearer than the head; false, nothing changed, when there is none (WalkRound), or when
    // the last way round for a cell less than kRoundAgain from aim found none.
    bool GoRound(QPoint aim, const fragmenttracer::GreyView &picture, int strong, int weak);
    bool WalkRound(QPoint aim, const fragmenttracer::GreyView &picture, int strong, int weak);
    static constexpr int kRoundAgain = 16;

    bool FixPoints = false;
    bool SoftenPoints = false;
    int BrushRadius = kBrushRadius;
    bool EdgeFound = false;
    // The way the trace has come since the drag began (cells); empty before and after.
    fragmenttracer::TraceCourse Course;
    std::optional<QPoint> NoWayRoundFor;
};
