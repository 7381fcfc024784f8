// Self
#include "anno/spine/anno_pelvic_parameters.h"

// std
#include <algorithm>
#include <array>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/measuring_graphics.h"
#include "anno/spine/spine_lines_geometry.h"

namespace geo = annogeometry;

namespace {

// The red byte is the lowest: 0x76 is 118, 0x41 is 65 and 0xB6 is 182.
constexpr platform::ColorRef kHeadFill = 0x00B64176; // RGB(118, 65, 182)
// Stands for a missing position: no midpoint between the heads, or a label that DrawAngleLabel
// must place itself.
const QPointF kUnplaced(-1, -1);

// The centre of the circle through three points, taken as the centre of its bounding box. Points
// on one line give none. AddPoint uses it to find the heads without drawing them, in the same way
// as OnDraw takes a centre from the circle it draws.
std::optional<QPointF> centreOf(QPointF a, QPointF b, QPointF c)
{
    QRectF bounds;
    if (!geo::GetCircumcircleBoundsF(a, b, c, &bounds) || !geo::IsValidRectF(bounds))
        return std::nullopt;
    return bounds.center();
}

} // namespace

CAnnoPelvicParameters::CAnnoPelvicParameters()
    : CAnnoEx(AnnoPelvicParameters)
{
    // The order is fixed across the class: 0 to 2 lie on the first head's circle, 3 to 5 on the
    // second's, 6 and 7 are the plate ends, and 8, 9 and 10 are the label positions for incidence,
    // tilt and slope. Only the first eight are clicked.
    RequiredPoints = 11;
    // In mode 1 a record carries the rotate value after the flip value; FromString does not look
    // for it in mode 0.
    Mode = 1;
    m_crRegion = kHeadFill;
    ShutterTransparency = 90;
    FlipState = 0;
}

CAnnoPelvicParameters::~CAnnoPelvicParameters() = default;

CAnnoPelvicParameters::Values CAnnoPelvicParameters::ComputeValues(const std::vector<QPoint> &points,
                                                                   bool complete) const
{
    // The angles need both heads and both plate ends. With fewer points all three values stay
    // empty, and the label positions never enter the calculation.
    if (points.size() < 8)
        return {};
    std::array<QPointF, 8> m;
    // Angles are taken after the pixel spacing is applied, because unequal spacing across and down
    // would distort them in image pixels.
    for (size_t i = 0; i < 8; ++i)
        m[i] = geo::ToMeasureSpaceF(QPointF(points[i]), SpacingX, SpacingY);
    const spinegeo::PelvicAngles a = spinegeo::ComputePelvicAngles(m, FlipState, RotateState, complete);
    return Values {a.tilt, a.incidence, a.slope};
}

std::optional<double> CAnnoPelvicParameters::TiltValue() const
{
    return ComputeValues(Points, true).tilt;
}

std::optional<double> CAnnoPelvicParameters::IncidenceValue() const
{
    return ComputeValues(Points, true).incidence;
}

std::optional<double> CAnnoPelvicParameters::SlopeValue() const
{
    return ComputeValues(Points, true).slope;
}

QPointF CAnnoPelvicParameters::GetTiltReferencePoint(QPointF h, const platform::Rect &display) const
{
    return spinegeo::TiltReferencePoint(h, display.top, display.bottom, display.left, display.right, FlipState);
}

QPointF CAnnoPelvicParameters::GetPlatePerpendicularPoint(QPointF s1, QPointF s2, QPointF m, QPointF h) const
{
    // The perpendicular is given the larger of the whole horizontal and vertical distances from m
    // to h, so it grows with the line to the heads. With h at (100, 50) and m at (130.7, 120.2)
    // these are 30 and 70, so d is 70.
    const double d = std::max(std::trunc(std::fabs(h.x() - m.x())), std::trunc(std::fabs(h.y() - m.y())));
    return spinegeo::PlatePerpendicularPoint(s1, s2, m, d, FlipState);
}

QPointF CAnnoPelvicParameters::GetSlopeReferencePoint(QPointF s1, QPointF s2) const
{
    return spinegeo::SlopeReferencePoint(s1, s2, FlipState, RotateState, !IsIncomplete());
}

