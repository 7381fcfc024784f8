// Self
#include "anno/basic/anno_shutter_box.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/anno_point_shape.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// Builds, drags, draws and hit-tests box-shaped shutters, which black out the display outside a
// rectangle or an ellipse. The base class runs the whole interaction from two opposite corners,
// Points[0] and Points[3], and the subclasses supply the shape, the outline and the rule for a
// dragged handle. Tracking changes only m_fixed and m_moving; CommitTrackedPoints then rebuilds
// all the points from them. ResetTrackPoint loads the pair from the current points.
constexpr int kShutterTolerance = 60; // screen pixels a shutter must exceed on both sides when drawn

QPoint toScreen(QPoint p, const platform::Rect &display, const platform::Rect &image)
{
    return geo::ImageToScreenPoint(p.x(), p.y(), display, image);
}

// A corner dragged past the opposite one would give a negative width or height; normalizing turns
// that into the same box with positive sizes.
QRectF boxOf(QPointF a, QPointF b)
{
    return QRectF(a, b).normalized();
}

} // namespace

CAnnoShutterBox::CAnnoShutterBox(int type, int pointCount)
    : CAnnoEx(type)
    , m_pointCount(pointCount)
{
    // This is the least size for a finished shutter, read by IsComplete. Hit tests use the
    // HitTolerance of the view data instead.
    Tolerance = kShutterTolerance;
}

// The first press stores one corner and the second expands both into the full set, 8 points for
// the rectangle and 4 for the ellipse. A further call empties the list and answers false, so the
// press after it starts a new box.
bool CAnnoShutterBox::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (Points.empty()) {
        Points.push_back(p);
        return true;
    }
    if (Points.size() == 1) {
        Points = PointsFromCorners(Points[0], p);
        return true;
    }
    Points.clear();
    return false;
}

bool CAnnoShutterBox::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    // With an incomplete set there is no Points[3] to read, so m_fixed and m_moving keep their old
    // values.
    if (int(Points.size()) != m_pointCount)
        return false;
    m_fixed = Points[0];
    m_moving = Points[3];
    return true;
}

bool CAnnoShutterBox::CommitTrackedPoints()
{
    if (int(Points.size()) != m_pointCount)
        return false;
    // The points are rebuilt as a set, so handles in between follow the new corners and a drag
    // never has to update them itself.
    Points = PointsFromCorners(m_fixed, m_moving);
    return true;
}

bool CAnnoShutterBox::RotatePoints(bool direction, int width, int height)
{
    CAnnoEx::RotatePoints(direction, width, height);
    // The corners turn with the image; the other points are rebuilt so that they keep their
    // roles (1 = (x3, y0), 2 = (x0, y3), the middles).
    if (int(Points.size()) == m_pointCount)
        Points = PointsFromCorners(Points[0], Points[3]);
    return true;
}

void CAnnoShutterBox::FillShutterOutside(platform::Graphics &graphics, const platform::Rect &display, QPoint a,
                                         QPoint b, bool blend)
{
    FillShutterMask(graphics, *this, m_rgn, display, Shape(a, b), blend);
}

bool CAnnoShutterBox::DrawShutter(platform::Graphics &graphics, const platform::Rect &display, QPoint a, QPoint b)
{
    FillShutterOutside(graphics, display, a, b, false);
    DrawShutterOutline(graphics, a, b);
    return true;
}

bool CAnnoShutterBox::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    // Only the two opposite corners are converted; the outline and the mask are derived from them,
    // which keeps both on the same edges.
    if (int(Points.size()) == m_pointCount)
        DrawShutter(graphics, display, toScreen(Points[0], display, image), toScreen(Points[3], display, image));
    if (State == StateHandle) {
        if (const QPoint *dragged = GetPoint(SelectedPoint)) {
            const QPoint s = toScreen(*dragged, display, image);
            DrawAnchorOnDC(graphics, s.x(), s.y());
        }
    }
    return true;
}

