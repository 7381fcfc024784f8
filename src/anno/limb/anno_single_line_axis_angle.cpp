// Self
#include "anno/limb/anno_single_line_axis_angle.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Draws and hit-tests the angle between an axis through two segments and one reference line.
// DrawPlacingFigure adds parts as their points come in, letting the cursor stand for a missing
// end; DrawCompleteFigure draws the whole from seven points. Both keep the rectangle returned by
// DrawAngleLabel in labelRect, which HitPart reads later, so the label is hit where it was last
// drawn.
CAnnoSingleLineAxisAngle::CAnnoSingleLineAxisAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoSingleLineAxisAngle;
    Mode = 0;
    RequiredPoints = 7;
    angleFromPerpendicular = true;
}

CAnnoSingleLineAxisAngle::~CAnnoSingleLineAxisAngle() = default;

QString CAnnoSingleLineAxisAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoSingleLineAxisAngle::FromString(const QString &record)
{
    return ReadCommonRecord(record);
}

platform::Rect CAnnoSingleLineAxisAngle::DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1,
                                                        QPointF b0, QPointF b1, QPointF labelPos)
{
    // The axis goes in as a1 then a0 and the line as b0 then b1, so the rays point at a0 and b1.
    // Swapping one pair would give the supplement, 83 instead of 97; with angleFromPerpendicular
    // set both show as 7.
    const double value = limbgeo::AngleTowards(ToMeasure(a1), ToMeasure(a0), ToMeasure(b0), ToMeasure(b1));
    return DrawAngleFigure(graphics, a0, a1, b0, b1, a0, b1, labelPos,
                           limbgeo::ShownAngle(value, angleFromPerpendicular), true);
}

void CAnnoSingleLineAxisAngle::DrawReferenceLine(platform::Graphics &graphics, QPointF A, QPointF B, int L)
{
    // Coinciding ends give no direction to extend along, so the dotted part is left out.
    if (A != B) {
        const QPointF e1 = geo::GetPointAtDistanceF(A, B, L, false);
        const QPointF e2 = geo::GetPointAtDistanceAltF(A, B, L, false);
        DrawDotted(graphics, e1, e2);
    }
    DrawStyledLineF(graphics, A, B, 0);
}

void CAnnoSingleLineAxisAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    const int n = GetPointCount();
    const QPointF M = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawDotted(graphics, s(0), M);
    if (n >= 2)
        DrawDotted(graphics, s(0), s(1));
    if (n == 3)
        DrawAxis(graphics, s(0), s(1), s(2), M);
    if (n >= 4)
        DrawAxis(graphics, s(0), s(1), s(2), s(3));
    // The cursor is the line's second end here, and (-1, -1) is passed where the finished figure
    // passes its label point. The rectangle must be kept: LabelInsertedAt hands it out at six
    // points.
    if (n == 5) {
        QPointF ends[2], imageEnds[2];
        GetAxisEndPoints(ImageOf(0), ImageOf(1), ImageOf(2), ImageOf(3), ends, imageEnds);
        // Half the horizontal run in image pixels while the line follows the cursor.
        const QPointF cursor = geo::MapScreenToImageF(M, display, image);
        const int L = geo::truncToInt(std::fabs(ImageOf(4).x() - cursor.x()) / 2);
        DrawReferenceLine(graphics, s(4), M, L);
        labelRect = DrawAngleLabel(graphics, ends[0], ends[1], s(4), M, QPointF(-1, -1));
    }
}

void CAnnoSingleLineAxisAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                  const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawDotted(graphics, s(0), s(1));
    const _AXIS_LINE_ axis = DrawAxis(graphics, s(0), s(1), s(2), s(3));
    const QPointF A = s(4), B = s(5);
    // Taken from display points: ends at x 100 and 161 give 30.5, cut to 30 for each side.
    DrawReferenceLine(graphics, A, B, geo::truncToInt(std::fabs(A.x() - B.x()) / 2));
    labelRect = DrawAngleLabel(graphics, axis.screenStart, axis.screenEnd, A, B, s(6));
}

int CAnnoSingleLineAxisAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // Equal ends are refused, so a part shrunk to a point is not hit.
    const auto near = [&](QPointF a, QPointF b) {
        return a != b && PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    // The first match wins: the label before the lines beneath it, and the two segments before the
    // axis, which would otherwise take clicks where it crosses them.
    if (labelRect.contains(screen))
        return -7;
    if (near(s(0), s(1)))
        return -3;
    if (near(s(2), s(3)))
        return -4;
    QPointF ends[2], imageEnds[2];
    GetAxisEndPoints(ImageOf(0), ImageOf(1), ImageOf(2), ImageOf(3), ends, imageEnds);
    if (near(ends[0], ends[1]))
        return -5;
    if (near(s(4), s(5)))
        return -6;
    return 0;
}
