#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// The conjunctive line (type 354): a chain of pieces placed two clicks each: a solid segment,
// a dotted line across the whole view, a dotted ray from the first click through the second to
// the view's edge, or, started on a joint where two pieces meet, an angle mark: a dotted arc
// between the two legs nearest to the pointer with its label "%4.1f°" (taken in millimetres
// where the spacings differ). A click on a handle lands on it; the right button cycles the kind
// of the piece being placed; a double-click ends the chain.
//
// Points (image frame): the finished pieces one after another, then the open piece's first
// click. A two-point piece holds its clicks; an angle mark holds J (the joint), R (the second
// click, on the arc), C (the second click as clicked), and its legs' far ends A and B. Hit
// parts: the first two points' handles (a box as large as a handle), a segment (-1) or a
// mark's label (-2). Record, mode 1: the common record with the base count, the number of
// pieces and each piece's kind after the style fields; a mode-0 record (points only, pieces
// unknown) loads, shows its points and is written back as read.
class CAnnoConjunctiveLine : public CAnnoEx {
public:
    enum Kind { AngleMark = 0, Segment = 1, FullLine = 2, Ray = 3, None = 4 };

    CAnnoConjunctiveLine();
    ~CAnnoConjunctiveLine() override;

    // An open piece's point; with none open the whole last piece with its bookkeeping.
    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // While the line is placed, the hover test: the handles under the pointer (snap point,
    // joint), answering 4; otherwise the hit test.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read or whose kinds do not fit its
    // points.
    bool FromString(const QString &record) override;
    // As many segments as were placed, one at least.
    PointCountRange RecordPointCounts() const override { return {2, UnboundedPointCount}; }
    // No piece open, one finished, and its last two points more than the tolerance apart.
    bool IsComplete() const override;
    // AdvanceSegmentMode (SetOrCycleKind) and IsSegmentOpen.
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;

    // set: the kind becomes kind. Otherwise the next kind; "none" drops an open piece's point;
    // without a joint the angle mark is skipped.
    void SetOrCycleKind(bool set, int kind);
    // The far end of every two-point piece that has the point index at one of its ends.
    void FindFarEnd(int index);
    // The mark at joint j between legs a and b (image points) through r (display); returns the
    // arc's middle (display).
    QPoint DrawJointAngle(platform::Graphics &graphics, QPoint j, QPoint a, QPoint b, QPoint r,
                          const platform::Rect &display, const platform::Rect &image);
    bool IsPieceOpen() const { return GetPointCount() != BaseCount; }
    int GetKind() const { return CurrentKind; }
    int GetBaseCount() const { return BaseCount; }
    const std::vector<int> &GetPieceKinds() const { return PieceKinds; }
    platform::Rect GetMarkLabelRect(int mark) const;
    // The copy for cloning: the CAnno part, the kind, the base count, the label boxes, the
    // piece kinds and the far ends.
    void CopyFrom(const CAnnoConjunctiveLine &other);

private:
    static int sizeOf(int kind) { return kind == AngleMark ? 5 : 2; }
    // The handles under a display point, the open piece's own start left out.
    void HoverHandles(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // Legs of a mark begun at p0 (display) for the moving end m: the far ends nearest to it.
    void ChooseLegs(QPoint p0, QPoint m, const platform::Rect &display, const platform::Rect &image);
    void DrawPiece(platform::Graphics &graphics, int kind, QPoint p, QPoint q, const platform::Rect &display);

    int HoverState = 0; // 0 nothing, 1 a piece or label, 2 a handle
    int CurrentKind = Segment;
    int BaseCount = 0;
    bool Legacy = false; // read from a record without pieces (mode 0)
    QPoint SnapPoint;    // display
    QPoint SnapImagePoint; // the handle's own point, which SnapPoint shows
    platform::Rect LastLabelRect;
    std::vector<int> HitList;
    std::vector<platform::Rect> LabelRects; // one per angle mark, as last drawn
    std::vector<int> PieceKinds;
    std::vector<int> FarEnds;
    bool Joint = false;
    QPoint LegA, LegB; // image
};
