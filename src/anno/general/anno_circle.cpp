// Self
#include "anno/general/anno_circle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

namespace {

// Keeps three edge points in image pixels and works the circle out anew from their display
// positions each time it is drawn or hit-tested, so neither centre nor radius is stored. AddPoint
// accepts a point only if a circle remains possible, OnDraw shows the circle through the pointer
// once two points are set, and HitTest chooses between a handle and the circle line for the
// tracking methods. The ring spacing is the one further value the record and the copy carry.
QPointF screenF(QPoint p, const platform::Rect &display, const platform::Rect &image)
{
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

} // namespace

CAnnoCircle::CAnnoCircle()
    : CAnnoEx(AnnoCircle)
{
    RequiredPoints = 3;
    // The circle through the three points counts into the bounds.
    IndexList2 = {0, 1, 2};
}

CAnnoCircle::~CAnnoCircle() = default;

void CAnnoCircle::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Settings without a property record leave the spacing as it was.
    if (settings.property)
        SpacingInMM = settings.property->SpacingInMM;
}

bool CAnnoCircle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Clicks are compared as whole image pixels, so in an enlarged view two different display
    // positions can count as the same point.
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (GetPointCount() >= 3)
        return false;
    // On an earlier point it adds nothing: every circle through the others passes it.
    if (std::find(Points.begin(), Points.end(), p) != Points.end())
        return RefuseClick(ClickRefusal::MeasuresNothing);
    // Only the verdict matters here, so no rectangle is asked for; drawing works out its own.
    if (GetPointCount() == 2 && !geo::GetCircumcircleRect(Points[0], Points[1], p, nullptr))
        return RefuseClick(ClickRefusal::MeasuresNothing); // on a line with the first two: no circle
    Points.push_back(p);
    return true;
}

bool CAnnoCircle::IsComplete() const
{
    return GetPointCount() == 3 && GetPointCount() == GetPointCountExcludingIndexList();
}

void CAnnoCircle::DrawCircleThroughPoints(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                          const platform::Rect &display, const platform::Rect &image)
{
    platform::Rect R;
    // Points in line, or a rectangle that is not valid, draw nothing at all, neither rings nor
    // centre dot.
    if (!GetCircumcircleRectF(a, b, c, &R) || !geo::IsValidRect(R))
        return;
    const platform::Pen main = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    const QRectF circle(R.left, R.top, R.width(), R.height());
    if (SpacingInMM > 0) {
        // The width and height ratios bring the current zoom into the step, so the rings keep
        // their measured spacing as the view is enlarged.
        const double step
            = generalgeo::RingStep(SpacingInMM, SpacingX, SpacingY, geo::GetRectWidthRatio(display, image),
                                   geo::GetRectHeightRatio(display, image));
        QColor ring = platform::colorFromRef(LineColor);
        // An alpha of 128 out of 255 leaves the rings and the dot about half transparent, so the
        // image shows through and the circle itself stands out.
        ring.setAlpha(128);
        const QPoint centre = R.center();
        graphics.fillEllipse(platform::Brush::solid(ring), QRectF(centre.x() - 1, centre.y() - 1, 2, 2));
        const platform::Pen dotted = platform::Pen::of(ring, float(Thickness) / 2, platform::DashStyle::Dot);
        // The values are diameters, hence the halves: 80 about a centre of (200, 150) gives a
        // square from (160, 110) with sides of 80.
        for (double d : generalgeo::RingDiameters(step, R.width()))
            graphics.drawEllipse(dotted, QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    // The circle is drawn last, so it lies over any ring that meets it.
    graphics.drawEllipse(main, circle);
}

bool CAnnoCircle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        if (State == StateCollecting) {
            if (n == 2) {
                const QPointF p1 = screenF(Points[1], display, image);
                // Right after the second click the pointer still rests on that point, and two
                // distinct points fix no circle; the preview waits until the pointer has moved
                // away.
                if (IsPointMovedF(&AnchorPointF, &p1))
                    DrawCircleThroughPoints(graphics, screenF(Points[0], display, image), p1, AnchorPointF, display,
                                            image);
            }
            return DrawNumberedAnchors(graphics, display, image);
        }
        if (n == 3)
            DrawCircleThroughPoints(graphics, screenF(Points[0], display, image), screenF(Points[1], display, image),
                                    screenF(Points[2], display, image), display, image);
        // While a handle is being dragged all three handles are shown; the empty list leaves none
        // out.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < 3)
            generalanno::DrawHandlesExcept(*this, graphics, display, image, {});
        return true;
    });
}

bool CAnnoCircle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                    const platform::Rect &image)
{
    if (State == StateHandle) {
        // The null check covers a selected index without a point. The new position is stored
        // without AddPoint's tests, so a drag may bring the points into line; the circle then
        // disappears until they leave it again.
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCircle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
{
    // The circle has no part that moves alone: whatever part holds it, it moves whole.
    return TrackFigureMove(graphics, x, y, display, image, -2);
}

int CAnnoCircle::DistanceFromCircleEdge(QPoint screen, QPoint a, QPoint b, QPoint c) const
{
    platform::Rect R;
    // The negative result cannot be mistaken for a distance, which is 0 or more.
    if (!geo::GetCircumcircleRect(a, b, c, &R))
        return -1;
    const QPointF centre(R.center());
    const double toMouse = std::hypot(screen.x() - centre.x(), screen.y() - centre.y());
    // The radius is measured to one of the points from the same centre as the pointer's distance.
    // With the centre at (100, 100) and a at (150, 100) it is 50; a pointer at (100, 153) is 53
    // away, so the result is 3.
    const double radius = std::hypot(a.x() - centre.x(), a.y() - centre.y());
    // The fraction is cut off, not rounded: 5.9 becomes 5, so the band in HitTest reaches to just
    // under 6 pixels on either side.
    return geo::truncToInt(std::fabs(toMouse - radius));
}

int CAnnoCircle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Handles lie on the circle line itself, so they have to be decided first; otherwise the body
    // would take every press on them.
    if (const int decided = HitFigureStart(screen, display, image, 3, 3); decided >= 0)
        return decided;
    const auto s
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // A fixed band, whatever the view's line tolerance.
    const int d = DistanceFromCircleEdge(screen, s(0), s(1), s(2));
    // The lower bound shuts out the -1 of points without a circle. A press well inside the circle
    // hits nothing, since only the line counts.
    if (d >= 0 && d <= 5) {
        SelectedPoint = -3;
        State = StateWhole;
        return State;
    }
    State = StateIdle;
    return State;
}

QString CAnnoCircle::FormatExtra() const
{
    return annorecord::field(double(SpacingInMM));
}

QString CAnnoCircle::ToString() const
{
    return FormatRecord();
}

bool CAnnoCircle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    double spacing = 0;
    std::vector<QPoint> points;
    // The spacing stands between the head and the points and is read whatever the mode, so a
    // record without it fails. All values go into locals first, which leaves the circle untouched
    // on failure.
    if (!annobasic::readHead(reader, true, &head) || !reader.readDouble(&spacing)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    SpacingInMM = float(spacing);
    return true;
}

void CAnnoCircle::CopyFrom(const CAnnoCircle &other)
{
    CAnno::CopyFrom(other);
    SpacingInMM = other.SpacingInMM;
}