platform::Rect CAnnoPelvicParameters::DrawAngleLabel(platform::Graphics &graphics, QPointF v, QPointF a, QPointF b,
                                                     const QString &name, QPointF p, std::optional<double> value)
{
    // The empty rectangle means no label: HitTest cannot hit it, and AddPoint falls back to a
    // plate end for its position.
    if (!value || !std::isfinite(*value))
        return platform::Rect();
    const QPointF k = DrawAngleArcF(graphics, v, a, b, 0, 0);
    // One decimal, padded to four characters before the degree sign, so 7.3 gets a leading space.
    QString text = QString::asprintf("%4.1f", *value) + QChar(0x00B0);
    // Without view data the names are shown.
    const bool names = !ViewData || ViewData->ShowLabels;
    if (names && !name.isEmpty())
        text = TranslateAnnoText(name) + QStringLiteral(" : ") + text;
    if (p == kUnplaced) {
        const QSize size = MeasureText(graphics, text);
        const double w = size.width();
        // A bare number is short, so it is set two text widths away from the arc, and a named
        // label one width: a number 40 pixels wide goes 80 pixels out.
        const double distance = names ? w : 2 * w;
        // The line angle is in degrees. It runs from the vertex through k, so the label starts out
        // on the far side of the arc.
        const double theta = GetLineAngleF(v, k) * 3.141592653589793 / 180;
        p = k + distance * QPointF(std::cos(theta), std::sin(theta));
        // A label placed off the view could not be seen or dragged back: it stays inside.
        if (ViewData && geo::IsValidRect(ViewData->DisplayRect)) {
            const platform::Rect &d = ViewData->DisplayRect;
            // std::clamp needs its lower bound not above its upper one, which the inner std::max
            // ensures when the label is wider than the view. In a view from 0 to 100 with a text
            // 140 wide, both bounds become 70.
            p.setX(std::clamp(p.x(), d.left + w / 2, std::max(d.left + w / 2, d.right - w / 2)));
            p.setY(std::clamp(p.y(), d.top + double(size.height()), std::max(d.top + double(size.height()), d.bottom - double(size.height()))));
        }
        // Moved off the placed points, the lines drawn so far and the other labels: beside the
        // arc it could lie on a head's points.
        Clearance.lines.emplace_back(v, a);
        Clearance.lines.emplace_back(v, b);
        // The scene takes only straight lines, so the arc is added as chords.
        const std::vector<QLineF> arc = labelroom::AngleArcChords(v, a, b);
        Clearance.lines.insert(Clearance.lines.end(), arc.begin(), arc.end());
        const QSizeF box = geo::LabelBoxSize(QSizeF(size));
        const QRectF bounds
            = geo::LabelBounds(ViewData ? ViewData->ImageWidth : 0, ViewData ? ViewData->ImageHeight : 0,
                               Clearance.display, Clearance.image, box);
        // Labels already drawn in this pass are part of the scene, so the order of calls in
        // DrawPlateFigure, tilt, incidence, slope, decides which label gives way to which.
        const geo::LabelScene scene {Clearance.points, Clearance.lines, Clearance.labels, bounds};
        p = geo::LabelPlaceAround(p, box, scene, {.prefer = p - k, .spread = 90});
    }
    const platform::Rect drawn = DrawLabelBoxF(graphics, k, p, text);
    // Stored and newly placed labels are both recorded, widened by 4 pixels on every side to keep
    // a gap to the next one. The rectangle returned is the unwidened one, which HitTest uses.
    Clearance.labels.push_back(QRectF(drawn.toQRect()).adjusted(-4, -4, 4, 4));
    return drawn;
}

