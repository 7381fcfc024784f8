// Self
#include "anno/spine/anno_circumscale.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace {

// With the base radius of 30 the first family ends at 30 + 5 * 18 = 120 mm. The second starts at
// 30 - 10 = 20 mm and ends at 20 + 5 * 6 = 50 mm. Another base radius shifts both families by the
// same amount.
constexpr int kRadiusArcs = 19, kOffsetArcs = 7;
constexpr double kStep = 5, kOffsetInset = 10, kOffset = 20;

// The unit vector toward the gauge's opening.
QPointF opening(int flip)
{
    switch (flip) {
    case 1:
        return QPointF(0, 1);
    case 2:
        return QPointF(1, 0);
    case 3:
        return QPointF(-1, 0);
    default:
        return QPointF(0, -1);
    }
}

// True when the gauge opens sideways: the strip's edges then run horizontally instead of
// vertically.
bool across(int flip)
{
    return flip == 2 || flip == 3;
}

bool isFinite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The dot product measures how far a point lies toward a direction. For an opening to the top, y
// 100 gives -100 and y 300 gives -300, so the higher point counts as further.
double along(QPointF p, QPointF direction)
{
    return p.x() * direction.x() + p.y() * direction.y();
}

} // namespace

CAnnoCircumscale::CAnnoCircumscale()
    : CAnnoNucca(AnnoCircumscale)
{
    UsesPlacementMarker = true;
    TextAlignment = platform::StringAlignment::Near;
}

CAnnoCircumscale::~CAnnoCircumscale() = default;

// The strip, the circles and the arc lists are not copied: Layout and the next draw build them
// again from the point and the base radius.
void CAnnoCircumscale::CopyFrom(const CAnnoCircumscale &other)
{
    CAnno::CopyFrom(other);
    BaseRadius = other.BaseRadius;
}

// Has to run before the two draw methods and GetScaleArea, which read the circles and strip edges
// set here. All of it depends on the zoom and the flip state, so it is redone for each draw and
// hit test.
void CAnnoCircumscale::Layout(const platform::Rect &display, const platform::Rect &image, QPointF r)
{
    const auto square = [&](QPointF centre, double radius) {
        const double side = MillimetresToScreen(display, image, 2 * radius);
        return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    };
    BaseCircle = square(r, BaseRadius);
    // The strip's edges touch the base circle on two opposite sides and run across the whole
    // display, along the direction of the opening.
    if (across(FlipState)) {
        FirstStrip = {QPointF(display.left, BaseCircle.top()), QPointF(display.right, BaseCircle.top())};
        SecondStrip = {QPointF(display.left, BaseCircle.bottom()), QPointF(display.right, BaseCircle.bottom())};
    } else {
        FirstStrip = {QPointF(BaseCircle.left(), display.top), QPointF(BaseCircle.left(), display.bottom)};
        SecondStrip = {QPointF(BaseCircle.right(), display.top), QPointF(BaseCircle.right(), display.bottom)};
    }
    const QPointF shift = MillimetresToScreen(display, image, kOffset) * opening(FlipState);
    const double outerFirst = BaseRadius + kStep * (kRadiusArcs - 1);
    const double outerSecond = BaseRadius - kOffsetInset + kStep * (kOffsetArcs - 1);
    // A base radius low enough to leave no positive outermost radius gives an empty rectangle, and
    // GetScaleArea then reports no area.
    OuterFirst = outerFirst > 0 ? square(r, outerFirst) : QRectF();
    OuterSecond = outerSecond > 0 ? square(r + shift, outerSecond) : QRectF();
}

