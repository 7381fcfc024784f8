// Self
#include "anno/basic/anno_point.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// Draws, drags and hit-tests dots, two-point segments and lines across the whole display; the
// points are stored in image pixels and converted to display pixels for drawing and testing.
// HitTest records what was grabbed in State and SelectedPoint, and the tracking methods go by
// these to move one point or the whole, then redraw at once. DrawTrackingPoint takes a mouse
// position on the display, while DrawTrackingMove takes the offset since the drag began, in image
// pixels, with LastTrackPoint holding the part already applied.
platform::Rect handleBox(QPoint s, int r)
{
    platform::Rect box(s.x() - r, s.y() - r, s.x() + r, s.y() + r);
    box.normalize();
    return box;
}

// Falls back to 5 display pixels when no view data is attached, so a hit test does not depend on a
// view.
int hitTolerance(const _ANNO_VIEW_DATA_ *view)
{
    return view ? view->HitTolerance : 5;
}

} // namespace

// --- point ---

CAnnoPoint::CAnnoPoint()
    : CAnnoEx(AnnoPoint)
{
    RequiredPoints = 1;
    Thickness = 10;
}

void CAnnoPoint::CopyFrom(const CAnnoPoint &other)
{
    CAnno::CopyFrom(other);
    // Set after the CAnno part, so the source's flag wins over whatever the base copy leaves
    // there.
    m_bEnded = other.m_bEnded;
}

bool CAnnoPoint::FromString(const QString &record)
{
    if (!ParseRecord(record))
        return false;
    // Without this a loaded point would count as still being placed, and HitTest would answer
    // StateCollecting wherever the mouse is.
    MarkEnded();
    return true;
}

bool CAnnoPoint::AllPointsInRect(platform::Rect r) const
{
    // std::all_of is true for an empty range, so without this check an annotation with no points
    // would count as lying inside any rectangle.
    if (Points.empty())
        return false;
    r.normalize();
    return std::all_of(Points.begin(), Points.end(), [&](QPoint p) { return geo::PtInRect(r, p.x(), p.y()); });
}

// The larger of the two zoom ratios scales the dot, with 1 as the floor. At a thickness of 10,
// ratios of 0.5 and 2.0 give 20, while 0.5 and 0.8 still give 10.
float CAnnoPoint::GetDotSize(const platform::Rect &display, const platform::Rect &image) const
{
    const float rx = geo::GetRectWidthRatio(display, image), ry = geo::GetRectHeightRatio(display, image);
    return float(Thickness) * std::max({rx, ry, 1.0f});
}

void CAnnoPoint::DrawDot(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         QPointF at)
{
    FillDotF(graphics, float(at.x()), float(at.y()), Selected ? AnchorColor : LineColor, GetDotSize(display, image));
}

bool CAnnoPoint::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        for (const QPoint &p : Points)
            DrawDot(graphics, display, image, geo::ImageToScreenPointF(p.x(), p.y(), display, image));
        return true;
    });
}

bool CAnnoPoint::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
{
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoPoint::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
{
    // While the point is being created no hit test has chosen an index, so -2 selects the branch
    // that moves the whole.
    if (Creating)
        SelectedPoint = -2;
    const QPoint offset(x, y);
    if (SelectedPoint == -2)
        MoveByDelta(offset);
    else if (QPoint *p = GetPoint(SelectedPoint))
        *p += offset - LastTrackPoint;
    LastTrackPoint = offset;
    return Draw(graphics, display, image);
}

// Points are tried in index order, so of two overlapping dots the lower index wins. A hit stores
// that index in SelectedPoint, which later makes DrawTrackingMove shift this point alone. A miss
// resets State but leaves SelectedPoint as it was, so the answer, not the index, tells whether
// something was hit.
int CAnnoPoint::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!IsEnded()) {
        State = StateCollecting;
        return StateCollecting;
    }
    if (!geo::AreValidRects(display, image)) {
        State = StateIdle;
        return 0;
    }
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    for (int i = 0; i < GetPointCount(); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (PtInEllipse(handleBox(s, r), screen.x(), screen.y())) {
            SelectedPoint = i;
            State = StateWhole;
            return 1;
        }
    }
    State = StateIdle;
    return 0;
}

// --- two-point lines ---

