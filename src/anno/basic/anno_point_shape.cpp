// Self
#include "anno/basic/anno_point_shape.h"

// Local
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Holds what shapes with any number of points share: painting the area outside a figure, outlines,
// stroke hit tests and selection frames. Moves go through m_copy: ResetTrackPoint fills it,
// CopyMoved shifts it, and CommitTrackedPoints writes it back to Points. For a mask, the region is
// stored before filling, because a blended fill is given only the graphics, and FillOutside passes
// the shutter's own m_rgn as that region.
void FillShutterMask(platform::Graphics &graphics, CAnnoEx &shutter, platform::Path &region,
                     const platform::Rect &display, const platform::Path &shape, bool blend)
{
    region = basicgeo::ShutterMask(display, shape);
    graphics.save();
    // Smoothing is switched off between save and restore, so the mask gets hard edges and later
    // drawing keeps its own mode.
    graphics.setSmoothingMode(platform::SmoothingMode::None);
    if (blend)
        shutter.FillShutterRegion(graphics);
    else
        graphics.fillPath(platform::Brush::solid(Qt::black), region);
    graphics.restore();
}

CAnnoPointShape::CAnnoPointShape(int type)
    : CAnnoEx(type)
{ }

bool CAnnoPointShape::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    m_copy = Points;
    return true;
}

bool CAnnoPointShape::CommitTrackedPoints()
{
    // Bounded by both lists: a copy of three entries against five points changes the first three,
    // and no point is ever added or removed.
    for (size_t i = 0; i < m_copy.size() && i < Points.size(); ++i)
        Points[i] = m_copy[i];
    return true;
}

bool CAnnoPointShape::RotateAboutImageCentre(double angle, int width, int height)
{
    basicgeo::RotateAboutImageCentre(Points, angle, width, height);
    return true;
}

QPolygon CAnnoPointShape::ToScreen(const std::vector<QPoint> &points, const platform::Rect &display,
                                   const platform::Rect &image, bool closed) const
{
    QPolygon screen;
    screen.reserve(qsizetype(points.size()) + 1);
    for (const QPoint &p : points)
        screen << geo::ImageToScreenPoint(p.x(), p.y(), display, image);
    // A closed triangle comes back as four positions. An empty list stays empty, as there is no
    // first point to repeat.
    if (closed && !screen.isEmpty())
        screen << screen.first();
    return screen;
}

// Starts from Points each time, so the offset is the total since the drag began and repeated calls
// do not add up.
void CAnnoPointShape::CopyMoved(QPoint offset)
{
    m_copy = Points;
    for (QPoint &p : m_copy)
        p += offset;
}

void CAnnoPointShape::DrawOutline(platform::Graphics &graphics, const QPolygon &screen)
{
    if (screen.size() >= 2)
        graphics.gdiPolyline(platform::colorFromRef(LineColor), Thickness, screen);
}

int CAnnoPointShape::HitStroke(QPoint screen, const QPolygon &stroke, bool closed)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto dist = [&](QPoint a, QPoint b) {
        return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false);
    };
    // The segment index itself is dropped: a hit anywhere grabs the whole stroke, hence -1.
    if (stroke.size() >= 2 && basicgeo::NearPolylineSegment(stroke, closed, dist, tolerance) >= 0) {
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return 0;
}

bool CAnnoPointShape::DrawFrameAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image) || Points.empty())
        return false;
    const platform::Rect box = basicgeo::PointsBounds(ToScreen(Points, display, image, false));
    // The stored frame may be widened, but the corner handles below still use the plain box.
    m_frame = box;
    if (Thickness == 1)
        m_frame.inflate(1, 1);
    graphics.gdiRectangle(QColor(147, 147, 147), 1,
                          QRect(m_frame.left, m_frame.top, m_frame.width() + 1, m_frame.height() + 1));
    for (const QPoint corner : {QPoint(box.left, box.top), QPoint(box.right, box.top), QPoint(box.left, box.bottom),
                                QPoint(box.right, box.bottom)})
        DrawAnchorOnDC(graphics, corner.x(), corner.y());
    return true;
}

void CAnnoPointShape::FillOutside(platform::Graphics &graphics, const platform::Rect &display, const QPolygon &screen,
                                  bool blend)
{
    platform::Path figure;
    // With fewer than three points the figure stays empty, so nothing is cut out and the whole
    // display is masked.
    if (screen.size() >= 3)
        figure.addPolygon(QPolygonF(screen));
    FillShutterMask(graphics, *this, m_rgn, display, figure, blend);
}