bool CAnnoShutterBox::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint current = geo::ScreenToImagePoint(x, y, display, image);
    // One point means the box is still being drawn, from that point to the mouse. Otherwise the
    // subclass works out both corners from Points and SelectedPoint. Points itself stays
    // unchanged, so each mouse move starts from the original box and an uncommitted drag leaves no
    // trace. When the handle gives no corners, nothing is drawn and the answer is still true.
    if (Points.size() == 1) {
        m_fixed = Points[0];
        m_moving = current;
    } else if (const auto corners = DragCorners(current)) {
        m_fixed = corners->first;
        m_moving = corners->second;
    } else {
        return true;
    }
    const QPoint a = toScreen(m_fixed, display, image);
    const QPoint b = toScreen(m_moving, display, image);
    // Creation draws a rubber band; a handle drag shows the image through the mask.
    if (Points.size() != 1 && SelectedPoint >= 0)
        FillShutterOutside(graphics, display, a, b, true);
    DrawShutterOutline(graphics, a, b);
    return true;
}

bool CAnnoShutterBox::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (int(Points.size()) != m_pointCount)
        return true;
    // The offset is the total since the drag began, in image pixels, and is added to the unchanged
    // points, so calls do not accumulate.
    m_fixed = Points[0] + QPoint(x, y);
    m_moving = Points[3] + QPoint(x, y);
    const QPoint a = toScreen(m_fixed, display, image);
    const QPoint b = toScreen(m_moving, display, image);
    // The mask turns see-through only once there is a real offset; at (0, 0) it stays opaque, so a
    // press without movement does not reveal the hidden image.
    FillShutterOutside(graphics, display, a, b, x != 0 || y != 0);
    DrawShutterOutline(graphics, a, b);
    return true;
}

bool CAnnoShutterBox::NearSegment(QPoint screen, QPoint a, QPoint b) const
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
}

