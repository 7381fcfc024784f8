// Self
#include "anno/general/anno_cardio_thoracic_ratio.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Measures a heart-to-thorax ratio from six clicks kept as image points, with a seventh point for
// the label appended by the sixth click. While clicks are collected, OnDraw hands over to
// DrawPlacing, whose last stage leaves the label's place in LabelRect for AddPoint to store; with
// seven points OnDraw draws the figure from Points alone. HitTest turns a display position into a
// part code in SelectedPoint, and the two tracking methods read that code to decide which points
// follow the pointer. LabelRect is shared by drawing, clicking and hit testing, so the label can
// be hit only where it was last drawn.
CAnnoCardioThoracicRatio::CAnnoCardioThoracicRatio()
    : CAnnoEx(AnnoCardioThoracicRatio)
{
    // Seven counts the label point, although the user clicks only six times.
    RequiredPoints = 7;
    Mode = 1;
    IndexList = {6};
}

CAnnoCardioThoracicRatio::~CAnnoCardioThoracicRatio() = default;

QString CAnnoCardioThoracicRatio::FormatRatioText(QPointF a, QPointF b, QPointF b2, QPointF b3, QPointF w1, QPointF w2)
{
    // Each axis is scaled before the distance is taken: with unequal spacings a perpendicular in
    // pixels is not one in millimetres.
    const auto mm = [this](QPointF p) { return generalgeo::ToMillimetres(p, SpacingX, SpacingY); };
    const bool calibrated = HasPixelSpacing();
    // Halves round up before printing: 12.5 shows as 13, where the format alone would round the
    // tie to the even 12.
    const auto length = [&](double d) {
        return calibrated ? FormatLength(d) : QString::asprintf("%.0lf", std::floor(d + 0.5)) + QStringLiteral(" pt");
    };
    // Rounding each part first keeps the sum equal to what a reader adds up: without a spacing,
    // distances of 40.4 and 30.4 give 40 + 30 = 70, and 40.6 and 30.6 give 72 although their plain
    // sum is 71.2.
    double c = 0;
    for (const QPointF &p : {b2, b3}) {
        const double d = generalgeo::DistanceFromLine(mm(p), mm(a), mm(b));
        // Without a spacing each distance is a whole pixel count, as it is shown.
        c += calibrated ? d : std::floor(d + 0.5);
    }
    double t = GetDistanceF(w1, w2);
    // A width of no length gives a ratio of 0 instead of a division by zero. Otherwise C = 120 and
    // T = 250 give 120 / 250 x 100, shown as 48.00 %.
    const double r = t != 0 ? c / t * 100 : 0;
    return QStringLiteral(" C: ") + length(c) + QStringLiteral("\r\n T: ") + length(t)
        + QString::asprintf("\r\n R: %.2f %%", r);
}

bool CAnnoCardioThoracicRatio::IsComplete() const
{
    // The count comes first, so the points are asked for only once all seven exist. AddPoint
    // checks the midline's length but not the width's, and a later drag of a handle checks
    // neither, so both are tested here.
    return GetPointCount() == GetRequiredPointCount() && IsBeyondStrayClick(GetPoint(0), GetPoint(1))
        && IsBeyondStrayClick(GetPoint(4), GetPoint(5));
}

bool CAnnoCardioThoracicRatio::IsPointerWithinMidlineSpan(QPoint pointer, const platform::Rect &display,
                                                          const platform::Rect &image) const
{
    if (GetPointCount() < 2)
        return false;
    const QPointF a = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    const QPointF b = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    // The position along the midline is 0 at its first end and 1 at its second, both ends
    // included. For a midline from (100, 0) to (100, 200), a pointer at (160, 50) gives 0.25 and
    // is accepted; at (160, 250) it gives 1.25 and is not.
    const double t = generalgeo::ProjectionOnSegment(QPointF(pointer), a, b);
    return t >= 0 && t <= 1;
}

