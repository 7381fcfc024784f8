// Self
#include "anno/limb/anno_podiatry_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/image_box.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_record.h"

namespace geo = annogeometry;

namespace {

// Holds a foot analysis of 30 clicked points plus one panel point, and shows up to eight angles as
// rows of a result panel. Values computes the angles from the image points, while the drawing code
// rebuilds axes, lines and arcs from the same points at each paint. One value index ties
// everything together: it selects the row label, the bit in drawMask and the case in
// DrawHighlight. OnDraw leaves PanelRect and rowValues behind; HitTest picks a row from the panel,
// and the next paint turns that row into the highlighted angle. Hit codes from HitTest decide
// which points DrawTrackingMove shifts.
constexpr int kPoints = 31;
constexpr int kPanelPoint = 30;
// The first point of axes A to E.
constexpr int kAxisA = 0, kAxisB = 4, kAxisC = 11, kAxisD = 17, kAxisE = 22;

} // namespace

// The order is fixed by the value index: entry 3, IMA, belongs to bit 3 of drawMask, to case 3 of
// DrawHighlight and to values.value[3]. A change of order has to be made in all of these places.
const char *const CAnnoPodiatryAnalysis::RowLabels[8] = {"HVIA", "HVA", "MPVA", "IMA", "DMAA", "PMAA", "MAA", "MBA"};

CAnnoPodiatryAnalysis::CAnnoPodiatryAnalysis()
    : CAnnoAxisAngle(2)
{
    Type = AnnoPodiatryAnalysis;
    // FromString expects both the flip and the rotate field from mode 2 on, which matches the two
    // fields FormatExtra writes.
    Mode = 2;
    RequiredPoints = kPoints;
    FlipState = 0;
    IndexList.clear();
}

CAnnoPodiatryAnalysis::~CAnnoPodiatryAnalysis() = default;

QPoint CAnnoPodiatryAnalysis::RemoveLastPoint()
{
    // The qualified call goes straight to CAnno and passes over whatever the axis-angle base
    // defines for its own point layout. Flipping and rotating below do the same.
    return CAnno::RemoveLastPoint();
}

bool CAnnoPodiatryAnalysis::FlipPoints(bool vertical, int width, int height)
{
    return CAnno::FlipPoints(vertical, width, height);
}

bool CAnnoPodiatryAnalysis::RotatePoints(bool direction, int width, int height)
{
    return CAnno::RotatePoints(direction, width, height);
}

limbgeo::PodiatryValues CAnnoPodiatryAnalysis::Values() const
{
    std::vector<QPointF> points;
    // Stops at 30 so that the panel point never enters the measurement. With fewer points the
    // computed flags tell OnDraw which rows to show.
    for (int i = 0; i < std::min(GetPointCount(), 30); ++i)
        points.push_back(ImageOf(i));
    return limbgeo::PodiatryAngles(points, imageSize.width(), imageSize.height(), SpacingX, SpacingY, RotateState);
}

// --- placing ---

QPointF CAnnoPodiatryAnalysis::DefaultPanelPlace(const platform::Rect &display, const platform::Rect &image) const
{
    const QPointF s0 = ScreenOf(0, display, image), s1 = ScreenOf(1, display, image);
    // Goes 100 pixels past point 0, on the side away from point 1: with x at 400 and 300 the panel
    // goes to 500. Equal x values choose the left side. Points 0 and 1 must already be placed.
    return QPointF(s0.x() > s1.x() ? s0.x() + 100 : s0.x() - 100, display.height() / 2);
}

