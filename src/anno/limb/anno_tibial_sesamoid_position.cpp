// Self
#include "anno/limb/anno_tibial_sesamoid_position.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_record.h"

namespace geo = annogeometry;

namespace {

// The reach beyond which nothing is drawn (the lines' own limit).
constexpr double kFarApart = 20000;

} // namespace

// Turns two points into a row of circles that is rebuilt at every paint instead of being kept with
// the points. OnDraw maps the points to the display, BuildSesamoidTemplate fills the three
// vectors, and the two drawing methods read them, so the build has to come first. HitTest leaves
// its finding in State and SelectedPoint, and the tracking methods use these to decide whether one
// end or the whole line moves before they draw again.
CAnnoTibialSesamoidPosition::CAnnoTibialSesamoidPosition()
    : CAnnoEx(AnnoTibialSesamoidPosition)
{
    RequiredPoints = 2;
    Mode = 0;
}

CAnnoTibialSesamoidPosition::~CAnnoTibialSesamoidPosition() = default;

// Limits the value on entry: 5 becomes 10 and 250 becomes 200. FromString writes the field
// directly, so code that uses the ratio cannot rely on this range.
void CAnnoTibialSesamoidPosition::SetRatioInPercentage(int ratio)
{
    ratioInPercentage = std::clamp(ratio, 10, 200);
}

// The template vectors are left out on purpose: they follow from the points and the two
// properties, and the next OnDraw fills them again.
void CAnnoTibialSesamoidPosition::CopyFrom(const CAnnoTibialSesamoidPosition &other)
{
    CAnno::CopyFrom(other);
    ratioInPercentage = other.ratioInPercentage;
    spaceInPixel = other.spaceInPixel;
}

bool CAnnoTibialSesamoidPosition::IsComplete() const
{
    // The count is tested first, so the points are read only when both exist.
    return GetPointCount() == 2 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

// The order, ratio before space, is the one FromString reads back through extras[0] and extras[1];
// change both together.
QString CAnnoTibialSesamoidPosition::FormatExtra() const
{
    return annorecord::field(ratioInPercentage) + annorecord::field(spaceInPixel);
}

bool CAnnoTibialSesamoidPosition::FromString(const QString &record)
{
    // Reading goes into a local first, so a record that fails leaves the points and both
    // properties as they were.
    limbrecord::Fields f;
    if (!limbrecord::Read(record, [](int) { return 2; }, &f))
        return false;
    limbrecord::Apply(f, *this);
    // As written: the limits are the property dialog's.
    ratioInPercentage = f.extras[0];
    spaceInPixel = f.extras[1];
    return true;
}

// Works in display pixels. With a line of 900, a ratio of 100 and a space of 5, s is 100 and step
// is 105: the stations lie 315, 210 and 105 from the midpoint towards a, on the midpoint, then
// 105, 210 and 315 towards b. Seven entries go into each vector, in order from a to b.
void CAnnoTibialSesamoidPosition::BuildSesamoidTemplate(QPointF a, QPointF b)
{
    stationPoints.clear();
    circleCentres.clear();
    circleRects.clear();
    const float d = float(GetPixelDistanceF(a, b));
    const float s = float(ratioInPercentage) / 100.0f * (d / 9.0f);
    const float step = s + float(spaceInPixel);
    const QPointF m = GetMidPointF(a, b);
    const float towardsA = float(GetLineAngleF(m, a)), towardsB = float(GetLineAngleF(m, b));
    for (int i = 0; i < 7; ++i) {
        if (i < 3)
            stationPoints.push_back(GetPointOnCircleF(towardsA, float(m.x()), float(m.y()), step * float(3 - i)));
        else if (i == 3)
            stationPoints.push_back(m);
        else
            stationPoints.push_back(GetPointOnCircleF(towardsB, float(m.x()), float(m.y()), step * float(i - 3)));
    }
    const float t = float(GetLineAngleF(a, b));
    // Sideways offsets from the outermost circle inwards: 55, 50 and 25 in the example above. The
    // far side reads them backwards through 6 - i and turns the other way from the line, so the
    // figure is point-symmetric about the midpoint.
    const float shift[3] = {s / 2 + float(spaceInPixel), s / 2, s / 4};
    for (int i = 0; i < 7; ++i) {
        const QPointF st = stationPoints[size_t(i)];
        if (i < 3)
            circleCentres.push_back(GetPointOnCircleF(t + 90, float(st.x()), float(st.y()), shift[i]));
        else if (i == 3)
            circleCentres.push_back(m);
        else
            circleCentres.push_back(GetPointOnCircleF(t - 90, float(st.x()), float(st.y()), shift[6 - i]));
    }
    for (const QPointF c : circleCentres)
        circleRects.emplace_back(c.x() - s / 2, c.y() - s / 2, s, s);
}

void CAnnoTibialSesamoidPosition::DrawTemplateCircles(platform::Graphics &graphics)
{
    if (circleCentres.empty())
        return;
    const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    for (const QRectF &r : circleRects) {
        // The finite test is needed beside the limits, because a NaN compares false with kFarApart
        // and would pass them. Height is not tested as it equals the width. A circle that fails is
        // skipped alone; the others are still drawn.
        const bool finite = std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width());
        if (!finite || std::fabs(r.width()) > kFarApart || std::fabs(r.x()) > kFarApart || std::fabs(r.y()) > kFarApart)
            continue;
        graphics.drawEllipse(pen, r);
    }
}

