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
    // A user drags the lasso this far outside what it should go round, or less.
    static constexpr double kOtherEdgesOnScreen = 24;
    // An edge farther than this from the pointer is not followed; the outline follows the drag
    // there. On screen, and at most kEdgeReach image pixels, so that the work of a move stays
    // the same at any zoom and on any picture.
    static constexpr double kEdgeReachOnScreen = 64;
    static constexpr double kEdgeReach = 64;
    // The cells the searches along the edges may take up at a pointer position, shared by the
    // traces; a trace that needs more goes on at the next position, or at the next paint while
    // the pointer rests.
    static constexpr int kSearchBudget = 3000;

    CAnnoFragmentLasso();

    // Deselecting ends both brush modes.
    bool SetSelected(bool selected) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // Nothing is hit while a brush mode is on (the pointer is only kept for the disc), nor
    // without a display.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    bool SeekEdge(QPoint last, const QImage *buffer, int imageWidth, int imageHeight, const platform::Rect &display,
                  const platform::Rect &image) override;

    // The drag is over: what the last positions left undone is done, then the outline follows
    // the edge from its last point back to where the trace reached its edge, as far as one leads
    // there; an outline that then crosses itself keeps its larger loop. All at once; the cell
    // takes it in steps (BeginClose, CloseStep).
    void CloseAlongEdge(const QImage *buffer, int imageWidth, int imageHeight) override;
    // The release in steps, each taking up at most kSearchBudget cells of search, as a pointer
    // position does, the outline shown as it stands between them: the positions of the drag
    // not followed yet (SeekEdge each), then the close (CloseAlongEdge's work, cut where a
    // step's budget runs out). The steps give the outline the release made at once gives. The
    // picture is kept (a shallow copy) until the last step.
    bool BeginRelease(const std::vector<QPoint> &trail, const QImage *buffer, int imageWidth, int imageHeight,
                      const platform::Rect &display, const platform::Rect &image) override;
    bool ReleaseStep() override;
    // The cells of search the last TraceEdge or ReleaseStep took up: the unit of its work.
    qint64 WorkOfLastCall() const { return LastWork; }

    // Follows the edges of the picture from the last point towards the image pixel target;
    // the picture is the image as displayed, imageWidth x imageHeight, image y running up
    // from the bottom edge of its last row (row r is y = imageHeight - r). A picture of another
    // size adds nothing. The first call that finds an edge near the target starts on the edge
    // nearest it (and on each other edge a few pixels farther, traced alongside until the drag
    // shows which one it goes round) and takes the thresholds of its neighbourhood for the
    // whole drag; until then the outline follows the drag. Every call goes on along the edges
    // as far as the point of them nearest the target, round the edge however far it leads,
    // never back along the trace nor across it; where no edge lies within `reach` of the target
    // the outline follows the drag itself, and it goes back onto an edge that comes within
    // reach. Each call's work is bounded whatever the target's distance from an edge and the
    // picture's size: a trace whose search spent kSearchBudget goes on at the next call (the
    // same target again only lets the traces behind catch up). True while a trace is behind.
    // otherEdges: how far from the press, in image pixels, another edge is still taken for one
    // the drag may go round (SeekEdge makes it and the reach screen distances).
    bool TraceEdge(QPoint target, const fragmenttracer::GreyView &picture, int imageWidth, int imageHeight,
                   double otherEdges = kOtherEdgesOnScreen, double reach = kEdgeReach);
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
    // The outline becomes the leading trace's.
    void ShowLeadingTrace();
    // Where the closed outline crosses itself, the smaller of the two loops the crossing makes
    // goes, until none is left: a figure of eight encloses nothing a cut could show.
    void Untangle();
    // The bounds of a search at a position where `searching` traces search (0: all of them).
    fragmenttracer::TraceLimits Limits(size_t searching = 0) const;

    bool FixPoints = false;
    bool SoftenPoints = false;
    int BrushRadius = kBrushRadius;
    bool EdgeFound = false;
    // Kept from the first edge found for the whole drag: what counts as a full edge, the edges
    // of the picture it reads, and a trace from each edge beside the press (before any edge
    // was found, one trace of the drag). Empty before and after.
    int Reference = 0;
    double Reach = kEdgeReach;
    QPoint LastTarget {-1, -1};
    fragmenttracer::EdgeField Field;
    std::vector<fragmenttracer::Trace> Traces;
    qint64 LastWork = 0;
    // The close under way: the picture it reads, the trace it is at, the catch-ups that trace
    // made and the search back along its edge.
    struct Closing {
        QImage picture;
        size_t trace = 0;
        int catchUps = 0;
        fragmenttracer::TraceLimits limits;
        std::unique_ptr<fragmenttracer::EdgeSearchRun> search;
    };
    std::unique_ptr<Closing> Close;
    // The release under way: the positions left to follow and where the close stands.
    struct Releasing {
        std::vector<QPoint> trail;
        size_t next = 0;
        QImage picture;
        int imageWidth = 0;
        int imageHeight = 0;
        platform::Rect display;
        platform::Rect image;
        bool closeBegun = false;
    };
    std::unique_ptr<Releasing> Release;
    // The close at once, or in steps of at most `cells` cells of search (true while more remain).
    bool BeginClose(const QImage *buffer, int imageWidth, int imageHeight);
    bool CloseStep(int cells);
    // The drag's traces and the picture's edges go; the outline is the leading trace's, untangled.
    void EndClose();
};
