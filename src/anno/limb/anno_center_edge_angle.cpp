// Self
#include "anno/limb/anno_center_edge_angle.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Takes clicks for a reference line and two hip sides, draws a fitted circle and an angle for each
// side, and lets the user drag the parts. AddPoint stores image points and adds each label point
// itself, from the rectangle the last paint left, so it relies on a paint before the click that
// ends a side. Both drawing methods go through DrawSide, which gets its number from SideAngle and
// returns the label's rectangle. HitPart tests those same rectangles, and MovePart acts on the
// codes HitPart returns.
CAnnoCenterEdgeAngle::CAnnoCenterEdgeAngle()
    : CAnnoFemoralSymmetry(Identity {AnnoCenterEdgeAngle, 12, 0})
{
    IndexList = {6, 11};
    IndexList2 = {2, 3, 4, 7, 8, 9};
}

CAnnoCenterEdgeAngle::~CAnnoCenterEdgeAngle() = default;

bool CAnnoCenterEdgeAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    const int n = GetPointCount();
    if ((n == 4 && !limbgeo::CircleThrough(ImageOf(2), ImageOf(3), QPointF(p), nullptr))
        || (n == 9 && !limbgeo::CircleThrough(ImageOf(7), ImageOf(8), QPointF(p), nullptr)))
        return RefuseClick(ClickRefusal::MeasuresNothing); // a third rim point on a line with the first two
    Points.push_back(p);
    // The label starts where the automatic label stood; a side whose drawing stopped (its third
    // rim point on the second) showed none, and its label starts at the edge just placed.
    const auto labelPoint = [&](const platform::Rect &label) {
        return label.isEmpty() ? p : LabelPointOf(label, display, image);
    };
    if (GetPointCount() == 6) {
        Points.push_back(labelPoint(firstLabelRect));
    } else if (GetPointCount() == 11) {
        Points.push_back(labelPoint(secondLabelRect));
        // The first side's label as the figure with both sides laid it out, where it stood
        // where the first side alone left it, under what the second side drew there.
        if (!firstLabelRect.isEmpty())
            Points[6] = LabelPointOf(firstLabelRect, display, image);
    }
    return true;
}

QPoint CAnnoCenterEdgeAngle::RemoveLastPoint()
{
    // A count of 7 or 12 ends in a label that came with its edge, so both go: 12 falls to 10, and
    // the returned point is the edge. Removing the label alone would leave a count of 6 or 11,
    // where AddPoint never stops.
    if (GetPointCount() == 7 || GetPointCount() == 12)
        CAnno::RemoveLastPoint();
    return CAnno::RemoveLastPoint();
}

double CAnnoCenterEdgeAngle::SideAngle(QPointF a, QPointF b, QPointF c, QPointF edge, bool *defined) const
{
    QPointF centre;
    // Each point is scaled before the fit, because with unequal spacing a circle through the
    // pixels is not one in millimetres. Without a circle the result is 0, so a caller that must
    // tell this from a true zero passes defined.
    const bool circle = limbgeo::CircleThrough(ImageToMeasure(a), ImageToMeasure(b), ImageToMeasure(c), &centre);
    if (defined)
        *defined = circle;
    if (!circle)
        return 0;
    return limbgeo::CenterEdgeAngle(ImageToMeasure(ImageOf(0)), ImageToMeasure(ImageOf(1)), centre,
                                    ImageToMeasure(edge));
}