// Each arc drawn is also added to FirstArcs. OnDraw empties that list beforehand; a direct call
// would add to what is there. BaseCircle must be current, as its chord supplies the ends for every
// arc.
void CAnnoCircumscale::DrawRadiusArcs(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image, QPointF r)
{
    const platform::Pen solid = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    const platform::Pen dashed
        = platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2, platform::DashStyle::Dash);
    const QPointF p1 = nucca::GetChordStart(BaseCircle, FlipState), p2 = nucca::GetChordEnd(BaseCircle, FlipState);
    TextAlignment = across(FlipState) ? platform::StringAlignment::Center : platform::StringAlignment::Near;
    for (int i = 0; i < kRadiusArcs; ++i) {
        const double radius = BaseRadius + kStep * i;
        const double side = MillimetresToScreen(display, image, 2 * radius);
        // Negated comparisons also catch NaN. A skipped arc leaves no entry, so a position in the
        // list equals the loop index only when none was skipped.
        if (!(radius > 0) || !(side > 0) || !std::isfinite(side))
            continue;
        const QRectF square(r.x() - side / 2, r.y() - side / 2, side, side);
        const double chordRadius = MillimetresToScreenY(display, image, radius);
        float start = 0, sweep = 0;
        // The angles of the arc from one strip edge to the other, laid on the circle about R.
        nucca::GetArcFromChord(p1, p2, chordRadius, FlipState, &start, &sweep);
        graphics.drawArc(i % 2 == 0 ? solid : dashed, square, start, sweep);
        // Even steps lie 10 mm apart. From a base of 30 they are labelled 3, 4 and so on up to 12;
        // the cast cuts off any fraction of a centimetre.
        if (i % 2 == 0) {
            // The label sits where the arc ends, at start plus sweep, which holds for a negative
            // sweep too. An end at 300 degrees lies to the upper right of R, since screen angles
            // run clockwise.
            const double end = (double(start) + double(sweep)) * M_PI / 180;
            const QPointF last = square.center() + side / 2 * QPointF(std::cos(end), std::sin(end));
            const QString text = QString::number(int(radius / 10));
            const double h = MeasureTextF(graphics, text).height();
            QPointF at = last + QPointF(10, 0);
            // With a sideways opening the text is moved vertically by half its height, down for
            // state 2 and up for state 3. Otherwise it goes 10 pixels to the right of the arc's
            // end.
            if (FlipState == 2)
                at = last + QPointF(0, h / 2);
            else if (FlipState == 3)
                at = last - QPointF(0, h / 2);
            DrawTextF(graphics, at, text);
        }
        FirstArcs.push_back(_ARC_DATA_ {p1, p2, chordRadius, start, sweep});
    }
}

// Draws the second family around a centre moved toward the opening and collects it in SecondArcs.
// An arc is bounded by the strip's edges where its circle crosses them, and by other chords where
// it is too small. Layout must have run for the same point.
void CAnnoCircumscale::DrawOffsetArcs(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image, QPointF r)
{
    const platform::Pen solid = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    const platform::Pen dashed
        = platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2, platform::DashStyle::Dash);
    const QPointF shift = MillimetresToScreen(display, image, kOffset) * opening(FlipState);
    // The arc on the side facing R: the flip the other way round.
    const int facing = FlipState ^ 1;
    const double firstSide = MillimetresToScreen(display, image, 2 * (BaseRadius - kOffsetInset));
    // This circle has the family's smallest radius but is centred on R, not on the shifted centre.
    // Its chord gives the starting angles for arcs that do not reach the strip's edges.
    const QRectF first(r.x() - firstSide / 2, r.y() - firstSide / 2, firstSide, firstSide);
    for (int i = 0; i < kOffsetArcs; ++i) {
        const double radius = BaseRadius - kOffsetInset + kStep * i;
        const double side = MillimetresToScreen(display, image, 2 * radius);
        if (!(radius > 0) || !(side > 0) || !std::isfinite(side))
            continue;
        const QRectF square(r.x() + shift.x() - side / 2, r.y() + shift.y() - side / 2, side, side);
        const double chordRadius = MillimetresToScreenY(display, image, radius);
        QPointF b1, b2;
        const bool onBase = geo::GetCirclesIntersection(BaseCircle, square, &b1, &b2) && IsDistinctPointF(&b1, &b2);
        // The strip's edges, each cut twice, clearly apart: the arc spans the strip.
        const auto strip = [&](const std::pair<QPointF, QPointF> &line, QPointF *nearR) {
            QPointF q1, q2;
            if (geo::GetLineCircleIntersection(square, line.first, line.second, &q1, &q2) != 2)
                return false;
            const double apart = across(FlipState) ? std::fabs(q1.x() - q2.x()) : std::fabs(q1.y() - q2.y());
            // A tangent edge yields two crossings at nearly the same place, which would not bound
            // an arc. With the default sizes the edges lie 30 mm from the centre line: radii 20
            // and 25 miss them, 30 only touches, and 35 to 50 cut them properly.
            if (!(apart > 1))
                return false;
            *nearR = QLineF(q1, r).length() < QLineF(q2, r).length() ? q1 : q2;
            return true;
        };
        QPointF s1, s2;
        float start = 0, sweep = 0;
        _ARC_DATA_ arc;
        // Both edges must be cut. If only one is, the arc takes the other branch.
        if (strip(FirstStrip, &s1) && strip(SecondStrip, &s2)) {
            nucca::GetArcFromChord(s1, s2, chordRadius, facing, &start, &sweep);
            arc.first = s1;
            arc.second = s2;
        } else {
            nucca::GetArcFromChord(nucca::GetChordStart(first, FlipState), nucca::GetChordEnd(first, FlipState),
                                   chordRadius, facing, &start, &sweep);
            if (onBase) {
                // Widened or narrowed to end exactly where it meets the innermost circle.
                const double theta = geo::GetAngleBetweenF(square.center(), b1, b2, nullptr, nullptr);
                if (std::isfinite(theta)) {
                    const float d = float(std::fabs(std::fabs(double(sweep)) - theta));
                    if (sweep < 0) {
                        start += d / 2;
                        sweep -= d;
                    } else {
                        start -= d / 2;
                        sweep += d;
                    }
                }
                arc.first = b1;
                arc.second = b2;
            } else {
                // When the circles do not meet either, the recorded ends are those of the chord
                // that gave the angles.
                arc.first = nucca::GetChordStart(first, FlipState);
                arc.second = nucca::GetChordEnd(first, FlipState);
            }
        }
        graphics.drawArc(i % 2 == 0 ? solid : dashed, square, start, sweep);
        arc.radius = chordRadius;
        arc.start = start;
        arc.sweep = sweep;
        SecondArcs.push_back(arc);
    }
}

