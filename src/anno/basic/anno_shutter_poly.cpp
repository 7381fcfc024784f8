// Self
#include "anno/basic/anno_shutter_poly.h"

// std
#include <climits>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"

namespace geo = annogeometry;

namespace {

// Draws, hit-tests and stores two shutters whose figure is a list of image points, one clicked
// vertex by vertex, the other drawn freehand. Points are converted to screen coordinates for each
// paint or hit test, so the stored figure does not depend on the zoom. Painting lays the mask
// first and the outline over it. A drag or move preview works on m_copy and leaves Points alone.
// For the polygon, the ended mark decides whether tracking shows a rubber band or a reshaped mask,
// so loading and copying have to carry it too.
constexpr int kPolygonTolerance = 60; // screen pixels one step of a polygon must exceed when drawn

} // namespace

// --- polygon ---

CAnnoShutterPolygon::CAnnoShutterPolygon()
    : CAnnoPointShape(AnnoShutterPolygon)
{
    Tolerance = kPolygonTolerance;
}

bool CAnnoShutterPolygon::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The comparison is made after conversion to image coordinates, so when zoomed in, clicks on
    // neighbouring screen pixels can count as the same vertex. Only the last vertex is compared;
    // returning to an earlier one is accepted.
    if (!Points.empty() && Points.back() == p)
        return false;
    Points.push_back(p);
    return true;
}

bool CAnnoShutterPolygon::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPolygon closed = ToScreen(Points, display, image, true);
    // The mask goes first: painted after the outline, it would cover the part of the line that
    // lies outside the figure.
    FillOutside(graphics, display, closed, false);
    DrawOutline(graphics, closed);
    if (State == StateHandle) {
        // The selected index may no longer name a point, hence the null check before the anchor is
        // drawn.
        if (const QPoint *dragged = GetPoint(SelectedPoint)) {
            const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
            DrawAnchorOnDC(graphics, s.x(), s.y());
        }
    }
    return true;
}

bool CAnnoShutterPolygon::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint current = geo::ScreenToImagePoint(x, y, display, image);
    if (!IsEnded()) {
        // The rubber band through the mouse back to the first vertex.
        if (!Points.empty()) {
            QPolygon band = ToScreen(Points, display, image, false);
            // band.first() needs a non-empty band, which the check on Points ensures. With a
            // single vertex the band runs to the mouse and back.
            band << QPoint(x, y) << band.first();
            DrawOutline(graphics, band);
        }
        return true;
    }
    // The dragged vertex is replaced in a fresh copy on every call, so successive mouse positions
    // do not add up and Points stays as it was. An index out of range previews the figure
    // unchanged.
    m_copy = Points;
    if (SelectedPoint >= 0 && SelectedPoint < int(m_copy.size()))
        m_copy[size_t(SelectedPoint)] = current;
    const QPolygon closed = ToScreen(m_copy, display, image, true);
    FillOutside(graphics, display, closed, true);
    DrawOutline(graphics, closed);
    return true;
}

bool CAnnoShutterPolygon::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                           const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    CopyMoved(QPoint(x, y));
    if (!m_copy.empty()) {
        const QPolygon closed = ToScreen(m_copy, display, image, true);
        // Here x and y act as a displacement: at (0, 0) nothing has moved yet and the mask stays
        // opaque, while any other offset blends it.
        FillOutside(graphics, display, closed, x != 0 || y != 0);
        DrawOutline(graphics, closed);
    }
    return true;
}