void CAnnoCardioThoracicRatio::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image, QPoint P)
{
    const int n = GetPointCount();
    const auto screen
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // What the ratio's label must leave free: the points, the feet, the lines and their bars.
    std::vector<QPointF> points = {QPointF(P)};
    // DrawEndBar hands back the line it drew, so each bar becomes an obstacle for the label as it
    // is drawn.
    std::vector<QLineF> lines;
    const auto bar = [&](QPoint p, QPoint q) {
        lines.push_back(generalanno::DrawEndBar(*this, graphics, display, image, kBarSize, p, q));
    };
    // With one point the midline is still a line to the pointer; there is nothing to measure and
    // no label to place.
    if (n == 1) {
        const QPoint p0 = screen(0);
        DrawStyledLine(graphics, p0.x(), p0.y(), P.x(), P.y(), 0);
        bar(p0, P);
        return;
    }
    const QPoint p0 = screen(0), p1 = screen(1);
    DrawStyledLine(graphics, p0.x(), p0.y(), p1.x(), p1.y(), 0);
    bar(p0, p1);
    bar(p1, p0);
    for (int k = 0; k < n; ++k)
        points.emplace_back(screen(k));
    lines.emplace_back(QPointF(p0), QPointF(p1));
    const auto perpendicular = [&](QPoint from) {
        const QPoint foot = GetPerpendicularFoot(from, p0, p1);
        DrawStyledLine(graphics, from.x(), from.y(), foot.x(), foot.y(), 0);
        return foot;
    };
    // Only border points already clicked are drawn: with n = 3 the loop handles point 2 alone,
    // with n = 4 or 5 points 2 and 3. Points 4 and up belong to the width.
    for (int k = 2; k < std::min(n, 4); ++k) {
        const QPoint foot = perpendicular(screen(k));
        bar(screen(k), foot);
        points.emplace_back(foot);
        lines.emplace_back(QPointF(screen(k)), QPointF(foot));
    }
    // The perpendicular from the pointer appears under the same test that AddPoint applies to this
    // click, so seeing it means the click will be taken as a border point.
    if ((n == 2 || n == 3) && IsPointerWithinMidlineSpan(P, display, image))
        perpendicular(P);
    if (n == 5) {
        const QPoint p4 = screen(4);
        DrawStyledLine(graphics, p4.x(), p4.y(), P.x(), P.y(), 0);
        bar(p4, P);
        // The bar the click gives the pointer's end, shown ahead so the label leaves it free.
        bar(P, p4);
        // The pointer stands in for the sixth point, so the label shows the ratio the click would
        // give. It is mapped without rounding here, while AddPoint stores whole image pixels, so
        // the last digits can change at the click.
        const QString text
            = FormatRatioText(QPointF(Points[0]), QPointF(Points[1]), QPointF(Points[2]), QPointF(Points[3]),
                              QPointF(Points[4]), geo::MapScreenToImageF(QPointF(P), display, image));
        const int h = MeasureText(graphics, text).height();
        // Above the pointer, or as near there as it leaves the figure free, on the image.
        lines.emplace_back(QPointF(p4), QPointF(P));
        // Display y grows downwards, so subtracting the text's height puts the label's top one
        // label height above the pointer.
        const QPointF above(P.x(), P.y() - h);
        const QPointF at = generalanno::PlaceLabelAround(*this, graphics, display, image, above, QPointF(0, -1), 90,
                                                         text, points, lines);
        // AddPoint turns this rectangle into the label's point. The pointer is remembered with it,
        // because the rectangle is right only for a click at that very place.
        LabelRect = DrawLabelBoxF(graphics, above, at, text);
        PreviewDrawn = true;
        PreviewPointer = P;
    }
}

bool CAnnoCardioThoracicRatio::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    // Six stored points are never seen between calls, since the sixth click adds the label as
    // well; a finished figure takes no more.
    if (n >= 6)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The borders are measured across the midline: one of no length has no direction.
    if (const ClickRefusal why = n == 1 ? PartRefusal(Points[0], p) : ClickRefusal::None; why != ClickRefusal::None)
        return RefuseClick(why);
    if ((n == 2 || n == 3) && !IsPointerWithinMidlineSpan(screen, display, image))
        return RefuseClick(ClickRefusal::NoPlace); // level with the midline or not at all
    // A click may arrive without a drawing at that position, for instance when the last one was
    // made for another pointer. The unseen drawing then works out LabelRect. It has to run before
    // the point is added, because DrawPlacing lays out the label only while there are five points.
    if (n == 5 && !(PreviewDrawn && PreviewPointer == screen))
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, screen); });
    Points.push_back(p);
    // The sixth click brings the count from 5 to 6, and the label makes it 7 in the same call.
    if (GetPointCount() == 6)
        Points.push_back(generalanno::LabelPointOf(LabelRect, display, image));
    // An accepted click makes the preview stale; without this a later sixth click at the same
    // pixel could take over an old label rectangle.
    PreviewDrawn = false;
    return true;
}