CAnnoTwoPointLine::CAnnoTwoPointLine(int type, int wholeIndex)
    : CAnnoEx(type)
    , WholeIndex(wholeIndex)
{
    RequiredPoints = 2;
}

// Point 0 is converted before the second end is known, so a may already be written when the answer
// is false; callers use the outputs only on true. More than two points do no harm, as only the
// first two are read.
bool CAnnoTwoPointLine::Ends(const platform::Rect &display, const platform::Rect &image, QPointF *a, QPointF *b) const
{
    if (!geo::AreValidRects(display, image) || Points.empty())
        return false;
    *a = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    if (GetPointCount() >= 2)
        *b = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    else if (State == StateCollecting)
        *b = QPointF(AnchorPoint);
    else
        return false;
    return true;
}

// Draws only the handle being dragged. GetPoint is checked because SelectedPoint can also hold the
// whole index, which names no point.
void CAnnoTwoPointLine::DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State != StateHandle)
        return;
    if (const QPoint *p = GetPoint(SelectedPoint)) {
        const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
}

bool CAnnoTwoPointLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // A handle drag writes straight into Points at each mouse move, so there is no working copy to
    // commit or drop. While the second point is still being placed, only the anchor follows the
    // mouse, and Ends takes it as the free end.
    if (State == StateHandle) {
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoTwoPointLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = WholeIndex;
    // Moves the points only when the body is held; a dragged handle goes through DrawTrackingPoint
    // instead. LastTrackPoint is updated after MoveByDelta, which still needs the old value to
    // tell how much of the offset is new.
    if (SelectedPoint == WholeIndex)
        MoveByDelta(QPoint(x, y));
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoTwoPointLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Any count other than two means the line is still being placed. Setting State here matters
    // for drawing too: Ends runs to the mouse and the numbered anchors appear only in
    // StateCollecting.
    if (GetPointCount() != 2) {
        State = StateCollecting;
        return StateCollecting;
    }
    State = StateIdle;
    if (!geo::AreValidRects(display, image))
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    QPoint s[2];
    // Handles are tried before the segment because they sit on its ends; in the other order a
    // press on a handle would be taken as a grab of the whole line.
    for (int i = 0; i < 2; ++i) {
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(handleBox(s[i], r), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    if (PointToSegmentDistance(screen.x(), screen.y(), s[0].x(), s[0].y(), s[1].x(), s[1].y(), false)
        <= hitTolerance(ViewData)) {
        SelectedPoint = WholeIndex;
        State = StateWhole;
        return StateWhole;
    }
    return 0;
}

// --- centre point ---

CAnnoCenterPoint::CAnnoCenterPoint()
    : CAnnoTwoPointLine(AnnoCenterPoint, -2)
{ }

// Coordinates 3 and 8 add to 11, halve to 5.5 and give 5.
QPoint CAnnoCenterPoint::GetCenter(int x0, int y0, int x1, int y1) const
{
    return QPoint(geo::truncToInt((float(x0) + float(x1)) * 0.5f), geo::truncToInt((float(y0) + float(y1)) * 0.5f));
}

void CAnnoCenterPoint::DrawConnectingLine(platform::Graphics &graphics, QPoint a, QPoint b)
{
    const QPointF c(GetCenter(a.x(), a.y(), b.x(), b.y()));
    platform::Pen pen
        = platform::Pen::of(platform::colorFromRef(LineColor), float(Thickness / 2), platform::DashStyle::Custom);
    pen.dashPattern = {1.0f, 15.0f};
    // Both strokes start at an end and run to the centre, so the dots are spaced alike on either
    // side; a single stroke from a to b would start the pattern at one end only.
    DrawLineWithPen(graphics, QPointF(a), c, pen);
    DrawLineWithPen(graphics, QPointF(b), c, pen);
}

void CAnnoCenterPoint::DrawEndDot(platform::Graphics &graphics, QPointF p)
{
    FillDotF(graphics, float(p.x()), float(p.y()), LineColor, GetAnchorSize() / 2);
}

void CAnnoCenterPoint::DrawCenterCross(platform::Graphics &graphics, QPoint c)
{
    // The arms lie on the four diagonals, which makes an X whatever the slope of the connector. A
    // thickness of 3 gives arms 8 pixels long.
    const double arm = Thickness + 5;
    for (const double degrees : {45.0, 135.0, -135.0, -45.0}) {
        const QPoint end = geo::PointBackAlong(QPointF(c), degrees, arm);
        DrawStyledLine(graphics, c.x(), c.y(), end.x(), end.y(), 0);
    }
}

bool CAnnoCenterPoint::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        QPointF a, b;
        if (Ends(display, image, &a, &b)) {
            // The connector and the cross both work from these truncated ends, so the two dotted
            // halves meet exactly where the cross stands. The end dots keep the fractional
            // positions.
            const QPoint A(geo::truncToInt(a.x()), geo::truncToInt(a.y()));
            const QPoint B(geo::truncToInt(b.x()), geo::truncToInt(b.y()));
            DrawConnectingLine(graphics, A, B);
            DrawEndDot(graphics, a);
            DrawEndDot(graphics, b);
            DrawCenterCross(graphics, GetCenter(A.x(), A.y(), B.x(), B.y()));
        }
        if (State == StateCollecting)
            DrawNumberedAnchors(graphics, display, image);
        DrawDraggedHandle(graphics, display, image);
        return true;
    });
}

