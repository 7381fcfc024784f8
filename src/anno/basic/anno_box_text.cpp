// Self
#include "anno/basic/anno_box_text.h"

// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Keeps a text in a box given by the diagonal Points[0] and Points[3], and handles its placing,
// dragging, hit testing and record. The derived class draws the frame with the text and decides
// what a press inside the box means. During a drag the diagonal lives in m_tracked, in image
// coordinates, and Points stays unchanged until CommitTrackedPoints. HitTest stores SelectedPoint
// and State, which the following drag and DrawDraggedHandle rely on.
CAnnoBoxText::CAnnoBoxText(int type)
    : CAnnoEx(type)
{ }

bool CAnnoBoxText::FlipPoints(bool vertical, int width, int height)
{
    basicgeo::FlipBox(Points, vertical, width, height);
    return true;
}

bool CAnnoBoxText::RotatePoints(bool direction, int width, int height)
{
    basicgeo::TurnBox(Points, direction, width, height);
    return true;
}

bool CAnnoBoxText::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    return basicgeo::AddBoxPoint(Points, geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
}

bool CAnnoBoxText::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (Points.size() != 4)
        return false;
    // Starts the working diagonal from the stored box, so a commit without any tracking call does
    // not pick up corners left from an earlier drag.
    m_tracked[0] = Points[0];
    m_tracked[1] = Points[3];
    return true;
}

bool CAnnoBoxText::CommitTrackedPoints()
{
    if (Points.size() != 4)
        return false;
    // The tracking methods put the corner that stays into m_tracked[0], so it becomes P0 whichever
    // handle was dragged.
    Points = basicgeo::BoxFromCorners(m_tracked[0], m_tracked[1]);
    return true;
}

// Reads Points[3] without a test; the caller must make sure that the box has its four points.
void CAnnoBoxText::ScreenCorners(const platform::Rect &display, const platform::Rect &image, QPoint *s0,
                                 QPoint *s3) const
{
    *s0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    *s3 = geo::ImageToScreenPoint(Points[3].x(), Points[3].y(), display, image);
}

void CAnnoBoxText::DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (State != StateHandle)
        return;
    if (const QPoint *dragged = GetPoint(SelectedPoint)) {
        const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
        DrawAnchorOnDC(graphics, s.x(), s.y());
    }
}

bool CAnnoBoxText::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const std::optional<QPoint> fixed = basicgeo::FixedBoxCorner(Points, SelectedPoint);
    // No fixed corner means that there is nothing to drag; m_tracked is left alone and the call
    // still succeeds.
    if (!fixed)
        return true;
    m_tracked[0] = *fixed;
    // The pointer is converted to a whole image pixel and back to the display below, so at a high
    // zoom the frame jumps from pixel to pixel and shows the box as the commit will store it.
    m_tracked[1] = geo::ScreenToImagePoint(x, y, display, image);
    const QPoint a = geo::ImageToScreenPoint(m_tracked[0].x(), m_tracked[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(m_tracked[1].x(), m_tracked[1].y(), display, image);
    DrawTracking(graphics, a, b, true);
    return true;
}

bool CAnnoBoxText::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                    const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (Points.size() != 4)
        return true;
    // The offset is in image pixels and counts from the stored box, not from the last call, so
    // repeated calls do not accumulate.
    m_tracked[0] = Points[0] + QPoint(x, y);
    m_tracked[1] = Points[3] + QPoint(x, y);
    const QPoint a = geo::ImageToScreenPoint(m_tracked[0].x(), m_tracked[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(m_tracked[1].x(), m_tracked[1].y(), display, image);
    DrawTracking(graphics, a, b, false);
    return true;
}

int CAnnoBoxText::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image) || Points.size() != 4) {
        State = StateIdle;
        return 0;
    }
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    QPoint s[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner is stored as the loop goes. When no handle is hit all four are filled, as
        // the side and inside tests below need them.
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(platform::Rect(s[i].x() - r, s[i].y() - r, s[i].x() + r, s[i].y() + r), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto dist = [&](QPoint a, QPoint b) {
        return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false);
    };
    // Sides go before the interior: a press just inside an edge lies in the box too, and would
    // otherwise get InsideResult instead of a move.
    if (basicgeo::NearBoxSide(s, dist, tolerance)) {
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    // P3 may lie to the left of or above P0 on the display, depending on how the box was dragged
    // open, so the rectangle is normalised before the test.
    if (basicgeo::NormalizedBox(s[0], s[3]).contains(screen)) {
        SelectedPoint = -1;
        // The same number serves as the state and as the result, so InsideResult must return a
        // valid State value.
        State = InsideResult();
        return State;
    }
    State = StateIdle;
    return 0;
}

bool CAnnoBoxText::IsComplete() const
{
    if (Points.size() != 4)
        return false;
    const QPointF span = StrayClickSpan(Points[0], Points[3]);
    return span.x() > Tolerance && span.y() > Tolerance;
}

QString CAnnoBoxText::FormatExtra() const
{
    return annorecord::field(m_text);
}

QString CAnnoBoxText::BoxRecord() const
{
    // The text stands between style and points. ReadBoxRecord takes the fields in this order, and
    // the two must change together.
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatExtra() + FormatPoints();
}

bool CAnnoBoxText::ReadBoxRecord(annorecord::Reader &reader)
{
    annobasic::RecordHead head;
    QString text;
    std::vector<QPoint> points;
    // The point count comes with the head, ahead of the text, and is checked before any point is
    // read. On success the reader stands behind the last point, so a caller can go on to read a
    // trailer.
    if (!annobasic::readHead(reader, false, &head) || !reader.readText(&text) || head.pointCount != 4
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    m_text = text;
    return true;
}

void CAnnoBoxText::CopyBoxFrom(const CAnnoBoxText &other)
{
    // The base copy knows nothing of m_text, so the text is copied separately.
    CAnno::CopyFrom(other);
    m_text = other.m_text;
}