QPointF CAnnoPodiatryAnalysis::PanelPlaceOnItsOwn(const platform::Rect &display, const platform::Rect &image,
                                                  QSizeF text) const
{
    const QPointF from = DefaultPanelPlace(display, image);
    const int n = std::min(GetPointCount(), kPanelPoint);
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // The scene handed to the placement starts with the cursor position, followed by the placed
    // points without the panel point.
    std::vector<QPointF> points = {AnchorPointF};
    for (int i = 0; i < n; ++i)
        points.push_back(s(i));
    // The axes run across the display; the other lines join placed points.
    std::vector<QLineF> lines;
    for (const int first : {kAxisA, kAxisB, kAxisC, kAxisD, kAxisE}) {
        // An axis needs all four of its points: axis B, starting at 4, joins the scene once n is
        // 8.
        if (first + 3 < n) {
            const _AXIS_LINE_ axis = AxisOf(first, display, image);
            lines.emplace_back(axis.screenStart, axis.screenEnd);
        }
    }
    for (const auto &[a, b] : {std::pair {8, 10}, {15, 16}, {9, 21}, {21, 26}, {17, 29}, {27, 28}})
        if (a < n && b < n)
            lines.emplace_back(s(a), s(b));
    // The rounded box reaches past the text.
    const QSizeF size(text.width() + 20, text.height() + 20);
    // The preferred direction points from point 0 towards the default place, so the search favours
    // moving further out over moving back across the foot.
    const QPointF outward(from.x() >= s(0).x() ? 1 : -1, 0);
    const geo::LabelScene scene {std::move(points), std::move(lines), {}, {}};
    return geo::PanelPlaceAround(from, size, scene, imageSize.width(), imageSize.height(), display, image,
                                 {.prefer = outward, .spread = 90});
}

bool CAnnoPodiatryAnalysis::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // The count is taken after the push, so the 30th click adds the panel point as well and brings
    // the analysis to its full 31 points.
    if (GetPointCount() == 30) {
        // The panel stays where it stood; one never drawn goes to its default place, never to
        // the display's origin.
        const QPointF at = PanelRect.isEmpty() ? DefaultPanelPlace(display, image) : QPointF(PanelRect.center());
        Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(at.x()), geo::truncToInt(at.y()), display, image));
    }
    return true;
}

// --- drawing ---

_AXIS_LINE_ CAnnoPodiatryAnalysis::GetAxisLine(QPointF p0, QPointF p1, QPointF p2, QPointF p3) const
{
    QPointF screenEnds[2], imageEnds[2];
    // Takes image points and returns the axis in both frames; drawing uses the screen ends,
    // MaaLines the image ends.
    GetAxisEndPoints(p0, p1, p2, p3, screenEnds, imageEnds);
    return {screenEnds[0], screenEnds[1], imageEnds[0], imageEnds[1]};
}

_AXIS_LINE_ CAnnoPodiatryAnalysis::DrawAxis(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF s2,
                                            QPointF s3)
{
    // The corners arrive as screen points and are mapped back through displayRect and imageRect,
    // so the view geometry must have been adopted before this is called.
    const auto image = [this](QPointF s) { return geo::MapScreenToImageF(s, displayRect, imageRect); };
    const _AXIS_LINE_ axis = GetAxisLine(image(s0), image(s1), image(s2), image(s3));
    // An axis without length is not drawn but still returned, so callers can go on with its ends.
    if (axis.screenStart != axis.screenEnd)
        DrawStyledLineF(graphics, axis.screenStart, axis.screenEnd, 0);
    return axis;
}

_AXIS_LINE_ CAnnoPodiatryAnalysis::AxisOf(int first, const platform::Rect &, const platform::Rect &) const
{
    // Gives the same axis without drawing it, for callers that need its ends only. The four points
    // from first on must exist.
    return GetAxisLine(ImageOf(first), ImageOf(first + 1), ImageOf(first + 2), ImageOf(first + 3));
}

QPointF CAnnoPodiatryAnalysis::DrawLineAngle(platform::Graphics &graphics, QPointF a1, QPointF a2, QPointF b1,
                                             QPointF b2)
{
    QPointF X;
    if (!limbgeo::LineCrossing(a1, a2, b1, b2, &X))
        return geo::GetMidPointF(a2, b2); // parallel: no vertex, no arc
    // The arc lies between the rays from X towards a2 and b2, so the order of each line's ends
    // matters. Where the crossing lies between a line's ends, swapping them turns a 70 degree arc
    // into one of 110. The dotted lines join the ends to the vertex. The returned point serves as
    // the leader's target when the angle is highlighted.
    DrawDotted(graphics, a2, X);
    DrawDotted(graphics, b2, X);
    return DrawAngleArcF(graphics, X, a2, b2, 0, 0);
}

