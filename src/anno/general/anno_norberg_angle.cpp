// Self
#include "anno/general/anno_norberg_angle.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Measures, for both hip heads, the angle at the head's centre between the lines to its rim point
// and to the other centre. Eight clicks give the outlines and rims, and AddPoint adds label points
// 8 and 9 with the last of them, from the layout OnDraw left in LabelPlaces. Circles and angles
// are worked out anew from the points at every full draw, the pointer standing in for a point
// still to be clicked. HitTest reads the label boxes of the last draw, and the codes it sets
// select the points DrawTrackingMove shifts.
CAnnoNorbergAngle::CAnnoNorbergAngle()
    : CAnnoHipHeads(AnnoNorbergAngle)
{
    // Eight clicked points and the two label points.
    RequiredPoints = 10;
}

CAnnoNorbergAngle::~CAnnoNorbergAngle() = default;

double CAnnoNorbergAngle::GetScaledDistance(QPointF a, QPointF b, double sx, double sy)
{
    // Each axis is scaled before the length is taken, so unequal scales are respected: a
    // difference of (3, 4) gives 5 with scales 1 and 1, and about 7.2 with 2 and 1.
    return std::hypot((a.x() - b.x()) * sx, (a.y() - b.y()) * sy);
}

double CAnnoNorbergAngle::GetAngleBetweenVectors(QPointF a, QPointF b, QPointF c, QPointF d)
{
    // The vectors are a - b and c - d. Callers pass the head's centre as both a and c, so both
    // vectors point towards it and the angle between them is the one at the centre.
    const double l1 = GetScaledDistance(a, b, 1, 1), l2 = GetScaledDistance(c, d, 1, 1);
    // A vector without length has no direction; 0 is returned instead of dividing by zero.
    if (l1 == 0 || l2 == 0)
        return 0;
    const double dot = ((a.x() - b.x()) * (c.x() - d.x()) + (a.y() - b.y()) * (c.y() - d.y())) / (l1 * l2);
    // Rounding can push the cosine of parallel vectors just past 1, for which acos would return
    // NaN.
    return std::acos(std::clamp(dot, -1.0, 1.0));
}

bool CAnnoNorbergAngle::ComputeAngles(const platform::Rect &display, const platform::Rect &image, double *first,
                                      double *second)
{
    const int n = GetPointCount();
    // The second head needs at least two placed points, with the pointer as its third. On this
    // return neither output is written, so callers set them beforehand.
    if (n < 6)
        return false;
    const auto mm = [this](QPointF p) { return generalgeo::ToMillimetres(p, SpacingX, SpacingY); };
    QPointF c1, c2;
    // The centres are found in measure space and the rim points converted to millimetres to match,
    // because unequal spacings would distort an angle taken in pixels.
    if (!generalgeo::CircleInMeasureSpace(Points[0], Points[1], Points[2], SpacingX, SpacingY, &c1, nullptr))
        return false;
    const QPoint mouse = geo::ScreenToImagePoint(AnchorPoint.x(), AnchorPoint.y(), display, image);
    // With six points the pointer completes the second circle; from seven on the stored point 6
    // does.
    if (!generalgeo::CircleInMeasureSpace(Points[4], Points[5], n == 6 ? mouse : Points[6], SpacingX, SpacingY, &c2,
                                          nullptr))
        return false;
    constexpr double kDegrees = 180 / 3.141592653589793;
    *first = GetAngleBetweenVectors(c1, mm(QPointF(Points[3])), c1, c2) * kDegrees;
    // With six points only the first angle is set. With seven the pointer is the second rim point,
    // so the preview shows the value a click there would give.
    if (n >= 7) {
        const QPointF rim = n == 7 ? geo::MapScreenToImageF(AnchorPointF, display, image) : QPointF(Points[7]);
        *second = GetAngleBetweenVectors(c2, mm(rim), c2, c1) * kDegrees;
    }
    return true;
}

