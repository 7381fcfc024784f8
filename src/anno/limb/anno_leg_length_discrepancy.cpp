// Self
#include "anno/limb/anno_leg_length_discrepancy.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Measures how far two landmarks lie from a reference line and shows both distances with their
// signed difference. Four clicks become seven points, as AddPoint adds the label points from the
// rectangles of the last drawing. Drawing also does the measuring: DrawPerpendicularDistance
// leaves its result in lastDistance, so the figure methods save the first value before the second
// call replaces it. HitPart reads the same rectangles to tell a label from the body, and MovePart
// acts on the code it returns.
CAnnoLegLengthDiscrepancy::CAnnoLegLengthDiscrepancy()
    : CAnnoLegLengthDiscrepancy(Identity {AnnoLegLengthDiscrepancy, 7, 0})
{ }

CAnnoLegLengthDiscrepancy::CAnnoLegLengthDiscrepancy(const Identity &identity)
    : CAnnoAcetabularAngle(identity)
{
    // Starts empty whatever the base put in, since AddPoint enters the label indices as it creates
    // the points.
    IndexList.clear();
}

CAnnoLegLengthDiscrepancy::~CAnnoLegLengthDiscrepancy() = default;

void CAnnoLegLengthDiscrepancy::CopyFrom(const CAnnoLegLengthDiscrepancy &other)
{
    CAnno::CopyFrom(other);
    // HitPart depends on these rectangles; without them a copy would not respond on its labels
    // until it had been drawn.
    firstDistanceLabelRect = other.firstDistanceLabelRect;
    secondDistanceLabelRect = other.secondDistanceLabelRect;
    differenceLabelRect = other.differenceLabelRect;
    lastDistance = other.lastDistance;
}

bool CAnnoLegLengthDiscrepancy::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // The count includes this click: the third click adds P3 behind it, and the fourth brings 4
    // points to 5 and adds P5 and P6.
    if (GetPointCount() == 3) {
        Points.push_back(LabelPointOf(firstDistanceLabelRect, display, image));
        PlaceCursorOpposite(2, screen, display, image);
        IndexList.push_back(3);
    } else if (GetPointCount() == 5) {
        Points.push_back(LabelPointOf(secondDistanceLabelRect, display, image));
        Points.push_back(LabelPointOf(differenceLabelRect, display, image));
        IndexList.push_back(6);
        IndexList.push_back(5);
    }
    return true;
}

QPoint CAnnoLegLengthDiscrepancy::RemoveLastPoint()
{
    // At 4 points the last is the label P3, which leaves with its landmark, so 2 remain. Its index
    // leaves too, or clicking the landmark again would enter 3 twice.
    if (GetPointCount() == 4) {
        CAnno::RemoveLastPoint();
        std::erase(IndexList, 3);
    }
    return CAnno::RemoveLastPoint();
}

double CAnnoLegLengthDiscrepancy::PerpendicularLength(QPointF a, QPointF b, QPointF p) const
{
    // Rounding here and not in the text keeps the three labels consistent: 12.4 and 15.6 read 12
    // and 16, and their difference reads 4, where the raw difference of 3.2 would read 3.
    if (!HasPixelSpacing())
        return std::floor(limbgeo::DistanceToLine(p, a, b) + 0.5);
    // Millimetres on the patient: the points scaled by the spacings, square pixels or not.
    const auto mm = [this](QPointF q) { return QPointF(q.x() * SpacingX, q.y() * SpacingY); };
    // Scaling the finished length would not do with unequal spacings, as the factor depends on
    // direction: at 0.5 by 1 mm, ten pixels across are 5 mm and ten down are 10 mm.
    return limbgeo::DistanceToLine(mm(p), mm(a), mm(b));
}

QString CAnnoLegLengthDiscrepancy::LengthText(double length)
{
    if (!HasPixelSpacing())
        return QString::asprintf("%.0f pt", length);
    return FormatLength(length);
}

QString CAnnoLegLengthDiscrepancy::DifferenceText(double first, double second)
{
    const double diff = second - first;
    // The sign stands apart from the length, which is passed on as an absolute value so that no
    // second minus appears.
    const QString sign = diff > 0 ? QStringLiteral("+ ") : QStringLiteral("- ");
    return sign + LengthText(std::fabs(diff));
}