int CAnnoShutterBox::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Reset first, so every miss, including one for invalid rectangles or an incomplete set,
    // leaves the shutter idle.
    State = StateIdle;
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image) || int(Points.size()) != m_pointCount)
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    // HandleCount must not exceed the number of points, as it indexes them directly. Handles go
    // before the outline because they lie on or near it and would otherwise be taken as a grab of
    // the whole.
    for (int i = 0; i < HandleCount(); ++i) {
        const QPoint s = toScreen(Points[size_t(i)], display, image);
        if (HitTestHandle(platform::Rect(s.x() - r, s.y() - r, s.x() + r, s.y() + r), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    if (HitsOutline(screen, toScreen(Points[0], display, image), toScreen(Points[3], display, image))) {
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    return 0;
}

QString CAnnoShutterBox::ToString() const
{
    return annobasic::formatShutterRecord(*this);
}

bool CAnnoShutterBox::FromString(const QString &record)
{
    return annobasic::readShutterRecord(record, *this, m_pointCount, m_pointCount);
}

bool CAnnoShutterBox::IsComplete() const
{
    if (int(Points.size()) != m_pointCount)
        return false;
    const QPointF span = StrayClickSpan(Points[0], Points[3]);
    // Both sides must be strictly larger than the tolerance of 60: 200 by 60 is refused, 61 by 61
    // is accepted.
    return span.x() > Tolerance && span.y() > Tolerance;
}

// --- rectangle ---

CAnnoShutterRect::CAnnoShutterRect()
    : CAnnoShutterBox(AnnoShutterRect, 8)
{ }

platform::Path CAnnoShutterRect::Shape(QPointF a, QPointF b) const
{
    platform::Path path;
    path.addRectangle(boxOf(a, b));
    return path;
}

void CAnnoShutterRect::DrawShutterOutline(platform::Graphics &graphics, QPoint a, QPoint b)
{
    // The pen outline takes the normalized box, so its position agrees with the path from Shape
    // even when the corners are crossed.
    graphics.gdiRectangle(platform::colorFromRef(LineColor), Thickness, basicgeo::NormalizedBox(a, b).toQRect());
}

std::vector<QPoint> CAnnoShutterRect::PointsFromCorners(QPoint first, QPoint second) const
{
    return basicgeo::ShutterRectPoints(first, second);
}

std::optional<std::pair<QPoint, QPoint>> CAnnoShutterRect::DragCorners(QPoint current) const
{
    return basicgeo::ShutterRectDrag(Points, SelectedPoint, current);
}

bool CAnnoShutterRect::HitsOutline(QPoint screen, QPoint a, QPoint b) const
{
    // The corners follow the order of the stored points: (10, 10) and (50, 30) give (10, 10), (50,
    // 10), (10, 30), (50, 30), so neighbours in the array are not always joined by a side.
    const QPoint s[4] = {a, QPoint(b.x(), a.y()), QPoint(a.x(), b.y()), b};
    const auto dist = [&](QPoint p, QPoint q) {
        return PointToSegmentDistance(screen.x(), screen.y(), p.x(), p.y(), q.x(), q.y(), false);
    };
    return basicgeo::NearBoxSide(s, dist, ViewData ? ViewData->HitTolerance : 5);
}

// --- ellipse ---

CAnnoShutterEllipse::CAnnoShutterEllipse()
    : CAnnoShutterBox(AnnoShutterEllipse, 4)
{ }

platform::Path CAnnoShutterEllipse::Shape(QPointF a, QPointF b) const
{
    platform::Path path;
    path.addEllipse(boxOf(a, b));
    return path;
}

void CAnnoShutterEllipse::DrawShutterOutline(platform::Graphics &graphics, QPoint a, QPoint b)
{
    graphics.gdiEllipse(platform::colorFromRef(LineColor), Thickness, basicgeo::NormalizedBox(a, b).toQRect());
}

std::vector<QPoint> CAnnoShutterEllipse::PointsFromCorners(QPoint first, QPoint second) const
{
    return basicgeo::BoxFromCorners(first, second);
}

std::optional<std::pair<QPoint, QPoint>> CAnnoShutterEllipse::DragCorners(QPoint current) const
{
    // The corner found here stays put and the mouse becomes the other one. With no such corner for
    // the selected index the result is empty, and DrawTrackingPoint then draws nothing.
    const std::optional<QPoint> fixed = basicgeo::FixedBoxCorner(Points, SelectedPoint);
    if (!fixed)
        return std::nullopt;
    return std::make_pair(*fixed, current);
}

bool CAnnoShutterEllipse::HitsOutline(QPoint screen, QPoint a, QPoint b) const
{
    // 50 chords of 7.2 degrees.
    const QRectF box = boxOf(a, b);
    // The chords lie in the box: a point farther from it than the segment test reaches (the
    // tolerance, or the margin of half the handle size less two) hits none.
    const double margin = std::max(0.0, double(GetAnchorSize()) / 2.0 - 2.0);
    // With a handle size of 9 the margin is 2.5, so a tolerance of 5 decides and the reach is 6;
    // with a size of 20 the margin of 8 decides and it is 9. The added pixel covers the fraction
    // that at() cuts off a chord end.
    const double reach = std::max(margin, double(ViewData ? ViewData->HitTolerance : 5)) + 1.0;
    if (!box.adjusted(-reach, -reach, reach, reach).contains(QPointF(screen)))
        return false;
    const QPointF c = box.center();
    // Step 0 is the rightmost point: a box 100 wide centred on (50, 40) gives (100, 40). Step 50
    // is a full 360 degrees and returns to it within a pixel, so the last chord closes the
    // ellipse.
    const auto at = [&](int k) {
        const double t = k * 7.2 * 3.141592 / 180.0;
        return QPoint(int(c.x() + box.width() / 2 * std::cos(t)), int(c.y() + box.height() / 2 * std::sin(t)));
    };
    for (int k = 0; k < 50; ++k) {
        if (NearSegment(screen, at(k), at(k + 1)))
            return true;
    }
    return false;
}