bool CAnnoNorbergAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 8)
        return false;
    if (GetPointCount() == 7 && geo::AreValidRects(display, image)) {
        // The preview of this click laid out, painted or not: the labels start where it shows
        // them, not where an earlier pointer position put them.
        SetAnchorPoint(screen.x(), screen.y());
        generalanno::DrawUnseen([&](platform::Graphics &g) { Draw(g, display, image); });
    }
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // Earlier clicks only store their point; the eighth goes on to place the labels.
    if (GetPointCount() != 8)
        return true;
    QPointF c1, c2;
    double r = 0;
    // These circles are in image pixels, as label points are, unlike those of ComputeAngles.
    const bool circles = geo::GetCircumcircleF(QPointF(Points[0]), QPointF(Points[1]), QPointF(Points[2]), &c1, &r)
        && geo::GetCircumcircleF(QPointF(Points[4]), QPointF(Points[5]), QPointF(Points[6]), &c2, &r);
    // The rim points double as label points here, so that the figure still reaches its ten points.
    if (!circles) {
        // No label place without both heads; the completeness test refuses them anyway.
        Points.push_back(Points[3]);
        Points.push_back(Points[7]);
        return true;
    }
    // The fallback places: a third of the distance between the centres, inwards and down. Centres
    // (300, 400) and (600, 400) give k = 100 and labels at (400, 500) and (500, 500).
    const int k = geo::truncToInt(GetScaledDistance(c1, c2, 1, 1) / 3);
    QPoint p8(geo::truncToInt(c1.x() + k), geo::truncToInt(c1.y() + k));
    QPoint p9(geo::truncToInt(c2.x() - k), geo::truncToInt(c2.y() + k));
    // Where the preview showed the labels, when it was drawn for this click.
    if (LabelPlacesFor == 7 && geo::AreValidRects(display, image)) {
        // LabelPlaces holds display positions, while points are stored in the image frame. A
        // layout made for seven points is required because one made for six placed only the first
        // label.
        p8 = geo::ScreenToImagePoint(geo::truncToInt(LabelPlaces[0].x()), geo::truncToInt(LabelPlaces[0].y()), display,
                                     image);
        p9 = geo::ScreenToImagePoint(geo::truncToInt(LabelPlaces[1].x()), geo::truncToInt(LabelPlaces[1].y()), display,
                                     image);
    }
    // Either way of choosing a place can end beyond the image's edge.
    KeepPointWithinRect(&p8, image);
    KeepPointWithinRect(&p9, image);
    // The order fixes the meaning: point 8 belongs to the first head's label and point 9 to the
    // second's.
    Points.push_back(p8);
    Points.push_back(p9);
    return true;
}