QPointF CAnnoPodiatryAnalysis::DrawVertexAngle(platform::Graphics &graphics, QPointF v, QPointF p1, QPointF p2)
{
    return DrawAngleArcF(graphics, v, p1, p2, 0, 0);
}

void CAnnoPodiatryAnalysis::MaaLines(const platform::Rect &display, const platform::Rect &image, QPointF q[4]) const
{
    // Built in the image frame, whose coordinates the order by rotate state reads.
    const QPointF m1 = geo::GetMidPointF(ImageOf(17), ImageOf(29)), m2 = geo::GetMidPointF(ImageOf(27), ImageOf(28));
    const QPointF m = geo::GetMidPointF(m1, m2);
    const QPointF u = m1 - m;
    const double lu = std::hypot(u.x(), u.y());
    // Turns the direction between the two middles by a right angle and scales it to 200. With m1
    // (100, 100) and m2 (100, 300), m is (100, 200), u is (0, -100) and across is (200, 0), so the
    // line runs from (-100, 200) to (300, 200). Coinciding middles give no direction; a horizontal
    // line then avoids the division by zero.
    const QPointF across = lu == 0 ? QPointF(200, 0) : QPointF(-u.y(), u.x()) * (200 / lu);
    const _AXIS_LINE_ E = AxisOf(kAxisE, display, image);
    const QPointF in[4] = {m - across, m + across, E.imageStart, E.imageEnd};
    QPointF ordered[4];
    limbgeo::OrderLinePair(in, ordered, RotateState);
    // The mapping to the screen comes after the ordering, because the order depends on image
    // coordinates and the rotate state.
    for (int i = 0; i < 4; ++i)
        q[i] = geo::MapImageToScreenF(ordered[i], display, image);
}

void CAnnoPodiatryAnalysis::DrawConstructions(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    const int n = GetPointCount();
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // A cleared bit means that DrawHighlight draws this value instead, so its lines are left out
    // here.
    const auto on = [this](int bit) { return (drawMask & (1 << bit)) != 0; };
    // The count tests follow the order of the clicks and keep each stage from reading points not
    // yet placed. OnDraw calls this with all 31 points, where every stage is reached.
    if (n < 8)
        return;
    _AXIS_LINE_ A {}, B {}, C {}, E {};
    if (on(0)) {
        A = DrawAxis(graphics, s(0), s(1), s(2), s(3));
        B = DrawAxis(graphics, s(4), s(5), s(6), s(7));
        DrawLineAngle(graphics, A.screenStart, A.screenEnd, B.screenStart, B.screenEnd);
    }
    // Computed again outside the test for bit 0: the HVA angle below needs axis B even when HVIA
    // is highlighted and its bit is cleared.
    B = AxisOf(kAxisB, display, image);
    if (n >= 11 && on(4))
        DrawStyledLineF(graphics, s(8), s(10), 0);
    if (n < 15)
        return;
    // Axis C serves five of the angles, so its ends are needed even when bit 1 is cleared. In that
    // case the HVA highlight draws the line.
    C = on(1) ? DrawAxis(graphics, s(11), s(12), s(13), s(14)) : AxisOf(kAxisC, display, image);
    if (on(1))
        DrawLineAngle(graphics, B.screenStart, B.screenEnd, C.screenStart, C.screenEnd);
    // The ends of C are swapped here and for PMAA, so that the arc opens towards the start of the
    // axis. The highlight versions pass the same order and have to stay in step.
    if (on(4))
        DrawLineAngle(graphics, s(8), s(10), C.screenEnd, C.screenStart);
    if (n >= 17 && on(5)) {
        DrawStyledLineF(graphics, s(15), s(16), 0);
        DrawLineAngle(graphics, s(15), s(16), C.screenEnd, C.screenStart);
    }
    if (n < 21)
        return;
    if (on(2)) {
        const _AXIS_LINE_ D = DrawAxis(graphics, s(17), s(18), s(19), s(20));
        DrawLineAngle(graphics, C.screenStart, C.screenEnd, D.screenStart, D.screenEnd);
    }
    if (n < 26)
        return;
    E = on(3) ? DrawAxis(graphics, s(22), s(23), s(24), s(25)) : AxisOf(kAxisE, display, image);
    if (on(3))
        DrawLineAngle(graphics, C.screenStart, C.screenEnd, E.screenStart, E.screenEnd);
    if (n >= 27 && on(7)) {
        DrawStyledLines(graphics, QPolygonF {s(9), s(21), s(26)}, 0);
        DrawVertexAngle(graphics, s(21), s(9), s(26));
    }
    if (n >= 30 && on(6)) {
        DrawStyledLineF(graphics, s(17), s(29), 0);
        DrawStyledLineF(graphics, s(27), s(28), 0);
        DrawDotted(graphics, geo::GetMidPointF(s(17), s(29)), geo::GetMidPointF(s(27), s(28)));
        QPointF q[4];
        // The line across is built afresh and may come back reordered, so the arc uses the four
        // points of q and not the drawn segments.
        MaaLines(display, image, q);
        DrawLineAngle(graphics, q[0], q[1], q[2], q[3]);
    }
}

