// Self
#include "anno/basic/anno_extended_dist.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// The required count of 3 includes the label point, which AddPoint supplies itself after the
// second click, so a finished distance takes two clicks but stores three points.
CAnnoExtendedDist::CAnnoExtendedDist()
    : CAnnoEx(AnnoExtendedDist)
{
    RequiredPoints = 3;
    Mode = 0;
    DashStyle = 2;
    // The label's text starts at the label point.
    TextAlignment = platform::StringAlignment::Near;
}

// A count set here is at least 1; a count of 0 can still arrive through FromString, which clamps
// from 0 instead.
void CAnnoExtendedDist::SetDividerCount(int count)
{
    DividerCount = std::clamp(count, 1, kMaxDividers);
}

// LabelRect is not carried over: it belongs to what this object last painted, and OnDraw fills it
// again.
void CAnnoExtendedDist::CopyFrom(const CAnnoExtendedDist &other)
{
    CAnno::CopyFrom(other);
    EnableDashStyle = other.EnableDashStyle;
    DividerCount = other.DividerCount;
}

// The two ends lie at right angles to the direction, each size away from p, so the tick is twice
// size long. With p (100, 50), direction 0 and size 10 it runs from about (100.5, 40.5) to (100.5,
// 60.5). The line is returned so that the caller can list it among its strokes.
QLineF CAnnoExtendedDist::DrawTick(platform::Graphics &graphics, QPointF p, float direction, double size, int dash)
{
    constexpr double kPi = 3.141592;
    const auto end = [&](float degrees) {
        const double r = double(degrees) * kPi / 180.0;
        return QPointF(float(p.x() - size * std::cos(r) + 0.5), float(p.y() - size * std::sin(r) + 0.5));
    };
    const QLineF tick(end(direction + 90), end(direction - 90));
    DrawStyledLineF(graphics, tick.p1(), tick.p2(), dash);
    return tick;
}

QPointF CAnnoExtendedDist::DrawExtendedLine(platform::Graphics &graphics, const platform::Rect &display, QPointF a,
                                            QPointF b, double size, std::vector<QLineF> *strokes)
{
    std::vector<QLineF> drawn;
    const QPointF e1 = ClampPointOnLineYF(a, b, display);
    const QPointF e2 = ClampPointOnLineYAltF(a, b, display);
    const double phi = GetLineAngleF(a, b);
    // For angles from 90 to 270 the edge points change places, so that each end is joined to the
    // edge on its own side. Paired the other way, an extension would run back over the measured
    // segment.
    const bool reversed = phi >= 90 && phi <= 270;
    const float extensionWidth = float(Thickness / 2);
    DrawLineARGB(graphics, reversed ? e2 : e1, a, LineColor, extensionWidth, 2);
    DrawLineARGB(graphics, reversed ? e1 : e2, b, LineColor, extensionWidth, 2);
    drawn.emplace_back(reversed ? e2 : e1, a);
    drawn.emplace_back(reversed ? e1 : e2, b);
    const QPointF middle = GetMidPointF(a, b);
    // Both exits go through here. The strokes are appended, so whatever the caller's vector
    // already holds stays in it.
    const auto done = [&] {
        if (strokes)
            strokes->insert(strokes->end(), drawn.begin(), drawn.end());
        return middle;
    };
    if (!EnableDashStyle)
        return done();
    const float psi = float(geo::ArrowDirection(a, b));
    // The tick's half length grows with a thick line: size 10 becomes 14 at thickness 4 and stays
    // 10 at thickness 2.
    if (Thickness > 2)
        size += Thickness;
    drawn.push_back(DrawTick(graphics, a, psi, size, 0));
    // A stored count outside the dialog's range still draws a bounded number of ticks.
    const int parts = std::clamp(DividerCount, 0, kMaxDividers) + 1;
    // The share is a percentage of the segment. Three dividers make 4 parts and a share of 25,
    // with ticks at 25, 50 and 75; a count of 0 makes one part and the loop draws nothing.
    const float share = 100.0f / float(parts);
    for (int k = 1; k < parts; ++k)
        drawn.push_back(DrawTick(graphics, GetPointAtRatioF(a, b, float(k) * share), psi, size, DashStyle));
    drawn.push_back(DrawTick(graphics, b, psi, size, 0));
    DrawStyledLineF(graphics, a, b, DashStyle);
    drawn.emplace_back(a, b);
    return done();
}