// Takes the crossings of both strip edges with both outermost circles and returns the box around
// the four chosen points. With the default sizes it is 60 mm wide and reaches from about 116 mm on
// the opening side of R, the root of 120² - 30², to 20 mm behind it, since 40 mm back from a
// centre 20 mm ahead leaves 20.
QRectF CAnnoCircumscale::GetScaleArea() const
{
    if (!isFinite(OuterFirst) || !isFinite(OuterSecond) || OuterFirst.isEmpty() || OuterSecond.isEmpty())
        return QRectF();
    const QPointF toward = opening(FlipState);
    QPolygonF corners;
    for (const auto *line : {&FirstStrip, &SecondStrip}) {
        for (const bool outer : {true, false}) {
            QPointF q1, q2;
            if (geo::GetLineCircleIntersection(outer ? OuterFirst : OuterSecond, line->first, line->second, &q1, &q2)
                != 2)
                return QRectF();
            // The largest arc's end on the opening side, the second family's on R's side.
            const bool firstFurther = along(q1, toward) > along(q2, toward);
            // The comparison picks the further crossing for the first family and the nearer one
            // for the second. Opening to the top with q1 at y 100 and q2 at y 500, q1 is further,
            // so the first family takes q1 and the second q2.
            corners << (outer == firstFurther ? q1 : q2);
        }
    }
    return corners.boundingRect();
}

bool CAnnoCircumscale::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // Emptied before the reference point is looked up, so without a point the lists are empty
        // rather than left from an earlier draw.
        FirstArcs.clear();
        SecondArcs.clear();
        if (const std::optional<QPointF> r = ReferencePoint(display, image)) {
            Layout(display, image, *r);
            DrawRadiusArcs(graphics, display, image, *r);
            DrawOffsetArcs(graphics, display, image, *r);
        }
        return true;
    });
}

int CAnnoCircumscale::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!IsComplete()) {
        State = StateCollecting;
        return StateCollecting;
    }
    const std::optional<QPointF> r = ReferencePoint(display, image);
    if (r && geo::AreValidRects(display, image)) {
        // Laid out afresh instead of relying on the last draw, so the area tested fits the present
        // point, zoom and flip state.
        Layout(display, image, *r);
        if (geo::PtInRect(geo::toRect(GetScaleArea()), screen.x(), screen.y())) {
            // Any spot in the area grabs the whole gauge; there is no separate handle test.
            SelectedPoint = -2;
            State = StateWhole;
            return StateWhole;
        }
    }
    State = StateIdle;
    return StateIdle;
}
