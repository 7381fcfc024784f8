// Self
#include "anno/basic/anno_box_shape.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Places, drags, draws, hit tests and stores a box of four corners, leaving the outline's look and
// its hit test to the derived class. A drag works on FixedCorner and MovingCorner: ResetTrackPoint
// loads them, the two tracking methods overwrite them for each pointer position, and
// CommitTrackedPoints rebuilds Points from them. HitTest leaves SelectedPoint and State behind,
// from which the tracking finds the corner that stays and OnDraw the handle to show.
CAnnoBoxShape::CAnnoBoxShape(int type)
    : CAnnoEx(type)
{ }

QPointF CAnnoBoxShape::ToDisplay(QPoint p, const platform::Rect &display, const platform::Rect &image)
{
    // Divides by the image size, so the callers here test both rectangles with IsValidRect first.
    const double sx = double(display.width()) / image.width();
    const double sy = double(display.height()) / image.height();
    // Image y runs upward on the display. With a display of top 0 and height 200 over an image of
    // top 0 and height 100, y = 10 gives 10 * 2 = 20 and lands at 200 - 20 = 180.
    return QPointF(geo::truncToInt((p.x() - image.left) * sx) + display.left,
                   display.top + display.height() - geo::truncToInt((p.y() - image.top) * sy));
}

platform::Pen CAnnoBoxShape::OutlinePen() const
{
    return platform::Pen::of(FadedColor(LineColor), float(Thickness));
}

bool CAnnoBoxShape::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (Points.empty()) {
        Points.push_back(p);
        return true;
    }
    if (Points.size() == 1) {
        const QPoint first = Points[0];
        // The second click completes the box at once: (10, 20) then (50, 60) stores (10, 20), (50,
        // 20), (10, 60), (50, 60).
        Points.insert(Points.end(), {QPoint(p.x(), first.y()), QPoint(first.x(), p.y()), p});
        return true;
    }
    Points.clear();
    return false;
}

bool CAnnoBoxShape::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (Points.size() != 4)
        return false;
    // Loads the stored diagonal, so a commit with no drag in between rebuilds the same box.
    FixedCorner = Points[0];
    MovingCorner = Points[3];
    return true;
}

bool CAnnoBoxShape::CommitTrackedPoints()
{
    if (Points.size() != 4)
        return false;
    // The corner that stayed becomes index 0 and the dragged one index 3, whichever handle was
    // held. After a drag of handle 1, the former corner 2 is found at index 0.
    Points = {FixedCorner, QPoint(MovingCorner.x(), FixedCorner.y()), QPoint(FixedCorner.x(), MovingCorner.y()),
              MovingCorner};
    return true;
}

bool CAnnoBoxShape::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A box still waiting for its second corner draws no outline here; DrawTrackingPoint shows
        // it while the user drags.
        if (Points.size() == 4)
            DrawShape(graphics, ToDisplay(Points[0], display, image), ToDisplay(Points[3], display, image));
        if (State == StateHandle) {
            if (const QPoint *dragged = GetPoint(SelectedPoint)) {
                const QPointF s = ToDisplay(*dragged, display, image);
                DrawAnchor(graphics, int(s.x()), int(s.y()));
            }
        }
        return true;
    });
}

bool CAnnoBoxShape::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (Points.size() == 1) {
        // One stored point means the box is being drawn for the first time, and the pressed corner
        // stays put.
        FixedCorner = Points[0];
    } else if (Points.size() == 4 && SelectedPoint >= 0 && SelectedPoint <= 3) {
        // Opposite corners have indices that add up to 3: handle 0 keeps corner 3, handle 1 keeps
        // corner 2.
        FixedCorner = Points[size_t(3 - SelectedPoint)]; // the opposite corner
    } else {
        // Nothing to drag is no failure; the working corners keep their values.
        return true;
    }
    MovingCorner = geo::ScreenToImagePoint(x, y, display, image);
    return WithOwnRendering(graphics, [&] {
        DrawShape(graphics, ToDisplay(FixedCorner, display, image), ToDisplay(MovingCorner, display, image));
        return true;
    });
}