platform::Rect CAnnoLegLengthDiscrepancy::DrawPerpendicularDistance(platform::Graphics &graphics,
                                                                    const platform::Rect &display,
                                                                    const platform::Rect &image, QPointF lineA,
                                                                    QPointF lineB, QPointF point, QPointF labelPos)
{
    // A reference line whose ends coincide has no direction to drop a perpendicular on, so its
    // single point serves as the foot.
    const QPointF F = lineA == lineB ? lineA : geo::GetPerpendicularFootF(point, lineA, lineB);
    DrawStyledLineF(graphics, point, F, 0);
    // The line is drawn on the screen, but the spacings belong to image points, so the three
    // points are mapped back before measuring.
    const auto toImage = [&](QPointF s) { return geo::MapScreenToImageF(s, display, image); };
    lastDistance = PerpendicularLength(toImage(lineA), toImage(lineB), toImage(point));
    const QString text = LengthText(lastDistance);
    const int w = MeasureText(graphics, text).width();
    const QPointF M = geo::GetMidPointF(F, point);
    // The label goes away from the line's middle. With the line from x 100 to 300, the
    // perpendicular's middle at 120 and a text 40 wide, 200 > 120 puts it at 120 - 80 = 40.
    if (labelPos == QPointF(-1, -1))
        labelPos = (lineA.x() + lineB.x()) / 2 > M.x() ? QPointF(M.x() - 2 * w, M.y()) : QPointF(M.x() + 2 * w, M.y());
    return DrawLabelBoxF(graphics, M, labelPos, text);
}

platform::Rect CAnnoLegLengthDiscrepancy::DrawDifference(platform::Graphics &graphics, QPointF s0, QPointF s1,
                                                         double first, double second, QPointF labelPos)
{
    const QString text = DifferenceText(first, second);
    const QPointF M = geo::GetMidPointF(s0, s1);
    if (labelPos == QPointF(-1, -1))
        labelPos = QPointF(M.x(), M.y() + 2 * MeasureText(graphics, text).height());
    return DrawLabelBoxF(graphics, M, labelPos, text);
}

void CAnnoLegLengthDiscrepancy::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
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
    // At two points the pointer acts as the first landmark. Labels are placed automatically during
    // placing, and AddPoint later fixes them where they stood.
    firstDistanceLabelRect
        = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), n == 2 ? T : s(2), QPointF(-1, -1));
    if (n == 4) {
        const double first = lastDistance;
        secondDistanceLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), T, QPointF(-1, -1));
        differenceLabelRect = DrawDifference(graphics, s(0), s(1), first, lastDistance, QPointF(-1, -1));
    }
}

void CAnnoLegLengthDiscrepancy::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                   const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    firstDistanceLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), s(2), s(3));
    const double first = lastDistance;
    secondDistanceLabelRect = DrawPerpendicularDistance(graphics, display, image, s(0), s(1), s(4), s(5));
    differenceLabelRect = DrawDifference(graphics, s(0), s(1), first, lastDistance, s(6));
}

bool CAnnoLegLengthDiscrepancy::NearBody(QPoint screen, const platform::Rect &display, const platform::Rect &image,
                                         std::initializer_list<int> landmarks)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    const int e = GetExtensionLength(display, image);
    if (near(LeftReference(s(0), s(1), e), RightReference(s(0), s(1), e)))
        return true;
    for (int i : landmarks) {
        // With coinciding ends there is no foot to compute, so the perpendiculars are left out of
        // the test.
        if (s(0) != s(1) && near(s(i), geo::GetPerpendicularFootF(s(i), s(0), s(1))))
            return true;
    }
    return false;
}

int CAnnoLegLengthDiscrepancy::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // The labels are tested before the body, so a label lying over a line is dragged by itself.
    if (firstDistanceLabelRect.contains(screen))
        return -3;
    if (secondDistanceLabelRect.contains(screen))
        return -4;
    if (differenceLabelRect.contains(screen))
        return -5;
    return NearBody(screen, display, image, {2, 4}) ? -2 : 0;
}

// A landmark going from (100, 100) to (110, 93) takes its label along by (10, -3), as -7 / 2 is -3
// in integers. The offset has to be read before the landmark is overwritten.
void CAnnoLegLengthDiscrepancy::DragLandmark(int landmark, int label, QPoint p)
{
    QPoint *dragged = GetPoint(landmark);
    if (!dragged)
        return;
    // Integer halves toward zero, as the label has always followed.
    MovePoint(label, QPoint(p.x() - dragged->x(), (p.y() - dragged->y()) / 2));
    *dragged = p;
}

// An end of the reference line moves alone: the labels stay where they are, while the next drawing
// measures both distances anew.
void CAnnoLegLengthDiscrepancy::DragHandle(int handle, QPoint p)
{
    if (handle == 2)
        DragLandmark(2, 3, p);
    else if (handle == 4)
        DragLandmark(4, 5, p);
    else if (QPoint *dragged = GetPoint(handle))
        *dragged = p;
}

void CAnnoLegLengthDiscrepancy::MovePart(int code, QPoint d)
{
    switch (code) {
    case -2:
        // The whole figure moves to the new pointer position, which is the last one plus the step.
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
        MovePoint(3, d);
        return;
    case -4:
        MovePoint(5, d);
        return;
    case -5:
        MovePoint(6, d);
        return;
    default:
        return;
    }
}
