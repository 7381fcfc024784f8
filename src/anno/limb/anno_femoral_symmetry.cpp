// Self
#include "anno/limb/anno_femoral_symmetry.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Places and edits two femoral heads that mirror each other across the perpendicular bisector of a
// reference line, and two landmarks whose distances from that line are compared. Seven clicks give
// fifteen points, since AddPoint adds the mirrored rim points, both centres and the label points.
// P0 and P1 are the line, 2, 4, 6 and 3, 5, 7 the rims, 8 and 9 their centres, 10 and 12 the
// landmarks, 11, 13 and 14 the labels. DragHandle and MovePart carry an edit of one head over to
// the other. AddPoint and HitPart read label rectangles left by painting.
CAnnoFemoralSymmetry::CAnnoFemoralSymmetry()
    : CAnnoFemoralSymmetry(Identity {AnnoFemoralSymmetry, 15, 0})
{ }

CAnnoFemoralSymmetry::CAnnoFemoralSymmetry(const Identity &identity)
    : CAnnoLegLengthDiscrepancy(identity)
{
    // Starts empty and grows while placing: AddPoint enters the derived points 3, 5, 7, 8 and 9,
    // and RemoveLastPoint takes them out again.
    IndexList.clear();
    IndexList2 = {2, 4, 6, 3, 5, 7};
    m_crRegion = 0xFFFF00; // RGB(0, 255, 255)
}

CAnnoFemoralSymmetry::~CAnnoFemoralSymmetry() = default;

void CAnnoFemoralSymmetry::CopyFrom(const CAnnoFemoralSymmetry &other)
{
    CAnnoLegLengthDiscrepancy::CopyFrom(other);
    firstLandmarkLabelRect = other.firstLandmarkLabelRect;
    secondLandmarkLabelRect = other.secondLandmarkLabelRect;
    landmarkDifferenceLabelRect = other.landmarkDifferenceLabelRect;
    mirroredTrackingPoint = other.mirroredTrackingPoint;
    firstHeadCentre = other.firstHeadCentre;
    secondHeadCentre = other.secondHeadCentre;
}

QPointF CAnnoFemoralSymmetry::MirrorPointAcrossBisectorF(QPointF a, QPointF b, QPointF p)
{
    // With a = (0, 0) and b = (100, 0) the mirror line is x = 50, so p = (20, 60) goes to (80,
    // 60), and a and b change places.
    return limbgeo::MirrorAcrossBisector(a, b, p);
}

QPoint CAnnoFemoralSymmetry::MirrorPointAcrossBisector(QPoint a, QPoint b, QPoint p)
{
    return limbgeo::Rounded(limbgeo::MirrorAcrossBisector(QPointF(a), QPointF(b), QPointF(p)));
}

QPoint CAnnoFemoralSymmetry::Mirror(QPoint p) const
{
    // Reads the reference line as it stands at the call, so a caller that changes P0 or P1 has to
    // store it first.
    return MirrorPointAcrossBisector(Points[0], Points[1], p);
}

bool CAnnoFemoralSymmetry::CentreOf(int a, int b, int c, QPoint *centre) const
{
    QPointF m;
    if (!limbgeo::CircleThrough(ImageOf(a), ImageOf(b), ImageOf(c), &m))
        return false;
    *centre = limbgeo::Rounded(m);
    return true;
}

bool CAnnoFemoralSymmetry::DrawHeadCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                          QPointF *centre)
{
    QRectF bounds;
    if (!GetCircumcircleBoundsF(a, b, c, &bounds) || !geo::IsValidRectF(bounds))
        return false;
    int alpha = AlphaOfTransparency(RegionTransparency);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), bounds);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), bounds);
    DrawHandleInRect(graphics, bounds, m_crRegion);
    if (centre)
        *centre = bounds.center();
    return true;
}