// Takes the two ends and refuses further points. The second click depends on LabelRect from the
// last rubber-band paint, so that paint has to come before it for the label to land where it was
// shown.
bool CAnnoExtendedDist::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image) || GetPointCount() >= 2)
        return false;
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 2) {
        if (LabelRect.isEmpty()) {
            const QPoint m = GetMidPoint(geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image),
                                         geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image));
            // A box of no size at the middle, so that its centre below is the middle itself.
            LabelRect = platform::Rect(m.x(), m.y(), m.x(), m.y());
        }
        const QPoint c = LabelRect.center();
        Points.push_back(geo::ScreenToImagePoint(c.x(), c.y(), display, image));
    }
    return true;
}

bool CAnnoExtendedDist::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (Faded)
        return DrawNumberedAnchors(graphics, display, image);
    const auto screenOf
        = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    if (State == StateCollecting) {
        if (GetPointCount() == 1) {
            const QPointF a = screenOf(0);
            const QPointF c = AnchorPointF;
            // Nothing is drawn until the cursor has left the first point, since a segment without
            // length has no direction for its ticks.
            if (IsPointMovedF(&a, &c)) {
                WithOwnRendering(graphics, [&] {
                    std::vector<QLineF> strokes;
                    const QPointF m
                        = DrawExtendedLine(graphics, display, a, c,
                                           geo::MeasureArrowSize(ArrowSize, display, image, a, c), &strokes);
                    // The cursor goes through the same conversion to whole image pixels as in
                    // AddPoint, so the length shown is the one a click at this position would
                    // store.
                    const QPoint to = geo::ScreenToImagePoint(int(c.x()), int(c.y()), display, image);
                    const QString text = FormatDistanceF(QPointF(Points[0]), QPointF(to));
                    // Beside the middle, off the segment, its ticks and its extensions.
                    const QSizeF box = geo::LabelBoxSize(QSizeF(MeasureText(graphics, text)));
                    const QPointF at = labelroom::BesideLine(a, c, box, {.handles = {a, c}, .strokes = strokes});
                    // Kept for AddPoint, which turns the centre of this box into the label point.
                    LabelRect = DrawLabelBoxF(graphics, m, at, text);
                    return true;
                });
            }
        }
        return DrawNumberedAnchorsOnDC(graphics, display, image);
    }
    // Unfinished points outside the collecting state count as drawn; the code below indexes
    // Points[2] and needs all three.
    if (GetPointCount() < 3)
        return true;
    WithOwnRendering(graphics, [&] {
        const QPointF a = screenOf(0), b = screenOf(1), l = screenOf(2);
        const QPointF m = DrawExtendedLine(graphics, display, a, b, geo::MeasureArrowSize(ArrowSize, display, image, a, b));
        const QString text = FormatDistanceF(QPointF(Points[0]), QPointF(Points[1]));
        // Without the dash style the label stands alone, with no leader to the segment.
        LabelRect = EnableDashStyle ? DrawLabelBoxF(graphics, m, l, text) : DrawLabelBody(graphics, l, text);
        if (State == StateHandle && (SelectedPoint == 0 || SelectedPoint == 1)) {
            const QPoint s = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, s.x(), s.y());
        }
        return true;
    });
    return true;
}

