// Self
#include "anno/basic/anno_free_line.h"

// std
#include <algorithm>
#include <climits>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

bool validRects(const platform::Rect &display, const platform::Rect &image)
{
    return geo::IsValidRect(display) && geo::IsValidRect(image);
}

} // namespace

CAnnoFreeLine::CAnnoFreeLine()
    : CAnnoEx(AnnoFreeLine)
{ }

void CAnnoFreeLine::DrawPolyline(platform::Graphics &graphics, const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    platform::Pen pen = platform::Pen::of(platform::colorFromRef(LineColor), float(Thickness));
    DrawLinesWithPen(graphics, points, pen);
}

bool CAnnoFreeLine::Draw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!validRects(display, image))
        return false;
    QPolygonF screen;
    screen.reserve(qsizetype(Points.size()));
    for (const QPoint &p : Points)
        screen.append(geo::ImageToScreenPointF(p.x(), p.y(), display, image));
    return WithOwnRendering(graphics, [&] {
        DrawPolyline(graphics, screen);
        return true;
    });
}

bool CAnnoFreeLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoFreeLine::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    Track.Reset(Points);
    return true;
}

bool CAnnoFreeLine::CommitTrackedPoints()
{
    Track.Commit(Points);
    return true;
}

bool CAnnoFreeLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!validRects(display, image))
        return false;
    QPolygonF screen;
    screen.reserve(qsizetype(Points.size()));
    for (const QPoint &p : Track.Moved(Points, QPoint(x, y)))
        screen.append(QPointF(geo::ImageToScreenPoint(p.x(), p.y(), display, image)));
    return WithOwnRendering(graphics, [&] {
        DrawPolyline(graphics, screen);
        return true;
    });
}

int CAnnoFreeLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    State = StateIdle;
    if (!validRects(display, image))
        return 0;
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    QPoint from;
    for (size_t i = 0; i < Points.size(); ++i) {
        const QPoint to = geo::ImageToScreenPoint(Points[i].x(), Points[i].y(), display, image);
        if (i > 0
            && PointToSegmentDistance(screen.x(), screen.y(), from.x(), from.y(), to.x(), to.y(), false) <= tolerance) {
            SelectedPoint = -1;
            State = StateWhole;
            return StateWhole;
        }
        from = to;
    }
    return 0;
}

bool CAnnoFreeLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!validRects(display, image) || Points.empty())
        return false;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const QPoint &p : Points) {
        const QPoint s = geo::ImageToScreenPoint(p.x(), p.y(), display, image);
        left = std::min(left, s.x());
        top = std::min(top, s.y());
        right = std::max(right, s.x());
        bottom = std::max(bottom, s.y());
    }
    BoundsRect = platform::Rect(left, top, right, bottom);
    // A hairline stroke would otherwise lie under the box's own line.
    if (Thickness == 1)
        BoundsRect.inflate(1, 1);
    graphics.gdiRectangle(QColor(147, 147, 147), 1, BoundsRect.toQRect());
    graphics.save();
    graphics.setSmoothingMode(SmoothingMode);
    graphics.setTextRenderingHint(TextRenderingHint);
    for (const QPoint corner : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)})
        DrawAnchor(graphics, corner.x(), corner.y());
    graphics.restore();
    return true;
}

QString CAnnoFreeLine::ToString() const
{
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatPoints();
}

bool CAnnoFreeLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, false, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}

bool CAnnoFreeLine::IsComplete() const
{
    return linegeometry::IsStrokeComplete(Points, GetPointCount() - 1, Tolerance);
}