void CAnnoTibialSesamoidPosition::DrawReferenceLine(platform::Graphics &graphics, QPointF a, QPointF b)
{
    // Empty stations mean no template was built in this paint, so there is no line to draw either.
    if (stationPoints.empty())
        return;
    const float t = float(GetLineAngleF(a, b));
    const float L = float(GetPixelDistanceF(a, b) / 5);
    // t points from a to b, so adding 180 carries the first extension away from b; a line of 900
    // gets 180 pixels at each end.
    const QPointF ea = GetPointOnCircleF(t + 180, float(a.x()), float(a.y()), L);
    const QPointF eb = GetPointOnCircleF(t, float(b.x()), float(b.y()), L);
    DrawLineARGB(graphics, a, b, LineColor, 1.0f, 2);
    DrawStyledLineF(graphics, a, ea, 0);
    DrawStyledLineF(graphics, b, eb, 0);
}

bool CAnnoTibialSesamoidPosition::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // Cleared first so that a paint without a figure does not leave the previous template
        // readable through the accessors.
        stationPoints.clear();
        circleCentres.clear();
        circleRects.clear();
        const auto s = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        const auto figure = [&](QPointF a, QPointF b) {
            BuildSesamoidTemplate(a, b);
            DrawTemplateCircles(graphics);
            DrawReferenceLine(graphics, a, b);
        };
        if (State == StateCollecting) {
            // With one point placed, the anchor point stands in for the second end, which makes
            // the template follow the pointer.
            if (GetPointCount() == 1)
                figure(s(0), AnchorPointF);
            DrawNumberedAnchors(graphics, display, image);
        } else if (GetPointCount() == 2) {
            figure(s(0), s(1));
        }
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPoint p = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}

int CAnnoTibialSesamoidPosition::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != 2) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    // Ends are tested before the line, since they lie on it and the line would otherwise take
    // every hit meant for a handle.
    for (int i = 0; i < 2; ++i) {
        const QPoint p = i == 0 ? a : b;
        if (HitTestHandle(RectFromCentre(p.x(), p.y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
        // -1 stands for the whole line, the value DrawTrackingMove acts on. The circles themselves
        // take no hits.
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return StateIdle;
}

bool CAnnoTibialSesamoidPosition::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                   const platform::Rect &display, const platform::Rect &image)
{
    // A figure still being created has no hit result to go by, so it is moved as a whole.
    if (Creating)
        SelectedPoint = -1;
    if (SelectedPoint == -1)
        MoveByDelta(QPoint(x, y));
    // Stored after the move, so that the next step starts from this position.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoTibialSesamoidPosition::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                    const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
    // Has to precede the draw: while points are collected, OnDraw reads the anchor point as the
    // loose end.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}
