// Self
#include "anno/basic/anno_free_line.h"

// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

// Converts the stroke's image points to display pixels for painting, moving and hit testing, and
// stores them as a record. Both drawing paths end in DrawPolyline, called inside WithOwnRendering.
// During a move DrawTrackingMove fills m_copy through CopyMoved and paints that copy, without
// assigning Points itself.
CAnnoFreeLine::CAnnoFreeLine()
    : CAnnoPointShape(AnnoFreeLine)
{ }

void CAnnoFreeLine::DrawPolyline(platform::Graphics &graphics, const QPolygonF &points)
{
    // A stroke with a single point has no segment to draw. The callers still return true, so this
    // does not count as a failed paint.
    if (points.size() < 2)
        return;
    platform::Pen pen = platform::Pen::of(platform::colorFromRef(LineColor), float(Thickness));
    DrawLinesWithPen(graphics, points, pen);
}

bool CAnnoFreeLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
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

bool CAnnoFreeLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    CopyMoved(QPoint(x, y));
    const QPolygonF screen(ToScreen(m_copy, display, image, false));
    return WithOwnRendering(graphics, [&] {
        DrawPolyline(graphics, screen);
        return true;
    });
}

int CAnnoFreeLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Reset before the rectangles are checked, so that an early return cannot leave the state of a
    // previous hit behind.
    State = StateIdle;
    if (!geo::AreValidRects(display, image))
        return 0;
    return HitStroke(screen, ToScreen(Points, display, image, false), false);
}

bool CAnnoFreeLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image) const
{
    return DrawFrameAnchors(graphics, display, image);
}

QString CAnnoFreeLine::ToString() const
{
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatPoints();
}

bool CAnnoFreeLine::FromString(const QString &record)
{
    return annobasic::readPlainRecord(record, *this);
}

bool CAnnoFreeLine::IsComplete() const
{
    // The second argument is the index of the last point, which is -1 for an empty stroke. The
    // lambda lends the geometry helper this object's own stray-click test.
    return linegeometry::IsStrokeComplete(Points, GetPointCount() - 1,
                                          [this](QPoint a, QPoint b) { return IsBeyondStrayClick(&a, &b); });
}
