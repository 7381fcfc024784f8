// Self
#include "anno/limb/anno_perpendicular_line_axis_angle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Measures the angle between an axis, laid through the middles of two clicked segments, and the
// perpendicular bisector of a third. Both drawing paths turn the stored points into screen
// positions and hand six of them to DrawPerpendicularAngle, which takes its geometry from FigureOf
// and returns the label's rectangle. That rectangle stays in labelRect, where the hit test and the
// label insertion find it, so both depend on an earlier draw. HitPart runs the same FigureOf, so a
// click is tested against the lines as drawn. The head-shaft class adds only its own type and
// mode.
CAnnoPerpendicularLineAxisAngle::CAnnoPerpendicularLineAxisAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoPerpendicularLineAxisAngle;
    Mode = 0;
    RequiredPoints = 7;
}

CAnnoPerpendicularLineAxisAngle::~CAnnoPerpendicularLineAxisAngle() = default;

CAnnoHeadShaftAngle::CAnnoHeadShaftAngle()
{
    Type = AnnoHeadShaftAngle;
    Mode = 0;
}

CAnnoHeadShaftAngle::~CAnnoHeadShaftAngle() = default;

int CAnnoPerpendicularLineAxisAngle::GetPerpendicularLength(const platform::Rect &display,
                                                            const platform::Rect &) const
{
    // A display of 1920 by 1080 gives 192, one of 1085 by 800 gives 108.
    return geo::truncToInt(std::max(display.width(), display.height()) / 10.0);
}

QString CAnnoPerpendicularLineAxisAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoPerpendicularLineAxisAngle::FromString(const QString &record)
{
    return ReadCommonRecord(record);
}

bool CAnnoPerpendicularLineAxisAngle::IsComplete() const
{
    if (GetPointCount() != 7)
        return false;
    for (int i : {0, 2, 4}) {
        const QPointF span = StrayClickSpan(Points[size_t(i)], Points[size_t(i + 1)]);
        // A segment fails only when both spans are below the tolerance, so a long vertical or
        // horizontal one passes. The label point is not checked.
        if (span.x() < Tolerance && span.y() < Tolerance)
            return false;
    }
    return true;
}

int CAnnoPerpendicularLineAxisAngle::LabelFollowing(int handle) const
{
    return handle >= 0 && handle <= 5 ? 6 : -1;
}

platform::Rect *CAnnoPerpendicularLineAxisAngle::LabelInsertedAt(int count)
{
    // The sixth click finds labelRect as the preview with five points and the cursor last left it.
    return count == 6 ? &labelRect : nullptr;
}

CAnnoPerpendicularLineAxisAngle::Figure CAnnoPerpendicularLineAxisAngle::FigureOf(const QPointF s[6],
                                                                                  const platform::Rect &display) const
{
    const auto image = [this](QPointF p) { return geo::MapScreenToImageF(p, displayRect, imageRect); };
    QPointF ends[2], imageEnds[2];
    // FigureOf gets screen points, but the axis is extended in the image frame, hence the mapping
    // back. Only the screen ends are used afterwards.
    GetAxisEndPoints(image(s[0]), image(s[1]), image(s[2]), image(s[3]), ends, imageEnds);
    const QPointF A = geo::GetMidPointF(s[0], s[1]), B = geo::GetMidPointF(s[2], s[3]);
    const QPointF C = geo::GetMidPointF(s[4], s[5]);
    const double L = GetPerpendicularLength(display, imageRect);
    // The direction from C along the bisector: through the crossing with the axis and beyond;
    // without a crossing (parallel lines) against the axis's direction a0 -> a1.
    const QPointF seg = s[5] - s[4];
    QPointF dir(-seg.y(), seg.x());
    QPointF D;
    const bool crossing = limbgeo::BisectorCrossing(A, B, s[4], s[5], &D);
    // When the axis crosses the bisector exactly at C, D - C has no direction, so the segment's
    // normal is used and turned against the axis, as for parallel lines.
    if (crossing && D != C)
        dir = D - C;
    else if ((dir.x() * (ends[1].x() - ends[0].x()) + dir.y() * (ends[1].y() - ends[0].y())) > 0)
        dir = -dir;
    const double length = std::hypot(dir.x(), dir.y());
    Figure f {ends[0], ends[1], C, C};
    // With C (100, 100), D (100, 160) and L 192, dir is (0, 60) and e becomes (100, 352). A
    // reference segment of no length leaves dir at zero; if there is no crossing either, e stays
    // equal to c and no perpendicular is drawn.
    if (length > 0)
        f.e = (crossing ? D : C) + dir * (L / length);
    return f;
}

platform::Rect CAnnoPerpendicularLineAxisAngle::DrawPerpendicularAngle(platform::Graphics &graphics,
                                                                       const QPointF s[6], QPointF labelPos,
                                                                       const platform::Rect &display)
{
    const Figure f = FigureOf(s, display);
    if (f.c != f.e)
        DrawStyledLineF(graphics, f.c, f.e, 0);
    const double value
        = limbgeo::HeadShaftAngle(ToMeasure(f.a0), ToMeasure(f.a1), ToMeasure(s[4]), ToMeasure(s[5]));
    return DrawAngleFigure(graphics, f.a0, f.a1, f.c, f.e, f.a1, f.e, labelPos,
                           limbgeo::ShownAngle(value, angleFromPerpendicular), true);
}

void CAnnoPerpendicularLineAxisAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                        const platform::Rect &image)
{
    const int n = GetPointCount();
    const QPointF M = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // The tests build on each other: with five points the dotted segment, the axis and the preview
    // are all drawn. Each branch reads only points already placed, with the cursor M standing in
    // for the next one.
    if (n == 1)
        DrawDotted(graphics, s(0), M);
    if (n >= 2)
        DrawDotted(graphics, s(0), s(1));
    if (n == 3)
        DrawAxis(graphics, s(0), s(1), s(2), M);
    if (n >= 4)
        DrawAxis(graphics, s(0), s(1), s(2), s(3));
    if (n == 5) {
        DrawStyledLineF(graphics, s(4), M, 0);
        const QPointF points[6] = {s(0), s(1), s(2), s(3), s(4), M};
        labelRect = DrawPerpendicularAngle(graphics, points, QPointF(-1, -1), display);
    }
}

void CAnnoPerpendicularLineAxisAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                         const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawDotted(graphics, s(0), s(1));
    DrawAxis(graphics, s(0), s(1), s(2), s(3));
    DrawStyledLineF(graphics, s(4), s(5), 0);
    const QPointF points[6] = {s(0), s(1), s(2), s(3), s(4), s(5)};
    // Reads point 6 as the label position, so all seven points must exist.
    labelRect = DrawPerpendicularAngle(graphics, points, s(6), display);
}

int CAnnoPerpendicularLineAxisAngle::HitPart(QPoint screen, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return a != b && PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    if (labelRect.contains(screen))
        return -7;
    // The axis runs through the middles of both segments, so they have to be tested before it;
    // otherwise a click there would take the whole annotation.
    if (near(s(0), s(1)))
        return -3;
    if (near(s(2), s(3)))
        return -4;
    const QPointF points[6] = {s(0), s(1), s(2), s(3), s(4), s(5)};
    const Figure f = FigureOf(points, display);
    if (near(f.a0, f.a1))
        return -5;
    if (near(s(4), s(5)) || near(f.c, f.e))
        return -6;
    return 0;
}