// Draws everything that depends on the plate and leaves the three label rectangles behind for
// HitTest and AddPoint. h, s1 and s2 are screen points. With placing set, the labels find their
// own places; otherwise they go to the stored points 8 to 10.
void CAnnoPelvicParameters::DrawPlateFigure(platform::Graphics &graphics, const platform::Rect &display,
                                            const platform::Rect &image, QPointF h, QPointF s1, QPointF s2,
                                            bool placing)
{
    // While placing, only seven points are stored and the pointer supplies the eighth, so the list
    // is completed here before the values are computed.
    std::vector<QPoint> points(Points.begin(), Points.begin() + std::min<size_t>(Points.size(), 7));
    // A placed plate end is measured where it lies: carried back from the screen it would move by
    // up to a screen pixel, several image pixels on a shrunk view, and the values with the zoom.
    points.push_back(Points.size() > 7 ? Points[7]
                                       : geo::ScreenToImagePoint(geo::truncToInt(s2.x()), geo::truncToInt(s2.y()),
                                                                 display, image));
    const Values values = ComputeValues(points, !placing);
    // Started afresh on each pass, so labels and lines of an earlier paint do not push the new
    // labels about. It begins with the second plate end, the pointer and the plate itself.
    Clearance = {display, image, {s2, AnchorPointF}, {{s1, s2}}, {}};
    for (const QPoint &p : Points)
        Clearance.points.push_back(geo::ImageToScreenPointF(p.x(), p.y(), display, image));
    // The head circles and the axis between their centres, which the labels placed beside the
    // arcs near the heads would otherwise lie across.
    std::vector<QPointF> centres;
    const auto screen
        = [&](size_t i) { return geo::ImageToScreenPointF(Points[i].x(), Points[i].y(), display, image); };
    // Takes whole groups of three among the first six points: with five points only the first head
    // counts, and the plate ends are never taken for a circle.
    for (size_t first = 0; first + 3 <= std::min<size_t>(Points.size(), 6); first += 3) {
        QRectF circle;
        if (!geo::GetCircumcircleBoundsF(screen(first), screen(first + 1), screen(first + 2), &circle)
            || !geo::IsValidRectF(circle))
            continue;
        const std::vector<QLineF> chords = labelroom::EllipseChords(circle);
        Clearance.lines.insert(Clearance.lines.end(), chords.begin(), chords.end());
        centres.push_back(circle.center());
    }
    // The axis exists only if both circles do; one whose points lie on a line was skipped above.
    if (centres.size() == 2)
        Clearance.lines.emplace_back(centres[0], centres[1]);
    const auto label = [&](int i) {
        if (placing || GetPointCount() <= i)
            return kUnplaced;
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    const float half = float(Thickness) / 2;
    const QPointF m = GetMidPointF(s1, s2);
    // Tilt and incidence need the midpoint between the heads. Without it their rectangles are
    // cleared below, or HitTest would go on finding labels from an earlier drawing. The slope
    // needs the plate alone and is drawn either way.
    const bool axis = h != kUnplaced;
    if (axis) {
        DrawLineARGB(graphics, h, m, LineColor, half, 2);
        const QPointF t = GetTiltReferencePoint(h, display);
        DrawLineARGB(graphics, h, t, LineColor, half, 2);
        // Tilt is the angle at the heads' midpoint between the reference line and the line to the
        // middle of the plate. Incidence, below, is the angle at the middle of the plate between
        // that same line and the plate's perpendicular.
        TiltLabelRect = DrawAngleLabel(graphics, h, t, m, QStringLiteral("Pelvic Tilt"), label(9), values.tilt);
        const QPointF q = GetPlatePerpendicularPoint(s1, s2, m, h);
        DrawLineARGB(graphics, m, q, LineColor, half, 2);
        IncidenceLabelRect
            = DrawAngleLabel(graphics, m, h, q, QStringLiteral("Pelvic Incidence"), label(8), values.incidence);
    } else {
        TiltLabelRect = IncidenceLabelRect = platform::Rect();
    }
    // Takes the caller's placing flag and not IsIncomplete, as GetSlopeReferencePoint does, so the
    // line matches the flag the values above were computed with.
    const QPointF r = spinegeo::SlopeReferencePoint(s1, s2, FlipState, RotateState, !placing);
    DrawLineARGB(graphics, s1, r, LineColor, half, 2);
    SlopeLabelRect = DrawAngleLabel(graphics, s1, s2, r, QStringLiteral("Sacral Slope"), label(10), values.slope);
    // Half the horizontal distance between the ends, cut to whole pixels: ends at x 100 and 161
    // give 30.
    const int d = geo::truncToInt(std::fabs(s1.x() - s2.x()) / 2);
    DrawLineARGB(graphics, GetPointAtDistanceF(s1, s2, d, false), GetPointAtDistanceAltF(s1, s2, d, false), LineColor,
                 half, 2);
    DrawStyledLineF(graphics, s1, s2, 0);
}

bool CAnnoPelvicParameters::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    // Eight clicks finish the measurement; the remaining three points are appended below.
    if (n >= 8)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The third click of either head. It is tested before it is stored, so a refused click leaves
    // the points as they were and can be made again.
    if (n == 2 || n == 5) {
        platform::Rect circle;
        if (!geo::GetCircumcircleRect(Points[size_t(n - 2)], Points[size_t(n - 1)], p, &circle))
            return RefuseClick(ClickRefusal::MeasuresNothing); // a head's third point on its line
    }
    Points.push_back(p);
    if (GetPointCount() == 8 && geo::AreValidRects(display, image)) {
        // The labels go where the placing showed them for this plate, whether or not a paint
        // came since the click.
        MeasuringGraphics measuring;
        // The figure is drawn into this local object and not into the view; what is wanted are the
        // label rectangles it leaves in the members.
        const auto s = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
        const std::optional<QPointF> c1 = centreOf(s(0), s(1), s(2)), c2 = centreOf(s(3), s(4), s(5));
        const QPointF h = c1 && c2 ? GetMidPointF(*c1, *c2) : kUnplaced;
        DrawPlateFigure(measuring, display, image, h, s(6), s(7), true);
        // The order fills points 8, 9 and 10, and must agree with the indexes in DrawPlateFigure
        // and the part codes in HitTest. A label that was not drawn takes the first plate end, so
        // three points are added in every case.
        for (const platform::Rect &box : {IncidenceLabelRect, TiltLabelRect, SlopeLabelRect}) {
            const QPointF at = box.isEmpty() ? s(6) : QPointF(box.center());
            Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(at.x()), geo::truncToInt(at.y()), display, image));
        }
    }
    return true;
}