bool CAnnoCardioThoracicRatio::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            // AnchorPoint is the pointer's latest display position, and DrawPlacing uses it as the
            // free end of the line being placed.
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image, AnchorPoint);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 7) {
            const auto screen = [&](int i) {
                return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            };
            const auto bar
                = [&](QPoint p, QPoint q) { generalanno::DrawEndBar(*this, graphics, display, image, kBarSize, p, q); };
            const QPoint p0 = screen(0), p1 = screen(1), p4 = screen(4), p5 = screen(5), p6 = screen(6);
            DrawStyledLine(graphics, p0.x(), p0.y(), p1.x(), p1.y(), 0);
            bar(p0, p1);
            bar(p1, p0);
            for (const int k : {2, 3}) {
                // The foot is found among the image points and then mapped, so it needs no stored
                // point and follows by itself whenever the midline or a border point moves.
                const QPoint footImage = GetPerpendicularFoot(Points[size_t(k)], Points[0], Points[1]);
                const QPoint foot = geo::ImageToScreenPoint(footImage.x(), footImage.y(), display, image);
                const QPoint pk = screen(k);
                DrawStyledLine(graphics, pk.x(), pk.y(), foot.x(), foot.y(), 0);
                bar(pk, foot);
            }
            DrawStyledLine(graphics, p4.x(), p4.y(), p5.x(), p5.y(), 0);
            bar(p4, p5);
            bar(p5, p4);
            const QString text = FormatRatioText(QPointF(Points[0]), QPointF(Points[1]), QPointF(Points[2]),
                                                 QPointF(Points[3]), QPointF(Points[4]), QPointF(Points[5]));
            const int h = MeasureText(graphics, text).height();
            // The label is tied to the width's second end and drawn at point 6. Keeping the
            // rectangle here is what lets HitTest find the label after a move or a change of view.
            LabelRect = DrawLabelBox(graphics, p5.x(), p5.y() - h, p6.x(), p6.y(), text);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoCardioThoracicRatio::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                 const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 7 && SelectedPoint >= 0 && SelectedPoint <= 5) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The shift is taken in image pixels against the handle's old position, so points carried
        // along move by exactly as much as the handle.
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // Moving one midline end from (100, 50) to (110, 50) shifts both border points by (10, 0),
        // while the other end stays where it is.
        if (SelectedPoint <= 1) {
            Points[2] += d;
            Points[3] += d;
        } else if (SelectedPoint == 5) {
            Points[6] += d;
        }
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCardioThoracicRatio::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                const platform::Rect &display, const platform::Rect &image)
{
    // A figure still being created has no chosen part; -2 matches none of the codes below, so
    // every point moves.
    if (Creating)
        SelectedPoint = -2;
    // The shift is added to image points unscaled, so x, y and LastTrackPoint have to be in image
    // pixels.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (SelectedPoint == -7)
        MovePoints({6}, d);
    else if (SelectedPoint == -4)
        MovePoints({4, 5, 6}, d);
    else if (SelectedPoint == -3)
        MovePoints({0, 1, 2, 3}, d);
    else
        for (QPoint &p : Points)
            p += d;
    // Each call applies only the step since the last one: from 10 to 13 to 15 adds 3 and then 2.
    // With the old position kept, the second call would add 5 and the figure would run ahead.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoCardioThoracicRatio::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A result of 0 or more is final and is returned as it is; only a negative one lets the label
    // and the lines be tested.
    if (const int decided = HitFigureStart(screen, display, image, 7, 6); decided >= 0)
        return decided;
    // The label comes before the lines, so where it covers one of them the label is picked.
    if (LabelRect.contains(screen))
        return SetHitResult(-7, StateWhole);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // The midline is tried before the width, so near their crossing the midline and its border
    // points are picked.
    for (const auto &[from, code] : {std::pair {0, -3}, {4, -4}}) {
        const QPoint a = s(from), b = s(from + 1);
        if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance)
            return SetHitResult(code, StateWhole);
    }
    State = StateIdle;
    return State;
}

bool CAnnoCardioThoracicRatio::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {6});
}

bool CAnnoCardioThoracicRatio::RotatePoints(bool direction, int width, int height)
{
    // Only odd or even is kept: one quarter turn makes 0 into 1, the next makes it 0 again, in
    // either direction.
    RotationParity ^= 1;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

QString CAnnoCardioThoracicRatio::FormatExtra() const
{
    return annorecord::field(RotationParity);
}

QString CAnnoCardioThoracicRatio::ToString() const
{
    return FormatRecord();
}

bool CAnnoCardioThoracicRatio::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int parity = 0;
    std::vector<QPoint> points;
    // Everything is read into locals in the record's order, and the figure is touched only once
    // all of it has been read. A record of a mode below 1 carries no parity field, so the parity
    // stays 0.
    if (!annobasic::readHead(reader, true, &head) || (head.mode >= 1 && !reader.readInt(&parity))
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RotationParity = parity;
    return true;
}

void CAnnoCardioThoracicRatio::CopyFrom(const CAnnoCardioThoracicRatio &other)
{
    // LabelRect and the preview are not taken over here; the copy gets its own rectangle when it
    // is drawn with all seven points.
    CAnno::CopyFrom(other);
    RotationParity = other.RotationParity;
}