bool CAnnoNorbergAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const auto screen = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        QRectF box1, box2;
        QPointF c1, c2;
        // The results decide what is drawn below: a head without a circle gets no ring, no line to
        // its rim and no angle.
        const bool first = GetFirstCircleF(display, image, &box1, &c1);
        const bool second = GetSecondCircleF(display, image, &box2, &c2);
        double a1 = 0, a2 = 0;
        // The angles keep their zeros when this fails; with fewer than six points no angle is
        // drawn from them.
        ComputeAngles(display, image, &a1, &a2);
        if (first && geo::IsValidRectF(box1))
            DrawHeadCircle(graphics, box1);
        if (second && geo::IsValidRectF(box2))
            DrawHeadCircle(graphics, box2);
        if (n >= 4 && first)
            DrawStyledLineF(graphics, c1, screen(3), 0);
        const bool placing = State == StateCollecting;
        // From the sixth point on, both heads can be outlined, so the line between the centres and
        // the first angle appear. The second angle follows with the seventh, when the pointer
        // becomes its rim point.
        if (n >= 6 && n < 10) {
            // Points in a row, or a pointer still on the last point, leave a head without a
            // circle. The draw then stops at the numbered points and still counts as done.
            if (!first || !second) {
                if (placing)
                    DrawNumberedAnchors(graphics, display, image);
                return true;
            }
            DrawStyledLineF(graphics, c1, c2, 0);
            const QPointF w1 = DrawAngleArcF(graphics, c1, screen(3), c2, 0, 0);
            QPointF w2;
            if (n >= 7) {
                DrawStyledLineF(graphics, c2, AnchorPointF, 0);
                w2 = DrawAngleArcF(graphics, c2, AnchorPointF, c1, 0, 0);
            }
            // Each label beside its angle, at the nearest place off every placed point, the
            // pointer and the lines, apart from the other label and on the image, looked for
            // first within a right angle of the way out of the angle and away from the other
            // head, so that near the image's edge the labels still part each to its own head.
            // The eighth click keeps them there.
            const auto outward = [](QPointF w, QPointF c, QPointF other) {
                const QLineF out(c, w), away(other, c);
                // Two unit vectors are added so that both directions weigh the same. With c (300,
                // 400), the other head at (600, 400) and w (300, 360) they are (0, -1) and (-1,
                // 0), so the search starts up and to the left. A zero length adds nothing instead
                // of dividing by zero.
                return (out.length() > 0 ? (w - c) / out.length() : QPointF())
                    + (away.length() > 0 ? (c - other) / away.length() : QPointF());
            };
            // The two centres count as placed points as well, since lines meet there although no
            // point is stored.
            std::vector<QPointF> placed = {c1, c2, AnchorPointF};
            for (int i = 0; i < n; ++i)
                placed.push_back(screen(i));
            std::vector<QLineF> lines = {{c1, c2}, {c1, screen(3)}};
            if (n >= 7)
                lines.emplace_back(c2, AnchorPointF);
            // And off the round strokes: each head's circle and the dashed one about it, the arcs.
            const auto add
                = [&lines](const std::vector<QLineF> &more) { lines.insert(lines.end(), more.begin(), more.end()); };
            // Round strokes are handed over as chords because the search for a place takes only
            // straight lines as obstacles.
            for (const QRectF &head : {box1, box2}) {
                add(labelroom::EllipseChords(head));
                add(labelroom::EllipseChords(HeadRingBox(head)));
            }
            add(labelroom::AngleArcChords(c1, screen(3), c2));
            if (n >= 7)
                add(labelroom::AngleArcChords(c2, AnchorPointF, c1));
            const QString text1 = CAnnoAngle::AngleText(a1);
            LabelPlaces[0] = generalanno::PlaceLabelAround(*this, graphics, display, image, w1, outward(w1, c1, c2),
                                                           90, text1, placed, lines);
            FirstLabel = DrawLabelBoxF(graphics, w1, LabelPlaces[0], text1);
            // Records how many points this layout was made for; AddPoint uses the places only when
            // it was seven.
            LabelPlacesFor = n;
            if (n >= 7) {
                const QString text2 = CAnnoAngle::AngleText(a2);
                // Kept off the first label's bar, which reaches past its letters.
                const QRectF first = QRectF(FirstLabel.toQRect()).adjusted(-FirstLabel.height(), -4,
                                                                           FirstLabel.height(), 4);
                // The second label is placed after the first, whose box it must avoid. That box is
                // widened by its own height at either side and by 4 above and below: 60 by 20
                // becomes 100 by 28.
                LabelPlaces[1] = generalanno::PlaceLabelAround(*this, graphics, display, image, w2,
                                                               outward(w2, c2, c1), 90, text2, placed, lines,
                                                               {first});
                SecondLabel = DrawLabelBoxF(graphics, w2, LabelPlaces[1], text2);
            }
        } else if (n == 10 && first && second) {
            // A finished figure takes its labels from points 8 and 9 without a search, so they
            // stay where they were placed or dragged.
            DrawStyledLineF(graphics, c2, c1, 0);
            DrawStyledLineF(graphics, screen(7), c2, 0);
            const QPointF w1 = DrawAngleArcF(graphics, c1, screen(3), c2, 0, 0);
            FirstLabel = DrawLabelBoxF(graphics, w1, screen(8), CAnnoAngle::AngleText(a1));
            const QPointF w2 = DrawAngleArcF(graphics, c2, screen(7), c1, 0, 0);
            SecondLabel = DrawLabelBoxF(graphics, w2, screen(9), CAnnoAngle::AngleText(a2));
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        if (placing) {
            DrawNumberedAnchors(graphics, display, image);
            // After three points the next click is the first rim point, so a line from the centre
            // follows the pointer.
            if (n == 3 && first)
                DrawStyledLineF(graphics, c1, AnchorPointF, 0);
        }
        return true;
    });
}