bool CAnnoFemoralSymmetry::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (GetPointCount() == 6 && !limbgeo::CircleThrough(ImageOf(2), ImageOf(4), QPointF(p), nullptr))
        return RefuseClick(ClickRefusal::MeasuresNothing); // the third rim point on a line with the first two
    Points.push_back(p);
    // Mirrors and centres come from the click itself, whatever the last paint saw.
    switch (GetPointCount()) {
    case 3:
    case 5:
        // The count includes the click, so the mirror of P2 lands at 3 and that of P4 at 5; even
        // indexes are one rim, odd ones the other.
        Points.push_back(Mirror(p));
        IndexList.push_back(GetPointCount() - 1);
        break;
    case 7: {
        Points.push_back(Mirror(p));
        QPoint c8, c9;
        // Needs no check, as the test above has just passed on the same three points. The mirrored
        // rim has been rounded and can lose its circle, in which case the mirrored centre stands
        // in.
        CentreOf(2, 4, 6, &c8);
        Points.push_back(c8);
        if (!CentreOf(3, 5, 7, &c9))
            c9 = Mirror(c8);
        Points.push_back(c9);
        IndexList.insert(IndexList.end(), {7, 8, 9});
        break;
    }
    case 11:
        Points.push_back(LabelPointOf(firstLandmarkLabelRect, display, image));
        PlaceCursorOpposite(10, screen, display, image);
        break;
    case 13:
        Points.push_back(LabelPointOf(secondLandmarkLabelRect, display, image));
        Points.push_back(LabelPointOf(landmarkDifferenceLabelRect, display, image));
        break;
    default:
        break;
    }
    return true;
}

QPoint CAnnoFemoralSymmetry::RemoveLastPoint()
{
    const int n = GetPointCount();
    int drop = 0;
    // Derived points go with the click they came from: 4 falls to 2, 6 to 4, 12 to 10, and 10
    // falls to 6 because P7, P8 and P9 came with P6.
    if (n == 4 || n == 6 || n == 12)
        drop = 1;
    else if (n == 10)
        drop = 3;
    for (int i = 0; i < drop; ++i)
        CAnno::RemoveLastPoint();
    const QPoint removed = CAnno::RemoveLastPoint();
    const int count = GetPointCount();
    // Entries for points that are gone would be entered twice once the click is placed again. From
    // 10 down to 6 points, 3 and 5 stay and 7, 8 and 9 go.
    std::erase_if(IndexList, [count](int i) { return i >= count; });
    return removed;
}

void CAnnoFemoralSymmetry::DrawCentrePerpendiculars(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF c8,
                                                    QPointF c9)
{
    if (s0 == s1)
        return;
    for (const QPointF c : {c8, c9})
        DrawLineARGB(graphics, c, geo::GetPerpendicularFootF(c, s0, s1), LineColor, float(Thickness) / 2.0f, 1);
}

void CAnnoFemoralSymmetry::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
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
    if (n == 2 || n == 4)
        mirroredTrackingPoint = MirrorPointAcrossBisectorF(s(0), s(1), T);
    if (n == 6) {
        const QPointF a = s(2), b = s(4);
        if (IsPointMovedF(&T, &a) && IsPointMovedF(&T, &b)) {
            DrawHeadCircle(graphics, a, b, T, &firstHeadCentre);
            mirroredTrackingPoint = MirrorPointAcrossBisectorF(s(0), s(1), T);
            DrawHeadCircle(graphics, s(3), s(5), mirroredTrackingPoint, &secondHeadCentre);
        }
    }
    if (n >= 10) {
        DrawHeadCircle(graphics, s(2), s(4), s(6), nullptr);
        DrawHeadCircle(graphics, s(3), s(5), s(7), nullptr);
        DrawCentrePerpendiculars(graphics, s(0), s(1), s(8), s(9));
        firstLandmarkLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), n == 10 ? T : s(10),
                                                           QPointF(-1, -1));
    }
    if (n == 12) {
        // DrawPerpendicularDistance leaves its result in lastDistance, so the first distance has
        // to be saved before the second call replaces it.
        const double first = lastDistance;
        secondLandmarkLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), T, QPointF(-1, -1));
        landmarkDifferenceLabelRect = DrawDifference(graphics, s(0), s(1), first, lastDistance, QPointF(-1, -1));
    }
}

void CAnnoFemoralSymmetry::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    DrawHeadCircle(graphics, s(2), s(4), s(6), nullptr);
    DrawHeadCircle(graphics, s(3), s(5), s(7), nullptr);
    DrawCentrePerpendiculars(graphics, s(0), s(1), s(8), s(9));
    firstLandmarkLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), s(10), s(11));
    const double first = lastDistance;
    secondLandmarkLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), s(12), s(13));
    landmarkDifferenceLabelRect = DrawDifference(graphics, s(0), s(1), first, lastDistance, s(14));
}