bool CAnnoPelvicParameters::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded measurement shows its numbered points only, with no circles, lines or labels.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const auto s = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        const QPointF pointer = AnchorPointF;
        const bool placing = IsIncomplete();
        // A head's circle, the pointer standing in for its third point once it has left the
        // second.
        const auto head = [&](int first) -> std::optional<QPointF> {
            QRectF bounds;
            // With five points, head(0) uses points 0 to 2 and head(3) uses 3, 4 and the pointer.
            // With fewer the bounds stay empty and no centre is returned.
            if (n >= first + 3) {
                bounds = DrawCircleThroughPoints(graphics, s(first), s(first + 1), s(first + 2));
            } else if (placing && n == first + 2) {
                const QPointF last = s(first + 1);
                // Two equal points fix no circle.
                if (!IsPointMovedF(&pointer, &last))
                    return std::nullopt;
                bounds = DrawCircleThroughPoints(graphics, s(first), s(first + 1), pointer);
            }
            if (!geo::IsValidRectF(bounds))
                return std::nullopt;
            return bounds.center();
        };
        // A finished measurement is drawn only with all eleven points, because the code below
        // reads the plate ends by index.
        if (placing || n == 11) {
            const std::optional<QPointF> c1 = head(0), c2 = head(3);
            if (c1 && c2)
                DrawLineARGB(graphics, *c1, *c2, LineColor, float(Thickness) / 2, 2);
            const QPointF h = c1 && c2 ? GetMidPointF(*c1, *c2) : kUnplaced;
            // The plate figure starts once its first end is placed, with the pointer as the second
            // end, so the angles can be watched before the last click.
            if (placing && n == 7)
                DrawPlateFigure(graphics, display, image, h, s(6), pointer, true);
            else if (!placing)
                DrawPlateFigure(graphics, display, image, h, s(6), s(7), false);
        }
        if (placing)
            DrawNumberedAnchors(graphics, display, image);
        // Marks the point being dragged. Negative values of SelectedPoint name whole parts and
        // have no point to mark.
        if (State == StateHandle && SelectedPoint >= 0) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint at = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, at.x(), at.y());
            }
        }
        return true;
    });
}