bool CAnnoNorbergAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State == StateHandle) {
        // GetPoint gives null when no such point is selected, and nothing moves then. A dragged
        // outline or rim point leaves both label points where they are.
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoNorbergAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    // A dragged head takes its three outline points and its label along but leaves the rim point,
    // so the angle changes with it. A code missing from the list, such as -2 for the lines, moves
    // all ten points and keeps both angles.
    return TrackMove(graphics, x, y, display, image, {{-6, {0, 1, 2, 8}}, {-5, {4, 5, 6, 9}}, {-4, {8}}, {-3, {9}}});
}

int CAnnoNorbergAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 10, 10, {8, 9}); decided >= 0)
        return decided;
    // The labels are tried before the heads and the lines, so a label lying over a head can still
    // be picked up alone.
    if (FirstLabel.contains(screen))
        return SetHitResult(-4, StateWhole);
    if (SecondLabel.contains(screen))
        return SetHitResult(-3, StateWhole);
    // The codes must match the list in DrawTrackingMove: -6 moves the first head, -5 the second.
    if (const int head = HitHead(screen, display, image))
        return SetHitResult(head == 1 ? -6 : -5, StateWhole);
    QRectF box1, box2;
    QPointF c1, c2;
    // The lines end at the centres, so they can only be hit when both circles exist.
    if (GetFirstCircleF(display, image, &box1, &c1) && GetSecondCircleF(display, image, &box2, &c2)) {
        const int tolerance = ViewData ? ViewData->HitTolerance : 5;
        const auto near = [&](QPointF a, QPointF b) {
            return PointToSegmentDistance(screen.x(), screen.y(), geo::truncToInt(a.x()), geo::truncToInt(a.y()),
                                          geo::truncToInt(b.x()), geo::truncToInt(b.y()), false)
                <= tolerance;
        };
        const QPointF r1 = geo::ImageToScreenPointF(Points[3].x(), Points[3].y(), display, image);
        const QPointF r2 = geo::ImageToScreenPointF(Points[7].x(), Points[7].y(), display, image);
        // The rim to centre lines and the line between the centres act as one part, the whole
        // figure.
        if (near(r1, c1) || near(c1, c2) || near(r2, c2))
            return SetHitResult(-2, StateWhole);
    }
    // Nothing was hit: no part stays selected and the state returns to idle.
    return SetHitResult(-1, StateIdle);
}

bool CAnnoNorbergAngle::IsComplete() const
{
    QPoint c1, c2;
    // The order matters: each HeadCentre call fills the centre that the distance tests read
    // afterwards. Beyond the shared tests, a rim point must lie clear of its own head's centre, or
    // the line between them has no direction and the angle no meaning.
    return CAnnoHipHeads::IsComplete() && HeadCentre(0, &c1) && HeadCentre(4, &c2)
        && IsBeyondStrayClick(&c1, GetPoint(3)) && IsBeyondStrayClick(&c2, GetPoint(7));
}

bool CAnnoNorbergAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {8, 9});
}

bool CAnnoNorbergAngle::FlipPoints(bool vertical, int width, int height)
{
    // The label points are mirrored with the rest. No centre is stored, so the circles follow from
    // the flipped outline points at the next draw.
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    return true;
}

bool CAnnoNorbergAngle::RotatePoints(bool direction, int width, int height)
{
    // As with a flip, all points turn together, labels included; true turns by -90 degrees, false
    // by 90.
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

QString CAnnoNorbergAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoNorbergAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // No extra fields stand between the head and the points. Both are read into locals first, so a
    // record that fails changes nothing.
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}
