// Self
#include "anno/limb/anno_iliac_angle.h"

// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Measures two free lines against one reference line, from six clicks that become eight points.
// While placing, DrawPlacingFigure stores the label rectangles, and AddPoint turns them into label
// points, so a label starts where it was last drawn. Once complete, DrawCompleteFigure refreshes
// the same rectangles, and HitPart reads them to choose the code that MovePart acts on.
CAnnoIliacAngle::CAnnoIliacAngle()
    : CAnnoAcetabularAngle(Identity {AnnoIliacAngle, 8, 1})
{
    // P4 and P7 are the label points, which AddPoint inserts without a click of their own.
    IndexList = {4, 7};
}

CAnnoIliacAngle::~CAnnoIliacAngle() = default;

bool CAnnoIliacAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // An empty rectangle, as DrawPlacingFigure leaves for a line too short to measure, is replaced
    // by a point halfway between the line's start and the click: (100, 40) and (104, 40) give
    // (102, 40).
    const auto label = [&](platform::Rect &rect, int first) {
        if (rect.isEmpty()) {
            const QPoint a = geo::ImageToScreenPoint(Points[size_t(first)].x(), Points[size_t(first)].y(), display,
                                                     image);
            const QPoint m = geo::GetMidPoint(a, screen);
            rect = platform::Rect(m.x(), m.y(), m.x(), m.y());
        }
        Points.push_back(LabelPointOf(rect, display, image));
    };
    // The count already includes this click. The fourth click makes 4 and its label becomes P4;
    // the sixth makes 7, as that label counts too, and its label becomes P7.
    if (GetPointCount() == 4)
        label(firstLabelRect, 2);
    else if (GetPointCount() == 7)
        label(secondLabelRect, 5);
    return true;
}

QPoint CAnnoIliacAngle::RemoveLastPoint()
{
    // At 5 or 8 points the last one is a label, so it goes together with the click before it: 5
    // drops to 3 and 8 to 6.
    if (GetPointCount() == 5 || GetPointCount() == 8)
        CAnno::RemoveLastPoint();
    return CAnno::RemoveLastPoint();
}

platform::Rect CAnnoIliacAngle::DrawAngleWithLabel(platform::Graphics &graphics, QPointF vertex, QPointF reference,
                                                   QPointF arm, QPointF labelPos)
{
    return DrawAngleWithValue(graphics, vertex, reference, arm, labelPos, MeasureAngle(vertex, reference, arm), false);
}

// ref has to be one of l and r, since the parallel case finds the opposite end by comparing it
// with l.
platform::Rect CAnnoIliacAngle::DrawSide(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image, QPointF l, QPointF r, QPointF ref, QPointF a,
                                         QPointF b, QPointF labelPos)
{
    DrawExtendedLine(graphics, display, image, a, b);
    QPointF vertex;
    // A side line all but parallel to the reference crosses it far off any image: its label
    // there would overflow the whole-pixel label point the record keeps.
    if (limbgeo::LineCrossing(l, r, a, b, &vertex) && IsSaneCoordinate(vertex.x()) && IsSaneCoordinate(vertex.y()))
        return DrawAngleWithLabel(graphics, vertex, ref, b, labelPos);
    // Parallel to the reference: no vertex to draw the angle at.
    const QPointF other = ref == l ? r : l;
    // The order of a and b counts here: a line drawn towards the ref side reads 0, one drawn the
    // other way 180. A crossing refused as too far off also ends up here, so the value can lie
    // slightly off these two.
    const double value
        = limbgeo::AngleBetweenDirections(ToMeasure(ref) - ToMeasure(other), ToMeasure(b) - ToMeasure(a));
    if (labelPos == QPointF(-1, -1))
        labelPos = geo::GetMidPointF(a, b);
    return DrawLabelBoxF(graphics, labelPos, labelPos, limbgeo::AngleText(value));
}

void CAnnoIliacAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image)
{
    const int n = GetPointCount();
    const int e = GetExtensionLength(display, image);
    const QPointF T = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawExtendedLine(graphics, display, image, s(0), T);
    if (n < 2)
        return;
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    const QPointF L = LeftReference(s(0), s(1), e), R = RightReference(s(0), s(1), e);
    // first is the index of the line's start; until its end is placed, the pointer stands in for
    // it.
    const auto side = [&](int first, bool placed, platform::Rect &label, QPointF ref) {
        const QPointF A = s(first), B = placed ? s(first + 1) : T;
        if (!IsPointMovedF(&A, &B)) {
            // Nothing to measure yet: a click now starts the label at the line's middle.
            label = platform::Rect();
            return false;
        }
        label = DrawSide(graphics, display, image, L, R, ref, A, B, QPointF(-1, -1));
        return true;
    };
    if (n >= 3 && !side(2, n >= 4, firstLabelRect, L))
        return;
    // The first five points are the reference, the first side and its label, so the second side
    // starts with the sixth.
    if (n >= 6)
        side(5, n == 7, secondLabelRect, R);
}

void CAnnoIliacAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image)
{
    const int e = GetExtensionLength(display, image);
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    const QPointF L = LeftReference(s(0), s(1), e), R = RightReference(s(0), s(1), e);
    // States 0 to 3 settle the ends outright, the later ones by the ends' screen heights. In state
    // 4 with L.y 200 and R.y 120 the first side takes R. A level reference gives the first side L
    // in states 4, 5 and 7, and R in state 6.
    bool firstTakesLeft = true;
    switch (RotateState) {
    case 0:
    case 2:
        firstTakesLeft = true;
        break;
    case 1:
    case 3:
        firstTakesLeft = false;
        break;
    case 4:
        firstTakesLeft = !(L.y() > R.y());
        break;
    case 5:
    case 7:
        firstTakesLeft = !(R.y() > L.y());
        break;
    case 6:
        firstTakesLeft = R.y() > L.y();
        break;
    default:
        // An unknown state: the three lines only.
        DrawExtendedLine(graphics, display, image, s(2), s(3));
        DrawExtendedLine(graphics, display, image, s(5), s(6));
        return;
    }
    // The two sides take opposite ends of the reference, whichever way the switch went.
    firstLabelRect = DrawSide(graphics, display, image, L, R, firstTakesLeft ? L : R, s(2), s(3), s(4));
    secondLabelRect = DrawSide(graphics, display, image, L, R, firstTakesLeft ? R : L, s(5), s(6), s(7));
}

int CAnnoIliacAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    // Labels come first, so one lying over a line can still be picked; where lines cross, the
    // reference line wins.
    if (firstLabelRect.contains(screen))
        return -5;
    if (secondLabelRect.contains(screen))
        return -6;
    if (near(s(0), s(1)))
        return -2;
    if (near(s(2), s(3)))
        return -3;
    if (near(s(5), s(6)))
        return -4;
    return 0;
}

void CAnnoIliacAngle::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    // The label follows by the same offset. It has to move before the point is overwritten, or the
    // offset would be zero.
    if (handle == 2 || handle == 3)
        MovePoint(4, p - *dragged);
    else if (handle == 5 || handle == 6)
        MovePoint(7, p - *dragged);
    *dragged = p;
}

void CAnnoIliacAngle::MovePart(int code, QPoint d)
{
    switch (code) {
    case -2:
        // The step is added back to the last position because MoveByDelta takes a pointer
        // position, not an offset.
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
        for (int i : {2, 3, 4})
            MovePoint(i, d);
        return;
    case -4:
        for (int i : {5, 6, 7})
            MovePoint(i, d);
        return;
    case -5:
        MovePoint(4, d);
        return;
    case -6:
        MovePoint(7, d);
        return;
    default:
        return;
    }
}