bool CAnnoPelvicParameters::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image) const
{
    if (!Selected || !geo::AreValidRects(display, image))
        return true;
    // The label positions 8 to 10 get no anchors, as they are moved by their boxes.
    for (int i = 0; i < std::min(GetPointCount(), 8); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoPelvicParameters::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                              const platform::Rect &display, const platform::Rect &image)
{
    // Only the clicked points can be dragged singly. The labels keep their stored positions while
    // the values change.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < 8) {
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoPelvicParameters::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                             const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    // The step since the last call is added straight to the stored points without conversion, so x
    // and y have to be in image pixels here. From (100, 100) to (104, 97) every point of the part
    // moves by (4, -3).
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (QPoint *p = GetPoint(i))
                *p += d;
        }
    };
    // The negative codes are those HitTest sets. Moving the plate takes all three labels along,
    // moving a head leaves them in place, and other values move nothing.
    switch (SelectedPoint) {
    case -2:
        move(0, GetPointCount() - 1);
        break;
    case -3:
        move(0, 2);
        break;
    case -4:
        move(3, 5);
        break;
    case -5:
        move(6, 10);
        break;
    case -6:
        move(8, 8);
        break;
    case -7:
        move(9, 9);
        break;
    case -8:
        move(10, 10);
        break;
    default:
        break;
    }
    // Must follow the move: otherwise the next call would add the distance already covered again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoPelvicParameters::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Tests the count and not IsComplete, so a measurement whose circles are too small can still
    // be grabbed and corrected. It also guards the indexing below.
    if (GetPointCount() != 11) {
        State = StateCollecting;
        return StateCollecting;
    }
    std::array<QPoint, 11> s;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = geo::ImageToScreenPoint(Points[i].x(), Points[i].y(), display, image);
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // The points are tried before the parts, so one lying under a label or on a circle can still
    // be dragged. Where boxes overlap the lower index wins.
    for (int i = 0; i < 8; ++i) {
        platform::Rect box(s[size_t(i)].x() - h, s[size_t(i)].y() - h, s[size_t(i)].x() + h, s[size_t(i)].y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    int part = 0;
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The first match wins, so a label over a head is taken before the head, and a head before the
    // plate. The label boxes are those left by the last drawing.
    if (IncidenceLabelRect.contains(screen))
        part = -6;
    else if (TiltLabelRect.contains(screen))
        part = -7;
    else if (SlopeLabelRect.contains(screen))
        part = -8;
    else if (PtInCircleThrough3Points(s[0].x(), s[0].y(), s[1].x(), s[1].y(), s[2].x(), s[2].y(), screen.x(), screen.y()))
        part = -3;
    else if (PtInCircleThrough3Points(s[3].x(), s[3].y(), s[4].x(), s[4].y(), s[5].x(), s[5].y(), screen.x(), screen.y()))
        part = -4;
    else if (PointToSegmentDistanceF(screen.x(), screen.y(), QPointF(s[6]), QPointF(s[7]), false) <= tolerance)
        part = -5;
    if (part == 0) {
        State = StateIdle;
        return StateIdle;
    }
    // The negative part code goes with StateWhole, and DrawTrackingMove then shifts just that
    // part.
    SelectedPoint = part;
    State = StateWhole;
    return StateWhole;
}

bool CAnnoPelvicParameters::IsComplete() const
{
    if (GetPointCount() != 11)
        return false;
    platform::Rect first, second;
    // Eleven points are not enough: a head whose three points have come to lie on one line leaves
    // the measurement incomplete.
    if (!geo::GetCircumcircleRect(Points[0], Points[1], Points[2], &first)
        || !geo::GetCircumcircleRect(Points[3], Points[4], Points[5], &second))
        return false;
    // Each circle's box at least the tolerance wide and high where the view shows it.
    for (const platform::Rect &box : {first, second}) {
        const QPointF span = StrayClickSpan(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
        // Both directions must reach the tolerance: at a tolerance of 5, a span of 4 by 30 fails.
        if (span.x() < Tolerance || span.y() < Tolerance)
            return false;
    }
    return true;
}

QString CAnnoPelvicParameters::FormatExtra() const
{
    // Flip comes before rotate, the order in which FromString reads them.
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

bool CAnnoPelvicParameters::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int flip = 0, rotate = 0;
    // In mode 0 rotate keeps its initial 0. Modes above 1 are refused.
    if (!annobasic::readHead(reader, true, &head) || head.mode < 0 || head.mode > 1 || !reader.readInt(&flip)
        || (head.mode >= 1 && !reader.readInt(&rotate)))
        return false;
    std::vector<QPoint> points;
    // The 22 values left are eleven x and y pairs, so surplus fields are refused as well as
    // missing ones. Nothing has been assigned up to here, so a refused record leaves the object as
    // it was.
    if (head.pointCount != 11 || flip < 0 || flip > 3 || rotate < 0 || rotate > 7 || reader.remaining() != 22
        || !annobasic::readPoints(reader, 11, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    FlipState = flip;
    RotateState = rotate;
    State = StateIdle;
    return true;
}