// --- line ---

CAnnoLine::CAnnoLine()
    : CAnnoTwoPointLine(AnnoLine, -1)
{ }

bool CAnnoLine::IsComplete() const
{
    // The count is tested first, so both points exist when their addresses reach
    // IsBeyondStrayClick.
    return GetPointCount() == 2 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

bool CAnnoLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        QPointF a, b;
        if (Ends(display, image, &a, &b))
            DrawStyledLineF(graphics, a, b, 0);
        // Anchors and the dragged handle come after the segment, so that they lie on top of it.
        if (State == StateCollecting)
            DrawNumberedAnchors(graphics, display, image);
        DrawDraggedHandle(graphics, display, image);
        return true;
    });
}

// --- horizontal and vertical lines ---

CAnnoAxisLine::CAnnoAxisLine(int type, bool horizontal)
    : CAnnoEx(type)
    , Horizontal(horizontal)
{
    RequiredPoints = horizontal ? 1 : 0;
}

CAnnoHorizontalLine::CAnnoHorizontalLine()
    : CAnnoAxisLine(AnnoHorizontalLine, true)
{ }

CAnnoVerticalLine::CAnnoVerticalLine()
    : CAnnoAxisLine(AnnoVerticalLine, false)
{ }

// Only one coordinate of point 0 matters: a horizontal line takes its y and spans the display from
// left to right, a vertical one takes its x and spans from top to bottom. With a display from 0 to
// 800 and the point at y 120.5, the line runs from (0, 120.5) to (800, 120.5). On false both
// outputs are left untouched.
bool CAnnoAxisLine::Span(const platform::Rect &display, const platform::Rect &image, QPointF *from, QPointF *to) const
{
    if (!geo::AreValidRects(display, image) || Points.empty())
        return false;
    const QPointF p = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    if (Horizontal) {
        *from = QPointF(display.left, p.y());
        *to = QPointF(display.right, p.y());
    } else {
        *from = QPointF(p.x(), display.top);
        *to = QPointF(p.x(), display.bottom);
    }
    return true;
}

bool CAnnoAxisLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    QPointF from, to;
    // Span also checks the rectangles and the point, so nothing is drawn with unset ends.
    if (!Span(display, image, &from, &to))
        return false;
    return WithOwnRendering(graphics, [&] {
        DrawLineARGB(graphics, from, to, LineColor, float(Thickness), Selected ? 2 : 0);
        return true;
    });
}

bool CAnnoAxisLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoAxisLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -1;
    // The full offset is passed on, not just the part across the line, so the stored point can
    // also shift along the line, where the drawing does not show it.
    if (SelectedPoint == -1)
        MoveByDelta(QPoint(x, y));
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoAxisLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    QPointF from, to;
    // Span has to come first, since the distance is measured to the ends it fills in. A failed
    // Span and a press too far away both end in StateIdle.
    if (Span(display, image, &from, &to)
        && PointToSegmentDistanceF(screen.x(), screen.y(), from, to, false) <= hitTolerance(ViewData)) {
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return 0;
}