_AXIS_LINE_ CAnnoPodiatryAnalysis::DrawFullAxis(platform::Graphics &g, const platform::Rect &d,
                                                const platform::Rect &i, int first)
{
    const auto s = [&](int k) { return ScreenOf(k, d, i); };
    // Unlike the class's own DrawAxis, this also shows the dotted first segment, and it goes to
    // the base class's version by its qualified name.
    DrawDotted(g, s(first), s(first + 1));
    return CAnnoAxisAngle::DrawAxis(g, s(first), s(first + 1), s(first + 2), s(first + 3));
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightHVIA(platform::Graphics &g, const platform::Rect &d,
                                                 const platform::Rect &i)
{
    const _AXIS_LINE_ A = DrawFullAxis(g, d, i, kAxisA), B = DrawFullAxis(g, d, i, kAxisB);
    return DrawLineAngle(g, A.screenStart, A.screenEnd, B.screenStart, B.screenEnd);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightHVA(platform::Graphics &g, const platform::Rect &d,
                                                const platform::Rect &i)
{
    // Both axes are drawn again in full, because clearing bit 1 removed only this angle's part
    // from the normal drawing.
    const _AXIS_LINE_ B = DrawFullAxis(g, d, i, kAxisB), C = DrawFullAxis(g, d, i, kAxisC);
    return DrawLineAngle(g, B.screenStart, B.screenEnd, C.screenStart, C.screenEnd);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightMPVA(platform::Graphics &g, const platform::Rect &d,
                                                 const platform::Rect &i)
{
    const _AXIS_LINE_ C = DrawFullAxis(g, d, i, kAxisC), D = DrawFullAxis(g, d, i, kAxisD);
    return DrawLineAngle(g, C.screenStart, C.screenEnd, D.screenStart, D.screenEnd);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightIMA(platform::Graphics &g, const platform::Rect &d,
                                                const platform::Rect &i)
{
    const _AXIS_LINE_ C = DrawFullAxis(g, d, i, kAxisC), E = DrawFullAxis(g, d, i, kAxisE);
    return DrawLineAngle(g, C.screenStart, C.screenEnd, E.screenStart, E.screenEnd);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightDMAA(platform::Graphics &g, const platform::Rect &d,
                                                 const platform::Rect &i)
{
    const auto s = [&](int k) { return ScreenOf(k, d, i); };
    DrawStyledLineF(g, s(8), s(10), 0);
    const _AXIS_LINE_ C = DrawFullAxis(g, d, i, kAxisC);
    return DrawLineAngle(g, s(8), s(10), C.screenEnd, C.screenStart);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightPMAA(platform::Graphics &g, const platform::Rect &d,
                                                 const platform::Rect &i)
{
    const auto s = [&](int k) { return ScreenOf(k, d, i); };
    DrawStyledLineF(g, s(15), s(16), 0);
    const _AXIS_LINE_ C = DrawFullAxis(g, d, i, kAxisC);
    return DrawLineAngle(g, s(15), s(16), C.screenEnd, C.screenStart);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightMAA(platform::Graphics &g, const platform::Rect &d,
                                                const platform::Rect &i)
{
    const auto s = [&](int k) { return ScreenOf(k, d, i); };
    DrawStyledLineF(g, s(17), s(29), 0);
    DrawStyledLineF(g, s(27), s(28), 0);
    DrawDotted(g, geo::GetMidPointF(s(17), s(29)), geo::GetMidPointF(s(27), s(28)));
    DrawFullAxis(g, d, i, kAxisE);
    QPointF q[4];
    MaaLines(d, i, q);
    // Only the highlight draws the constructed line itself; the normal drawing shows just its arc
    // and the dotted lines to the vertex.
    DrawStyledLineF(g, q[0], q[1], 0);
    return DrawLineAngle(g, q[0], q[1], q[2], q[3]);
}

QPointF CAnnoPodiatryAnalysis::DrawHighlightMBA(platform::Graphics &g, const platform::Rect &d,
                                                const platform::Rect &i)
{
    const auto s = [&](int k) { return ScreenOf(k, d, i); };
    DrawStyledLines(g, QPolygonF {s(9), s(21), s(26)}, 0);
    return DrawVertexAngle(g, s(21), s(9), s(26));
}

QPointF CAnnoPodiatryAnalysis::DrawHighlight(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image, int value)
{
    // The argument is a value index, not a panel row; OnDraw translates the row first. The result
    // is the point the panel's leader runs to.
    switch (value) {
    case 0:
        return DrawHighlightHVIA(graphics, display, image);
    case 1:
        return DrawHighlightHVA(graphics, display, image);
    case 2:
        return DrawHighlightMPVA(graphics, display, image);
    case 3:
        return DrawHighlightIMA(graphics, display, image);
    case 4:
        return DrawHighlightDMAA(graphics, display, image);
    case 5:
        return DrawHighlightPMAA(graphics, display, image);
    case 6:
        return DrawHighlightMAA(graphics, display, image);
    case 7:
        return DrawHighlightMBA(graphics, display, image);
    default:
        return QPointF(0, 0);
    }
}

platform::Rect CAnnoPodiatryAnalysis::GetPanelRect(platform::Graphics &graphics, const platform::Rect &display,
                                                   const platform::Rect &image, const QStringList &rows,
                                                   QPointF anchor)
{
    // Below seven points the anchor is passed on as it came and LeaderToRight keeps its former
    // value.
    if (GetPointCount() >= 7) {
        // (-1, -1) marks a panel without a point of its own, as while points are still being
        // collected. The rows are measured as one joined text, so the placement knows the panel's
        // size.
        if (anchor == QPointF(-1, -1))
            anchor = PanelPlaceOnItsOwn(display, image, QSizeF(MeasureText(graphics, rows.join(QLatin1Char('\n')))));
        const double a = GetLineAngleF(ScreenOf(0, display, image), anchor);
        // An angle of 45 from point 0 to the anchor gives false, one of 180 gives true.
        LeaderToRight = !((a >= 0 && a <= 90) || (a >= 270 && a <= 360));
    }
    return DrawResultRows(graphics, rows, anchor);
}

bool CAnnoPodiatryAnalysis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    AdoptViewGeometry(display, image);
    return WithOwnRendering(graphics, [&] {
        // A faded analysis shows its numbered points only. It returns before the rows are rebuilt,
        // so rowValues and PanelRect keep what the last full paint left.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        ClearStrings();
        const int n = GetPointCount();
        QPointF target(0, 0);
        bool drawn = false;
        if (State == StateCollecting) {
            std::vector<QPointF> recorded;
            for (int i = 0; i < n; ++i)
                recorded.push_back(ScreenOf(i, display, image));
            RecordPoints(QPolygonF(recorded.begin(), recorded.end()));
            DrawNumberedAnchors(graphics, display, image);
            drawn = true;
        } else if (n == kPoints) {
            drawMask = 0xFF;
            // AnchorRow counts visible rows, and rowValues maps it to a value index. If HVIA was
            // not computed, row 0 holds HVA, lit is 1 and drawMask becomes 0xFD. This has to
            // happen before rowValues is cleared below, since the click referred to the rows of
            // the previous paint.
            const int lit = IsPanelShown() && AnchorRow >= 0 && AnchorRow < int(rowValues.size())
                ? rowValues[size_t(AnchorRow)]
                : -1;
            if (lit >= 0)
                drawMask &= ~(1 << lit);
            DrawConstructions(graphics, display, image);
            if (lit >= 0) {
                Highlight();
                target = DrawHighlight(graphics, display, image, lit);
                // Restores the normal style before the panel is drawn, so the highlight covers the
                // chosen angle only.
                Unhighlight();
            }
            drawn = true;
        }
        if (drawn) {
            const limbgeo::PodiatryValues values = Values();
            QStringList rows;
            rowValues.clear();
            for (int k = 0; k < 8; ++k) {
                if (!values.computed[k])
                    continue;
                rows << FormatAngleRow(QString::fromLatin1(RowLabels[k]), values.value[k]);
                // Pushed together with the row's text, so that both lists keep the same length and
                // order.
                rowValues.push_back(k);
            }
            Strings = rows;
            const QPointF anchor = n == kPoints ? ScreenOf(kPanelPoint, display, image) : QPointF(-1, -1);
            // Kept for two later readers: HitTest looks for clicks in it, and AddPoint takes its
            // centre as the panel point.
            PanelRect = GetPanelRect(graphics, display, image, rows, anchor);
            if (PanelShown && n == kPoints)
                DrawResultLeader(graphics, target, AnchorRow);
        }
        // While a point is dragged, only its own handle is drawn.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < n) {
            const QPointF s = ScreenOf(SelectedPoint, display, image);
            DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
        }
        return true;
    });
}

bool CAnnoPodiatryAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    // Handles stay hidden while the panel is the selected part.
    if (PanelShown)
        return true;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (i == kPanelPoint)
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- editing ---

bool CAnnoPodiatryAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                              const platform::Rect &display, const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    // Replaces the point with the cursor position instead of adding a difference, so a repeated
    // call with the same position changes nothing.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoPodiatryAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                             const platform::Rect &display, const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    // During creation the whole annotation follows the cursor, whatever part was selected before.
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    // The step since the last call, not since the start of the drag: moves from (100, 100) to
    // (104, 98) and on to (110, 98) give (4, -2) and then (6, 0). LastTrackPoint must therefore be
    // updated after every move. The codes below are those HitTest returns.
    const QPoint d = P - LastTrackPoint;
    switch (SelectedPoint) {
    case -2:
        MoveByDelta(P);
        break;
    case -3:
        MovePoints({30}, d);
        break;
    case -4:
        MovePoints({0, 1, 2, 3}, d);
        break;
    case -5:
        MovePoints({4, 5, 6, 7}, d);
        break;
    case -6:
        MovePoints({8, 10}, d);
        break;
    case -7:
        MovePoints({11, 12, 13, 14}, d);
        break;
    case -8:
        MovePoints({15, 16}, d);
        break;
    case -9:
        MovePoints({17, 18, 19, 20}, d);
        break;
    case -10:
        MovePoints({22, 23, 24, 25}, d);
        break;
    case -11:
        MovePoints({27, 28}, d);
        break;
    case -12:
        // Point 17 also belongs to axis D, so moving this line changes that axis, and moving the
        // axis changes this line.
        MovePoints({17, 29}, d);
        break;
    case -13:
        MovePoints({9, 21, 26}, d);
        break;
    default:
        break;
    }
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

int CAnnoPodiatryAnalysis::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != kPoints) {
        State = StateCollecting;
        return StateCollecting;
    }
    AdoptViewGeometry(display, image);
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // The handles lie within the box of the points (its axes run on to the image's edges).
    geo::ImageBox box;
    box.addAll(Points);
    // The box test rejects distant clicks before any handle is mapped to the screen; the margin of
    // h + 1 keeps handles at the rim of the box within reach.
    for (int i = 0; box.reaches(screen, display, image, h + 1) && i < GetPointCount(); ++i) {
        if (i == kPanelPoint)
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(RectFromCentre(s.x(), s.y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    // Reached only when no handle was hit, so dragging a handle leaves the panel's state alone.
    // Any other click clears the old highlight first.
    PanelShown = false;
    AnchorRow = 0;
    PanelAnchored = false;
    if ((!ViewData || ViewData->ShowResultPanels) && PanelRect.contains(screen)) {
        PanelShown = true;
        for (int j = 0; j < int(RowRects.size()); ++j) {
            // A click inside the panel but outside its rows leaves AnchorRow at 0 and so
            // highlights the first row.
            if (RowRects[size_t(j)].contains(screen))
                AnchorRow = j;
        }
        return SetHitResult(-3, StateWhole);
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        // Lines whose ends coincide are never hit.
        return a != b && PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    const auto nearAxis = [&](int first) {
        const _AXIS_LINE_ axis = AxisOf(first, display, image);
        return near(axis.screenStart, axis.screenEnd);
    };
    // The first match wins, so where lines cross, the one tested earlier takes the click.
    if (nearAxis(kAxisA))
        return SetHitResult(-4, StateWhole);
    if (nearAxis(kAxisB))
        return SetHitResult(-5, StateWhole);
    if (near(s(8), s(10)))
        return SetHitResult(-6, StateWhole);
    if (nearAxis(kAxisC))
        return SetHitResult(-7, StateWhole);
    if (near(s(15), s(16)))
        return SetHitResult(-8, StateWhole);
    if (nearAxis(kAxisD))
        return SetHitResult(-9, StateWhole);
    if (nearAxis(kAxisE))
        return SetHitResult(-10, StateWhole);
    if (near(s(27), s(28)))
        return SetHitResult(-11, StateWhole);
    if (near(s(17), s(29)))
        return SetHitResult(-12, StateWhole);
    if (near(s(9), s(21)) || near(s(21), s(26)))
        return SetHitResult(-13, StateWhole);
    State = StateIdle;
    return StateIdle;
}

// --- record ---

QString CAnnoPodiatryAnalysis::FormatExtra() const
{
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

QString CAnnoPodiatryAnalysis::ToString() const
{
    // The field order must match the reads in FromString, with the flip and rotate fields directly
    // before the points.
    return FormatHeader() + FormatStamp() + annorecord::field(axisCount) + annorecord::field(GetPointCount())
        + annorecord::field(FontSize) + annorecord::field(FontName) + annorecord::colorField(FontColor)
        + annorecord::field(Thickness) + annorecord::colorField(LineColor) + FormatExtra() + FormatPoints();
}

bool CAnnoPodiatryAnalysis::FromString(const QString &record)
{
    constexpr int kMaxPoints = 100000;
    annorecord::Reader reader(record);
    int type = 0, mode = 0, axes = 0, count = 0, fontSize = 0, thickness = 0, flip = 0, rotate = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&axes) || !reader.readInt(&count) || !reader.readInt(&fontSize)
        || !reader.readText(&fontName) || !reader.readColor(&fontColor) || !reader.readInt(&thickness)
        || !reader.readColor(&lineColor))
        return false;
    // Mode 0 records carry neither field and mode 1 records only the flip; a missing field stays
    // 0.
    if ((mode >= 1 && !reader.readInt(&flip)) || (mode >= 2 && !reader.readInt(&rotate)))
        return false;
    // The analysis has two axes of its own; another count is no analysis this class can draw.
    if (axes != 2 || count < 0 || count > kMaxPoints || count > reader.remaining() / 2)
        return false;
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        points.emplace_back(x, y);
    }
    // Members are assigned only after every read has succeeded, so a rejected record leaves the
    // object as it was. Type and mode are not taken over: the mode only decides which fields are
    // read.
    CreationTime = time;
    Creator = creator;
    FontSize = fontSize;
    FontName = fontName;
    FontColor = fontColor;
    Thickness = thickness;
    LineColor = lineColor;
    FlipState = flip;
    RotateState = rotate;
    Points = std::move(points);
    return true;
}

void CAnnoPodiatryAnalysis::AppendRecordPaintKey(QByteArray &key) const
{
    AppendRecordFieldsPaintKey(key);
    annokey::appendAll(key, axisCount, FlipState, RotateState); // the fields ToString adds to those
}

bool CAnnoPodiatryAnalysis::AppendPaintKey(QByteArray &key) const
{
    // The axes, lines, arcs and rows are built again from these at every paint.
    AppendPanelPaintKey(key);
    // Adds what the record does not hold but the picture depends on; a new member that changes the
    // drawing belongs here too.
    annokey::appendAll(key, drawMask, GetAxisCount(), IsAngleFromPerpendicular());
    return true;
}