bool CAnnoFemoralSymmetry::InsideCircle(QPoint screen, const platform::Rect &display, const platform::Rect &image,
                                        int a, int b, int c) const
{
    // a, b and c have to be indexes of existing points, as Points is read here without a check.
    const auto s = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    platform::Rect bounds;
    if (!geo::GetCircumcircleRect(s(a), s(b), s(c), &bounds))
        return false;
    return geo::PtInEllipse(bounds, screen.x(), screen.y());
}

int CAnnoFemoralSymmetry::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (firstLandmarkLabelRect.contains(screen))
        return -3;
    if (secondLandmarkLabelRect.contains(screen))
        return -4;
    if (landmarkDifferenceLabelRect.contains(screen))
        return -5;
    // Tested ahead of the discs, which count over their whole area and would otherwise take clicks
    // meant for what crosses them.
    if (NearBody(screen, display, image, {10, 12}))
        return -2;
    if (InsideCircle(screen, display, image, 2, 4, 6))
        return -6;
    if (InsideCircle(screen, display, image, 3, 5, 7))
        return -7;
    return 0;
}

void CAnnoFemoralSymmetry::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    if (GetPointCount() < 10 || handle > 9) {
        if (handle == 10)
            DragLandmark(10, 11, p);
        else if (handle == 12)
            DragLandmark(12, 13, p);
        else
            *dragged = p;
        return;
    }
    // The sides stay mirror images across the axis of the current reference line; a rim left
    // without a circle keeps the centres it had.
    const auto P = [this](int i) -> QPoint & { return Points[size_t(i)]; };
    switch (handle) {
    case 0:
        P(0) = p;
        // The even side is rebuilt from the odd one, which stays. P0 must be stored first, as
        // Mirror reads it. With P1 at (100, 0), moving P0 from (0, 0) to (20, 0) shifts the axis
        // from x = 50 to x = 60, so P3 at (80, 40) takes P2 from (20, 40) to (40, 40).
        for (int i : {2, 4, 6, 8})
            P(i) = Mirror(P(i + 1));
        break;
    case 1:
        P(1) = p;
        for (int i : {3, 5, 7, 9})
            P(i) = Mirror(P(i - 1));
        break;
    case 2:
    case 4:
    case 6: {
        P(handle + 1) = Mirror(p);
        P(handle) = p;
        QPoint c;
        if (CentreOf(2, 4, 6, &c)) {
            P(8) = c;
            // The second centre is mirrored and not fitted to its rounded rim, which keeps the two
            // centres symmetric.
            P(9) = Mirror(c);
        }
        break;
    }
    case 3:
    case 5:
    case 7: {
        P(handle - 1) = Mirror(p);
        P(handle) = p;
        QPoint c;
        if (CentreOf(3, 5, 7, &c)) {
            P(9) = c;
            P(8) = Mirror(c);
        }
        break;
    }
    default:
        *dragged = p;
        break;
    }
}

void CAnnoFemoralSymmetry::MovePart(int code, QPoint d)
{
    switch (code) {
    case -2:
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
        MovePoint(11, d);
        return;
    case -4:
        MovePoint(13, d);
        return;
    case -5:
        MovePoint(14, d);
        return;
    case -6:
    case -7: {
        if (GetPointCount() < 10)
            return;
        // One head moves; the other follows as its mirror image.
        const int centre = code == -6 ? 8 : 9, other = code == -6 ? 9 : 8;
        // The other head's step is worked out from the moved centre, so this comes first. With the
        // axis at x = 50, d = (5, 3) takes P8 from (20, 40) to (25, 43); its mirror (75, 43)
        // against P9 at (80, 40) gives d2 = (-5, 3).
        MovePoint(centre, d);
        const QPoint d2 = Mirror(Points[size_t(centre)]) - Points[size_t(other)];
        const int first = code == -6 ? 2 : 3, second = code == -6 ? 3 : 2;
        // i runs over 2, 4, 6 or 3, 5, 7. Each rim moves by one common step instead of being
        // mirrored point by point, so both circles keep their size.
        for (int i = first; i <= 7; i += 2)
            MovePoint(i, d);
        for (int i = second; i <= 7; i += 2)
            MovePoint(i, d2);
        MovePoint(other, d2);
        return;
    }
    default:
        return;
    }
}