int CAnnoShutterPolygon::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Reset before the rectangle check, so that an earlier handle hit does not survive a call that
    // returns early.
    State = StateIdle;
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    // Left open so that each entry matches one vertex and i can serve as SelectedPoint; the
    // closing edge is requested from HitStroke instead.
    const QPolygon s = ToScreen(Points, display, image, false);
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    // Vertices are tried before edges, because a vertex also lies on its two edges and would
    // otherwise be taken for a stroke hit. Where handles overlap, the lowest index wins. With r =
    // 4, a vertex at (100, 50) is tested with the rectangle from (96, 46) to (104, 54).
    for (int i = 0; i < s.size(); ++i) {
        if (HitTestHandle(platform::Rect(s[i].x() - r, s[i].y() - r, s[i].x() + r, s[i].y() + r), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    return HitStroke(screen, s, true);
}

QString CAnnoShutterPolygon::ToString() const
{
    return annobasic::formatShutterRecord(*this);
}

bool CAnnoShutterPolygon::FromString(const QString &record)
{
    if (!annobasic::readShutterRecord(record, *this, 3, INT_MAX))
        return false;
    // Without this a loaded polygon would still count as being drawn, and dragging a vertex would
    // show the rubber band instead of the mask. It is reached only after a successful read.
    MarkEnded();
    return true;
}

bool CAnnoShutterPolygon::IsComplete() const
{
    if (Points.size() < 3)
        return false;
    // One long enough step is sufficient, and the closing step from last to first is not measured.
    // Vertices at x = 0, 30 and 100 on one row pass through the step of 70; at 0, 50 and 100 both
    // steps are 50 and the polygon is incomplete.
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        if (IsBeyondStrayClick(&Points[i], &Points[i + 1]))
            return true;
    }
    return false;
}

void CAnnoShutterPolygon::CopyFrom(const CAnnoShutterPolygon &other)
{
    CAnno::CopyFrom(other);
    // DrawTrackingPoint chooses its preview by this mark, so a copy of a finished polygon must be
    // finished as well.
    if (other.IsEnded())
        MarkEnded();
}

// --- free hand ---

CAnnoShutterFreeDraw::CAnnoShutterFreeDraw()
    : CAnnoPointShape(AnnoShutterFreeDraw)
{ }

bool CAnnoShutterFreeDraw::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    return DrawFrameAnchors(graphics, display, image);
}

bool CAnnoShutterFreeDraw::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    // The outline closes the gap between the last and the first point as the mask does, so
    // that the masked edge there is outlined like the rest.
    const QPolygon closed = ToScreen(Points, display, image, true);
    FillOutside(graphics, display, closed, false);
    DrawOutline(graphics, closed);
    return true;
}

bool CAnnoShutterFreeDraw::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    // The mouse position is not used: the preview shows just the points already stored, and fewer
    // than two make no line.
    if (Points.size() >= 2) {
        const QPolygon closed = ToScreen(Points, display, image, true);
        // With no point selected only the outline is drawn, so the image stays uncovered.
        if (SelectedPoint >= 0)
            FillOutside(graphics, display, closed, true);
        DrawOutline(graphics, closed);
    }
    return true;
}

bool CAnnoShutterFreeDraw::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    CopyMoved(QPoint(x, y));
    if (!m_copy.empty()) {
        const QPolygon closed = ToScreen(m_copy, display, image, true);
        FillOutside(graphics, display, closed, x != 0 || y != 0);
        DrawOutline(graphics, closed);
    }
    return true;
}

int CAnnoShutterFreeDraw::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    State = StateIdle;
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    // Both the conversion and the hit test leave the stroke open, so a click on the drawn closing
    // line does not count as a hit on it.
    return HitStroke(screen, ToScreen(Points, display, image, false), false);
}

QString CAnnoShutterFreeDraw::ToString() const
{
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatPoints();
}

bool CAnnoShutterFreeDraw::FromString(const QString &record)
{
    return annobasic::readPlainRecord(record, *this);
}

bool CAnnoShutterFreeDraw::IsComplete() const
{
    // The second argument is the index of the last point, 9 for a stroke of ten points. The lambda
    // passes addresses because IsBeyondStrayClick takes pointers, valid here for the length of the
    // call.
    return linegeometry::IsStrokeComplete(Points, GetPointCount() - 1,
                                          [this](QPoint a, QPoint b) { return IsBeyondStrayClick(&a, &b); });
}