// Drags one handle to the cursor, given in screen pixels. HitTest must have set State and
// SelectedPoint first; while collecting, no point changes and the anchor set here serves OnDraw as
// the free end.
bool CAnnoExtendedDist::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    if (State == StateHandle && GetPointCount() == 3 && SelectedPoint >= 0 && SelectedPoint <= 2) {
        QPoint &dragged = Points[size_t(SelectedPoint)];
        if (SelectedPoint != 2) {
            // Taken before the end is overwritten, as the movement would otherwise be zero. The
            // halves drop their fraction towards zero: an end moved by (5, -3) shifts the label
            // point by (2, -1).
            const QPoint moved = p - dragged;
            Points[2] += QPoint(moved.x() / 2, moved.y() / 2);
        }
        dragged = p;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// Moves the label alone (-2) or all points (-1) by the step since the last call. The step is added
// to the points unconverted, so x, y and LastTrackPoint must be in the image frame, unlike the
// screen position DrawTrackingPoint takes.
bool CAnnoExtendedDist::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (Creating)
        SelectedPoint = -1;
    const QPoint delta = QPoint(x, y) - LastTrackPoint;
    if (SelectedPoint == -2 && GetPointCount() == 3)
        Points[2] += delta;
    else if (SelectedPoint == -1)
        for (QPoint &p : Points)
            p += delta;
    // Updated even when no point moved, so that the next step does not count this one again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// Besides answering, this sets State and SelectedPoint, which steer the drag that follows. The
// order decides overlaps: label box, then handles, then line. A miss resets State but leaves
// SelectedPoint as it was.
int CAnnoExtendedDist::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const auto answer = [this](int state, int result) {
        State = state;
        return result;
    };
    if (GetPointCount() < 3)
        return answer(StateCollecting, StateCollecting);
    if (!geo::AreValidRects(display, image))
        return answer(StateIdle, 0);
    if (LabelRect.contains(screen)) {
        SelectedPoint = -2;
        return answer(StateWhole, 1);
    }
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    QPoint s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s[i].x() - r, s[i].y() - r, s[i].x() + r, s[i].y() + r);
        box.normalize();
        // Handle 2 is reached just where it sticks out of the label box, since a hit inside that
        // box has already been answered as a label move.
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            return answer(StateHandle, 2);
        }
    }
    // The distance is measured between screen positions, so the tolerance is in screen pixels
    // whatever the zoom, and a distance equal to it still hits.
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), s[0].x(), s[0].y(), s[1].x(), s[1].y(), true) <= tolerance) {
        SelectedPoint = -1;
        return answer(StateWhole, 1);
    }
    return answer(StateIdle, 0);
}

bool CAnnoExtendedDist::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (!Selected)
        return true;
    // The label point gets no marker although HitTest accepts its handle. The minimum covers a
    // distance with fewer than two points.
    for (int i = 0; i < std::min(2, GetPointCount()); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoExtendedDist::IsComplete() const
{
    // The count is tested first, so the ends are read only when they exist.
    return GetPointCount() == 3 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

// The order of these five fields is the order FromString reads them in; a change here needs the
// same change there.
QString CAnnoExtendedDist::FormatExtra() const
{
    return annorecord::field(DashStyle) + annorecord::field(double(OrientationAngle))
        + annorecord::field(GetLineTransparency()) + annorecord::field(EnableDashStyle)
        + annorecord::field(DividerCount);
}

bool CAnnoExtendedDist::FromString(const QString &record)
{
    // All fields are read into locals, and the chain stops at the first one that fails, before any
    // member has been touched. The points come last because their number is taken from the head.
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int dash = 0, transparency = 0, enable = 0, dividers = 0;
    double orientation = 0;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&dash) || !reader.readDouble(&orientation)
        || !reader.readInt(&transparency) || !reader.readInt(&enable) || !reader.readInt(&dividers)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    DashStyle = dash;
    OrientationAngle = float(orientation);
    SetLineTransparency(transparency);
    EnableDashStyle = enable;
    // 0 is kept: such a record draws no divider, as it always did.
    DividerCount = std::clamp(dividers, 0, kMaxDividers);
    return true;
}
