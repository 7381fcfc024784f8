// Self
#include "anno/spine/anno_cephalometer.h"

// std
#include <array>
#include <cmath>
#include <iterator>
#include <vector>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace {

// Draws a measuring overlay around one reference point and finds which anchor lies under the
// cursor. Sizes are in millimetres from that point and are converted to screen units for each
// drawing. OnDraw clears the shared geometry, then the left grid, the right grid, the guides and
// the protractor run in that order, because each step uses what earlier ones stored: the grids
// leave the inner points and InnerRect, and the guides leave Apex. Without a reference point only
// the anchors are drawn.
constexpr double kCell = 10, kGridHeight = 90, kInnerEdge = 45, kTop = -70;
// Column widths from the outer edge inward.
constexpr std::array<double, 5> kColumns = {4, 4.5, 5.5, 10, 10};

// The left grid's index marks: row (1 = top), column (1 = outer), fraction of the column's
// width from its left edge. Each is a short line across the row's lower edge.
struct IndexMark {
    int row, column;
    double fraction;
};
// Mark {1, 4, 0.65} falls in the column from -65 to -55, so it stands at x = -58.5 and y = -70 +
// 10 = -60 from the reference point.
constexpr IndexMark kMarks[] = {
    {1, 4, 0.65},      {1, 5, 2.0 / 3},   {2, 2, 0.5},       {2, 3, 0.5},       {2, 4, 0.5},
    {3, 3, 0.5},       {3, 4, 1.0 / 3},   {4, 4, 1.0 / 3},   {4, 4, 2.0 / 3},   {4, 5, 2.0 / 3},
    {5, 2, 0.5},       {5, 3, 0.5},       {5, 4, 2.0 / 3},   {5, 5, 1.0 / 3},   {6, 4, 2.0 / 3},
    {6, 5, 1.0 / 3},   {6, 5, 2.0 / 3},   {7, 4, 2.0 / 3},   {7, 5, 1.0 / 3},   {7, 5, 2.0 / 3},
    {8, 4, 2.0 / 3},   {8, 5, 1.0 / 3},   {8, 5, 2.0 / 3},
};

// The point of line a-b at height y; a for a horizontal line.
QPointF atHeight(QPointF a, QPointF b, double y)
{
    if (b.y() == a.y())
        return a;
    // t is not limited to 0..1, so heights outside a-b extend the line.
    const double t = (y - a.y()) / (b.y() - a.y());
    return a + t * (b - a);
}

std::optional<QPointF> crossing(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const QPointF u = a2 - a1, w = b2 - b1;
    const double cross = u.x() * w.y() - u.y() * w.x();
    // Only an exactly zero or non-finite cross product is refused; nearly parallel lines still
    // give a far-off point.
    if (cross == 0 || !std::isfinite(cross))
        return std::nullopt;
    const double t = ((b1.x() - a1.x()) * w.y() - (b1.y() - a1.y()) * w.x()) / cross;
    return a1 + t * u;
}

} // namespace

CAnnoCephalometer::CAnnoCephalometer()
    : CAnnoNucca(AnnoCephalometer)
{
    UsesPlacementMarker = true;
}

CAnnoCephalometer::~CAnnoCephalometer() = default;