platform::Rect CAnnoCenterEdgeAngle::DrawSide(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image, QPointF ra, QPointF rb, QPointF rc,
                                              const QPointF *edge, QPointF labelPos)
{
    QPointF C;
    if (!DrawHeadCircle(graphics, ra, rb, rc, &C))
        return platform::Rect();
    const QPointF s0 = ScreenOf(0, display, image), s1 = ScreenOf(1, display, image);
    const QPointF F = s0 == s1 ? s0 : geo::GetPerpendicularFootF(C, s0, s1);
    // Twice the centre's distance from the line, away from it.
    const double d = 2.0 * geo::truncToInt(GetPixelDistanceF(C, F));
    // A centre at (100, 300) over a line at y = 400 gives d = 200 and up = (0, -100), so Q is
    // (100, 100). With the centre on the line, up has no length to divide by; the substitute (0,
    // -1) keeps Q finite, and Q falls on C since d is 0.
    QPointF up = C - F;
    if (up == QPointF(0, 0))
        up = QPointF(0, -1);
    const QPointF Q = C + up * (d / std::hypot(up.x(), up.y()));
    DrawLineARGB(graphics, C, Q, LineColor, float(Thickness) / 2.0f, 1);
    if (!edge)
        return platform::Rect();
    const auto toImage = [&](QPointF s) { return geo::MapScreenToImageF(s, display, image); };
    const double value = SideAngle(toImage(ra), toImage(rb), toImage(rc), toImage(*edge));
    return DrawAngleWithValue(graphics, C, Q, *edge, labelPos, value, true);
}

void CAnnoCenterEdgeAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const int n = GetPointCount();
    const QPointF T = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawExtendedLine(graphics, display, image, s(0), T);
    if (n < 2)
        return;
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    // first is the index of the side's first rim point, 2 or 7. With n at first + 2 the cursor
    // stands in for the third rim point, at first + 3 for the edge.
    const auto side = [&](int first, platform::Rect &label) {
        const QPointF rc = n >= first + 3 ? s(first + 2) : T;
        const QPointF rb = s(first + 1);
        if (!IsPointMovedF(&rb, &rc)) {
            label = platform::Rect(); // no label is shown
            return false;
        }
        if (n < first + 3) {
            DrawSide(graphics, display, image, s(first), rb, rc, nullptr, QPointF());
            return true;
        }
        const QPointF edge = n >= first + 4 ? s(first + 3) : T;
        // (-1, -1) asks for the automatic place even when P6 already exists, so firstLabelRect
        // stays current until AddPoint reads it again at the last click.
        label = DrawSide(graphics, display, image, s(first), rb, rc, &edge, QPointF(-1, -1));
        return true;
    };
    if (n >= 4 && !side(2, firstLabelRect))
        return;
    if (n >= 9)
        side(7, secondLabelRect);
}

void CAnnoCenterEdgeAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    const QPointF e1 = s(5), e2 = s(10);
    firstLabelRect = DrawSide(graphics, display, image, s(2), s(3), s(4), &e1, s(6));
    secondLabelRect = DrawSide(graphics, display, image, s(7), s(8), s(9), &e2, s(11));
}

int CAnnoCenterEdgeAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The first match wins: labels may lie over the line or a circle, and the circles come last
    // because their whole inside counts.
    if (firstLabelRect.contains(screen))
        return -5;
    if (secondLabelRect.contains(screen))
        return -6;
    if (PointToSegmentDistanceF(screen.x(), screen.y(), ScreenOf(0, display, image), ScreenOf(1, display, image), false)
        <= tolerance)
        return -2;
    if (InsideCircle(screen, display, image, 2, 3, 4))
        return -3;
    if (InsideCircle(screen, display, image, 7, 8, 9))
        return -4;
    return 0;
}

void CAnnoCenterEdgeAngle::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    // The label takes the edge's step, which has to be worked out before the edge is overwritten;
    // afterwards the difference would be zero.
    if (handle == 5)
        MovePoint(6, p - *dragged);
    else if (handle == 10)
        MovePoint(11, p - *dragged);
    *dragged = p;
}

void CAnnoCenterEdgeAngle::MovePart(int code, QPoint d)
{
    switch (code) {
    case -2:
        MoveByDelta(LastTrackPoint + d);
        return;
    // The rim points share one step, so the circle keeps its size; the edge and the label stay
    // put, and the angle follows the new centre.
    case -3:
        for (int i : {2, 3, 4})
            MovePoint(i, d);
        return;
    case -4:
        for (int i : {7, 8, 9})
            MovePoint(i, d);
        return;
    case -5:
        MovePoint(6, d);
        return;
    case -6:
        MovePoint(11, d);
        return;
    default:
        return;
    }
}
