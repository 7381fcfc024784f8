// Self
#include "anno/basic/anno_arrow.h"

// std
#include <cstdlib>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Draws, edits, hit-tests and stores an arrow held as two image points, the tail first and the
// head second. DrawTrackingPoint and DrawTrackingMove draw from m_tracked and leave Points
// untouched until CommitTrackedPoints copies the pair over. HitTest sets State and SelectedPoint,
// which decide whether a drag moves one end and which end gets its anchor drawn. Stored and
// previewed arrows share drawBetween, which converts to display pixels before DrawArrow adds the
// head.
CAnnoArrow::CAnnoArrow()
    : CAnnoEx(AnnoArrow)
{
    RequiredPoints = 2;
}

bool CAnnoArrow::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (Points.size() != 2)
        return false;
    // Loads the preview with the present ends, so that a commit with no tracking draw before it
    // writes back the same points.
    m_tracked[0] = Points[0];
    m_tracked[1] = Points[1];
    return true;
}

bool CAnnoArrow::CommitTrackedPoints()
{
    if (Points.size() != 2)
        return false;
    // Copies without comparing, so m_tracked must already have been filled by ResetTrackPoint or a
    // tracking draw.
    Points[0] = m_tracked[0];
    Points[1] = m_tracked[1];
    return true;
}

void CAnnoArrow::DrawArrow(platform::Graphics &graphics, int x0, int y0, int x1, int y1, double size)
{
    // Widens the head for thick lines, which would otherwise swallow it: size 10 stays 10 at
    // thickness 2 and becomes 14 at thickness 4.
    if (Thickness > 2)
        size += Thickness;
    DrawStyledLine(graphics, x0, y0, x1, y1, 0);
    // The head is two strokes running back from (x1, y1), so swapping the end points turns the
    // arrow round.
    const auto [left, right] = basicgeo::ArrowHeadTips(x0, y0, x1, y1, size);
    DrawStyledLine(graphics, x1, y1, left.x(), left.y(), 0);
    DrawStyledLine(graphics, x1, y1, right.x(), right.y(), 0);
}

void CAnnoArrow::drawBetween(platform::Graphics &graphics, QPoint a, QPoint b, const platform::Rect &display,
                             const platform::Rect &image)
{
    const QPoint s0 = geo::ImageToScreenPoint(a.x(), a.y(), display, image);
    const QPoint s1 = geo::ImageToScreenPoint(b.x(), b.y(), display, image);
    DrawArrow(graphics, s0.x(), s0.y(), s1.x(), s1.y(), basicgeo::ArrowHeadSize(display, image, HeadSize));
}

bool CAnnoArrow::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Points.size() == 2)
            drawBetween(graphics, Points[0], Points[1], display, image);
        // Marks the end being dragged, over the arrow drawn just before.
        if (State == StateHandle) {
            if (const QPoint *dragged = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

// After the first click the line follows the pointer; on a finished arrow only a selected end
// does. In other cases nothing is drawn, m_tracked stays as it was and the result is still true.
bool CAnnoArrow::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    if (Points.size() == 1) {
        m_tracked[0] = Points[0];
        m_tracked[1] = p;
    } else if (Points.size() == 2 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        // The dragged end keeps its role: the tail stays the tail.
        m_tracked[0] = SelectedPoint == 0 ? p : Points[0];
        m_tracked[1] = SelectedPoint == 1 ? p : Points[1];
    } else {
        return true;
    }
    return WithOwnRendering(graphics, [&] {
        drawBetween(graphics, m_tracked[0], m_tracked[1], display, image);
        // Numbered anchors belong to the placing of points, so a drag of a finished arrow goes
        // without them.
        if (State == StateCollecting)
            DrawNumberedAnchors(graphics, display, image);
        return true;
    });
}

bool CAnnoArrow::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (Points.size() != 2)
        return true;
    // The offset is in image pixels and is added to the stored ends on each call, so it has to be
    // the total since the press. Equal shifts keep length and direction.
    m_tracked[0] = Points[0] + QPoint(x, y);
    m_tracked[1] = Points[1] + QPoint(x, y);
    return WithOwnRendering(graphics, [&] {
        drawBetween(graphics, m_tracked[0], m_tracked[1], display, image);
        return true;
    });
}

int CAnnoArrow::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // An unfinished arrow cannot be hit; it answers with the collecting state whatever the
    // position.
    if (int(Points.size()) != RequiredPoints) {
        State = StateCollecting;
        return StateCollecting;
    }
    State = StateIdle;
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    QPoint s[2];
    // Ends are tried before the line, because they lie on it and would otherwise never be picked.
    // The tail comes first and wins where both boxes overlap.
    for (int i = 0; i < 2; ++i) {
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(platform::Rect(s[i].x() - r, s[i].y() - r, s[i].x() + r, s[i].y() + r), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto near = [&](QPoint a, QPoint b) {
        return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
    };
    if (near(s[0], s[1]) || near(s[1], s[1])) {
        // No single end is selected, so DrawTrackingPoint leaves the arrow alone and the move goes
        // through DrawTrackingMove.
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    return 0;
}

QString CAnnoArrow::ToString() const
{
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatPoints();
}

bool CAnnoArrow::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // The count is checked before any point is read, and nothing reaches the object until all
    // reads succeed, so a refused record leaves the arrow unchanged.
    if (!annobasic::readHead(reader, false, &head) || head.pointCount != RequiredPoints
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}

bool CAnnoArrow::IsComplete() const
{
    // The size test comes first, since both elements are accessed right after it. Ends too close
    // together count as a stray click and not as an arrow.
    return Points.size() == 2 && IsBeyondStrayClick(&Points[0], &Points[1]);
}