void CAnnoCephalometer::DrawGrid(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image, QPointF r, bool left)
{
    const auto mm = [&](double v) { return double(MillimetresToScreen(display, image, v)); };
    const platform::Pen full = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    const platform::Pen fine = platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2);
    double width = 0;
    for (const double w : kColumns)
        width += w;
    // Millimetre x of the grid's left edge and of each column's right edge, left to right.
    const double outer = left ? -(kInnerEdge + width) : kInnerEdge;
    std::array<double, 5> edges {};
    std::array<double, 5> lefts {};
    // Despite its name, outer is the left edge of either grid: -79 on the left, where the columns
    // add up to 34, and 45 on the right.
    double x = outer;
    for (int c = 0; c < 5; ++c) {
        // The right grid takes the widths in reverse, so the narrow columns lie outside on both
        // sides. Its edges come to 55, 65, 70.5, 75 and 79.
        const double w = left ? kColumns[size_t(c)] : kColumns[size_t(4 - c)];
        lefts[size_t(c)] = x;
        x += w;
        edges[size_t(c)] = x;
    }
    // The grid reaches from 70 above the reference point to 20 below it.
    const double top = r.y() + mm(kTop), bottom = r.y() + mm(kTop + kGridHeight);
    const auto X = [&](double v) { return r.x() + mm(v); };
    const double inner = left ? X(-kInnerEdge) : X(kInnerEdge);
    // The left call fixes the inner rectangle's corner and height, and the right call then only
    // sets its width from that corner. Calling them the other way round would measure the width
    // from a stale corner.
    if (left) {
        LeftInner = QPointF(inner, r.y());
        InnerRect = QRectF(inner, top, InnerRect.width(), bottom - top);
    } else {
        RightInner = QPointF(inner, r.y());
        InnerRect.setWidth(inner - InnerRect.x());
    }
    graphics.drawRectangle(full, QRectF(QPointF(X(outer), top), QPointF(X(outer + width), bottom)));
    for (const double e : edges)
        graphics.drawLine(fine, QPointF(X(e), top), QPointF(X(e), bottom));
    for (int row = 0; row < 9; ++row) {
        const double y = r.y() + mm(kTop + row * kCell);
        graphics.drawLine(fine, QPointF(X(outer), y), QPointF(X(outer + width), y));
    }
    // The index marks belong to the left grid, and only there does column 1 of a mark, the outer
    // one, match the first entry of lefts and edges.
    if (!left)
        return;
    for (const IndexMark &m : kMarks) {
        const size_t c = size_t(m.column - 1);
        const double mx = X(lefts[c] + m.fraction * (edges[c] - lefts[c]));
        const double y = r.y() + mm(kTop + m.row * kCell);
        // A tick reaches an eighth of a cell, 1.25 mm, above and below the row line.
        graphics.drawLine(fine, QPointF(mx, y - mm(kCell / 8)), QPointF(mx, y + mm(kCell / 8)));
    }
}

void CAnnoCephalometer::DrawGuides(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    // Both grids must have been drawn first, since they supply the inner points and InnerRect.
    if (!LeftInner || !RightInner)
        return;
    const double m = MillimetresToScreen(display, image, kCell);
    const QPointF L = *LeftInner, Rt = *RightInner;
    const QRectF &Q = InnerRect;
    const QPointF A(Q.x() + Q.width() / 2, Q.y() + 0.2 * m);
    // Stored before the guides are tried, so the protractor is still drawn when the guides do not
    // meet.
    Apex = A;
    DrawStyledLines(graphics, QPolygonF {L, A, Rt, L}, 0);
    // Where the triangle's sides cross the height halfway up the four cells above the inner
    // points; the guides run from the grids' second row through them.
    const QPointF uL = atHeight(A, L, L.y() - 2 * m), uR = atHeight(A, Rt, Rt.y() - 2 * m);
    const QPointF HL(L.x(), Q.y() + 2 * m), HR(Rt.x(), Q.y() + 2 * m);
    // In millimetres from the reference point, the apex is (0, -68) and the left side crosses
    // height -20 at about x = -31.8. The guide from (-45, -50) through that point meets its mirror
    // image at about (0, 52).
    MeetingPoint = crossing(HL, uL, HR, uR);
    if (!MeetingPoint)
        return;
    const QPointF J = *MeetingPoint;
    DrawStyledLineF(graphics, HL, J, 0);
    DrawStyledLineF(graphics, HR, J, 0);
    const float fine = float(Thickness) / 2;
    // Five cells below the top is the same height as uL and uR, so these two short lines are
    // horizontal.
    DrawLineARGB(graphics, uL, QPointF(L.x(), Q.y() + 5 * m), LineColor, fine, 0);
    DrawLineARGB(graphics, uR, QPointF(Rt.x(), Q.y() + 5 * m), LineColor, fine, 0);
    DrawStyledLineF(graphics, J + QPointF(0, 3.2 * m), J + QPointF(0, 3.2 * m + 2.85 * m), 0);
    const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness));
    for (const bool leftArc : {true, false}) {
        const double s = leftArc ? 1 : -1;
        const QPointF p1 = leftArc ? QPointF(Q.x() - m, Q.y() + 2 * m) : QPointF(Q.x() + Q.width() + m, Q.y() + 2 * m);
        // p3 lies 8 cells inward from p1, and s turns that offset round for the right arc.
        const QPointF p2 = p1 + QPointF(0, 8 * m), p3 = p1 + QPointF(s * 8 * m, 16 * m);
        QRectF circle;
        // A circle above 20000 px is left out.
        if (!GetCircumcircleBoundsF(p1, p2, p3, &circle))
            continue;
        platform::Path path;
        // 10 is 180 - 170 and the sweep changes sign, so the right arc mirrors the left one.
        path.addArc(circle, leftArc ? 170 : 10, leftArc ? 50 : -50);
        graphics.drawPath(pen, path);
    }
}