bool CAnnoBoxShape::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (Points.size() != 4)
        return true;
    // Here x and y are an offset in image pixels, not a pointer position. It is added to the
    // untouched Points, so it must be the whole way since the press; successive calls do not add
    // up.
    FixedCorner = Points[0] + QPoint(x, y);
    MovingCorner = Points[3] + QPoint(x, y);
    return WithOwnRendering(graphics, [&] {
        DrawShape(graphics, ToDisplay(FixedCorner, display, image), ToDisplay(MovingCorner, display, image));
        return true;
    });
}

bool CAnnoBoxShape::NearSegment(QPoint screen, QPoint a, QPoint b) const
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
}

bool CAnnoBoxShape::NearBox(QPoint screen, std::initializer_list<QPointF> corners) const
{
    // The lines below read the first corner, which an empty list does not have.
    if (corners.size() == 0)
        return false;
    double left = corners.begin()->x(), right = left, top = corners.begin()->y(), bottom = top;
    for (const QPointF &c : corners) {
        left = std::min(left, c.x());
        right = std::max(right, c.x());
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
    }
    // The segment test reaches the tolerance from a chord, and never further than its own margin
    // (half the handle size less two) from the chord's box.
    const double margin = std::max(0.0, double(GetAnchorSize()) / 2.0 - 2.0);
    // The larger of the two distances counts, plus one pixel for rounding. A handle size of 10
    // gives a margin of 10 / 2 - 2 = 3; with a tolerance of 5 the box is widened by 5 + 1 = 6 on
    // each side.
    const double reach = std::max(margin, double(ViewData ? ViewData->HitTolerance : 5)) + 1.0;
    return screen.x() >= left - reach && screen.x() <= right + reach && screen.y() >= top - reach
        && screen.y() <= bottom + reach;
}

int CAnnoBoxShape::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Reset first, so that a miss or an early return cannot leave the state of an earlier hit.
    // SelectedPoint keeps its old value on a miss and has meaning only together with State.
    State = StateIdle;
    if (Points.size() != 4 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    // Handles go before the outline, since a corner can be within reach of both and should then
    // resize, not move. Where handles overlap, the lowest index wins.
    for (int i = 0; i < 4; ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - r, s.y() - r, s.x() + r, s.y() + r);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return 2;
        }
    }
    if (HitsOutline(screen, display, image)) {
        SelectedPoint = -1;
        State = StateWhole;
        return 1;
    }
    return 0;
}

bool CAnnoBoxShape::DrawShutter(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image, QPointF a, QPointF b)
{
    // The results of the two hooks are not looked at; the extra hook runs after the outline
    // whatever that returned, and so paints over it.
    DrawShutterOutline(graphics, display, image, a, b);
    DrawShutterExtra(graphics, display, image, a, b);
    return true;
}

bool CAnnoBoxShape::DrawShutterOutline(platform::Graphics &, const platform::Rect &, const platform::Rect &, QPointF,
                                       QPointF)
{
    return true;
}

bool CAnnoBoxShape::DrawShutterExtra(platform::Graphics &, const platform::Rect &, const platform::Rect &, QPointF,
                                     QPointF)
{
    return true;
}

QString CAnnoBoxShape::ToString() const
{
    // readPlainRecord expects exactly this field order; a change here needs the same change there.
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatPoints();
}

bool CAnnoBoxShape::FromString(const QString &record)
{
    // This read does not insist on four points, which is why the drawing, hit test and commit
    // methods check the count themselves.
    return annobasic::readPlainRecord(record, *this);
}

bool CAnnoBoxShape::IsComplete() const
{
    if (Points.size() != 4)
        return false;
    const QPointF span = StrayClickSpan(Points[0], Points[3]);
    // Both sides must exceed the tolerance: with a tolerance of 3, a span of 40 by 2 still counts
    // as incomplete.
    return span.x() > Tolerance && span.y() > Tolerance;
}