void CAnnoCephalometer::DrawProtractor(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image)
{
    // Apex is set only after both grids have run, so it also tells that InnerRect belongs to this
    // drawing.
    if (!Apex)
        return;
    const double m = MillimetresToScreen(display, image, kCell);
    const QRectF &Q = InnerRect;
    // Twice the inner rectangle's size with the same top, so the centre falls on the middle of its
    // lower edge and the arc touches its upper edge.
    const QRectF S(Q.x() - Q.width() / 2, Q.y(), 2 * Q.width(), 2 * Q.height());
    const QPointF P = S.center();
    // The lower limits on the four radii keep the ticks pointing inward from R0 when the display
    // is very small.
    const double R0 = std::max(2.0, std::trunc(S.width()) / 2);
    const double R1 = std::max(1.0, R0 - 0.1 * m);
    double R2 = R0 - 0.2 * m;
    if (R2 < 1)
        R2 = 1.2;
    const double R3 = std::max(1.5, R0 - 0.3 * m);
    const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2);
    const auto on = [&](double degrees, double radius) {
        const double a = degrees * M_PI / 180;
        return P + radius * QPointF(std::cos(a), std::sin(a));
    };
    static constexpr int kLabels[] = {20, 15, 10, 5, 0, 5, 10, 15, 20};
    constexpr int kCount = int(std::size(kLabels));
    std::vector<QPointF> origins;
    std::vector<QRectF> boxes;
    // Half-degree steps from 250 to 290, centred on 270, which is straight up with y growing down.
    // Whole degrees get a longer tick and every fifth degree the longest, with a number.
    for (int i = 0; i <= 80; ++i) {
        const double a = 250 + 0.5 * i;
        if (i % 10 == 0) {
            graphics.drawLine(pen, on(a, R3), on(a, R0));
            // The number of origins so far is the label index, so it has to be read before the
            // push below. At i = 40 the angle is 270, four origins exist, and the label is 0.
            const QString text = QString::number(kLabels[origins.size()]);
            const QSizeF size = MeasureTextF(graphics, text);
            origins.push_back(on(a, R3) + QPointF(0, size.height() / 2));
            boxes.push_back(graphics.measureString(text, TextFont(), TextLayoutAt(origins.back()), TextFormat()).bounds);
        } else if (i % 2 == 0) {
            graphics.drawLine(pen, on(a, R2), on(a, R0));
        }
        graphics.drawLine(pen, on(a, R1), on(a, R0));
    }
    graphics.drawArc(pen, S, 250, 40);
    // A small protractor shows fewer numbers, or none, rather than numbers over numbers; none
    // hides the handle.
    const int step = geo::ScaleNumberStep(boxes, kCount / 2);
    const QPointF handle = ReferencePoint(display, image).value_or(QPointF(-1e9, -1e9));
    // Counting from the middle keeps the numbers symmetric about 0: a step of 2 leaves 20, 10, 0,
    // 10, 20. The step test comes first because a step of 0 would divide by zero.
    for (int k = 0; step > 0 && k < kCount; ++k)
        if ((k - kCount / 2) % step == 0 && !boxes[size_t(k)].contains(handle))
            DrawTextF(graphics, origins[size_t(k)], QString::number(kLabels[k]));
}

bool CAnnoCephalometer::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        InnerRect = QRectF();
        // Cleared so that a drawing without a reference point does not leave the previous
        // positions behind.
        LeftInner = RightInner = Apex = MeetingPoint = std::nullopt;
        if (const std::optional<QPointF> r = ReferencePoint(display, image)) {
            DrawGrid(graphics, display, image, *r, true);
            DrawGrid(graphics, display, image, *r, false);
            DrawGuides(graphics, display, image);
            DrawProtractor(graphics, display, image);
        }
        // Drawn last so that the anchors lie over the overlay.
        DrawAnchorsOnDC(graphics, display, image);
        return true;
    });
}

int CAnnoCephalometer::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // While points are still being placed, the anchors are not tested.
    if (!IsComplete()) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Only anchors can be hit, not the drawn grids or guides. Where anchors overlap, the lowest
    // index wins, and a miss leaves SelectedPoint as it was.
    for (int i = 0; i < GetPointCount(); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    State = StateIdle;
    return StateIdle;
}
