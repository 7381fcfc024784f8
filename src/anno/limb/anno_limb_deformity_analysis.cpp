// Self
#include "anno/limb/anno_limb_deformity_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;
using Values = limbgeo::LimbDeformityValues;

namespace {

// Draws, measures and edits a leg axis figure of fifteen points: ten clicked ones, then four angle
// label points and the panel's point, which AddPoint adds with the tenth click. Drawing passes the
// image points to limbgeo, turns the values into panel rows through Rows and stores the label and
// panel rectangles. HitTest reads those rectangles, so it relies on an earlier drawing, and sets
// the code that DrawTrackingMove turns into a group of moving points. The panel row it picks is
// the one DrawComplete lights up in the figure.
constexpr int kPoints = 15;
// The low byte holds red and the third byte blue, so the two set bytes here are red and green.
constexpr platform::ColorRef kYellow = 0x00FFFF; // RGB(255, 255, 0)

} // namespace

// Rows indexes this with the same number as the values' row array, so the order has to match the
// row constants.
const char *const CAnnoLimbDeformityAnalysis::RowLabels[7]
    = {"JLCA", "Femur Length", "Tibia Length", "Total Length", "MAD", "HKA", "GAD"};

CAnnoLimbDeformityAnalysis::CAnnoLimbDeformityAnalysis()
{
    Type = AnnoLimbDeformityAnalysis;
    Mode = 0;
    RequiredPoints = kPoints;
    m_crRegion = 0x91B646; // RGB(70, 182, 145): the head disc
    ShutterTransparency = 90;
    // These are the three rim points that fix the head circle.
    IndexList2 = {0, 1, 2};
}

CAnnoLimbDeformityAnalysis::~CAnnoLimbDeformityAnalysis() = default;

void CAnnoLimbDeformityAnalysis::CopyFrom(const CAnnoLimbDeformityAnalysis &other)
{
    // Only the base part is copied; drawing the finished figure works out the results, the rows
    // and the angle labels again.
    CAnno::CopyFrom(other);
}

void CAnnoLimbDeformityAnalysis::ClearResults()
{
    jlcaAngle = femurLength = tibiaLength = totalLength = madLength = hkaAngle = gadAngle = 0;
}

// k follows the order of the label points P10 to P13; any other number gives the last label.
const _ANGLE_LABEL_ &CAnnoLimbDeformityAnalysis::Label(int k) const
{
    switch (k) {
    case 0:
        return mlpfaLabel;
    case 1:
        return mldfaLabel;
    case 2:
        return mmptaLabel;
    default:
        return mldtaLabel;
    }
}

// i has to be the index of an existing point.
QPointF CAnnoLimbDeformityAnalysis::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    const QPoint &p = Points[size_t(i)];
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

limbgeo::LimbDeformityValues CAnnoLimbDeformityAnalysis::Values(const std::vector<QPointF> &points) const
{
    // The list may be partial while placing, with or without the pointer as its last point. The
    // rowComputed flags in the result tell Rows which values to leave out.
    return limbgeo::LimbDeformity(points, SpacingX, SpacingY);
}

QStringList CAnnoLimbDeformityAnalysis::Rows(const limbgeo::LimbDeformityValues &values)
{
    QStringList rows;
    // rowValues leads from a panel row back to its value, as values without a result get no row.
    // If JLCA is missing, row 0 holds Femur Length, which is value 1. RowLit and the leader depend
    // on this list.
    rowValues.clear();
    for (int k = 0; k < 7; ++k) {
        if (!values.rowComputed[k])
            continue;
        const QString label = QString::fromLatin1(RowLabels[k]);
        const double v = values.row[k];
        QString row;
        if (k == Values::JLCA || k == Values::GAD)
            row = FormatAngleRow(label, v);
        else if (k == Values::HKA)
            row = FormatAngleRowPair(label, v);
        else if (v == 0) // a length of exactly 0 keeps its row
            row = WithLabel(label, HasPixelSpacing() ? FormatLength(0) : QStringLiteral("0 pt"));
        else
            row = FormatDistanceRow(label, v);
        rows << row;
        rowValues.push_back(k);
    }
    // The result fields take all seven values, including those that got no row in the panel.
    jlcaAngle = values.row[Values::JLCA];
    femurLength = values.row[Values::FemurLength];
    tibiaLength = values.row[Values::TibiaLength];
    totalLength = values.row[Values::TotalLength];
    madLength = values.row[Values::MAD];
    hkaAngle = values.row[Values::HKA];
    gadAngle = values.row[Values::GAD];
    return rows;
}

// --- placing ---

bool CAnnoLimbDeformityAnalysis::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The hip centre comes from this circle, so a third click that gives none is refused before
    // anything is stored. Only the circle's existence matters here, hence the null result pointer.
    if (GetPointCount() == 2 && !limbgeo::CircleThrough(ImageOf(0), ImageOf(1), QPointF(p), nullptr))
        return RefuseClick(ClickRefusal::MeasuresNothing); // in line with the first two head points: no head
    Points.push_back(p);
    if (GetPointCount() != 10)
        return true;
    // Each label and the panel start where they stood; one never drawn starts at its figure.
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // The first rim point stands in for the head centre if the screen positions give no circle.
    QPointF head = s(0);
    QRectF bounds;
    if (GetCircumcircleBoundsF(s(0), s(1), s(2), &bounds))
        head = bounds.center();
    const QPointF G = geo::GetMidPointF(s(4), s(5)), I = geo::GetMidPointF(s(6), s(7));
    // The two arrays run in parallel and in the order of P10 to P14: the four angle labels, then
    // the panel. The fallbacks are the head centre, the middles of the two knee lines, the last
    // click, and the middle between the knee lines' second ends.
    const QPointF fallback[5] = {head, G, I, QPointF(screen), geo::GetMidPointF(s(5), s(7))};
    const platform::Rect rects[5] = {mlpfaLabel.rect, mldfaLabel.rect, mmptaLabel.rect, mldtaLabel.rect, PanelRect};
    for (int k = 0; k < 5; ++k) {
        const QPointF c = rects[k].isNull() ? fallback[k] : QPointF(rects[k].center());
        Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(c.x()), geo::truncToInt(c.y()), display, image));
    }
    return true;
}

// --- drawing ---

bool CAnnoLimbDeformityAnalysis::DrawFemoralHeadCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                                       QRectF *bounds)
{
    QRectF S;
    // On failure nothing has been drawn and bounds is left as it was, so callers have to check the
    // result before using the centre.
    if (!GetCircumcircleBoundsF(a, b, c, &S) || !geo::IsValidRectF(S))
        return false;
    // A faded figure gets half the fill's opacity, and its outline colour goes through FadedColor
    // below.
    int alpha = AlphaOfTransparency(ShutterTransparency);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), S);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), S);
    DrawHandleInRect(graphics, S, LineColor);
    if (bounds)
        *bounds = S;
    return true;
}

_ANGLE_LABEL_ CAnnoLimbDeformityAnalysis::DrawLabelledAngle(platform::Graphics &graphics, QPointF vertex,
                                                            QPointF armA, QPointF armB, const QString &name,
                                                            double value, QPointF position)
{
    const QPointF P = DrawAngleArcF(graphics, vertex, armA, armB, 0, 0);
    // Without a name the text is just the angle, which also changes the automatic distance further
    // down.
    const bool named = (!ViewData || ViewData->ShowLabels) && !name.isEmpty();
    QString text = limbgeo::AngleText(value);
    if (named)
        text = name + QStringLiteral(" : ") + text;
    if (position == QPointF(-1, -1)) {
        // Outward from the vertex through the arc's middle, on the display.
        const int w = MeasureText(graphics, text).width();
        // A bare value is short, so it goes two text widths out from the arc and a named one goes
        // one width: a value 30 wide lands 60 away.
        position = GetPointOnCircleF(float(GetLineAngleF(vertex, P)), float(P.x()), float(P.y()),
                                     float(named ? w : 2 * w));
    }
    // The value was computed from image points by the caller; the screen points given here serve
    // the drawing alone.
    return {DrawLabelBoxF(graphics, P, position, text), value};
}

platform::Rect CAnnoLimbDeformityAnalysis::DrawResultPanelBox(platform::Graphics &graphics, const QStringList &rows,
                                                              QPointF position)
{
    // Cleared before the early return, so an empty panel leaves no row rectangles behind for
    // HitTest to find.
    RowRects.clear();
    if (rows.isEmpty())
        return platform::Rect();
    const QString text = rows.join(QLatin1Char('\n'));
    const QSize size = MeasureText(graphics, text);
    const int W = size.width(), H = size.height();
    const platform::Rect &display = ViewData ? ViewData->DisplayRect : platform::Rect();
    const platform::Rect &image = ViewData ? ViewData->ImageRect : platform::Rect();
    // With fewer than seven points or without valid rectangles there is no knee to place the panel
    // by, and the position is passed on unchanged.
    if (GetPointCount() >= 7 && geo::AreValidRects(display, image)) {
        const QPointF A = ScreenOf(5, display, image), B = ScreenOf(6, display, image);
        // At seven points the tibial line's second end is still the pointer.
        const QPointF Z = GetPointCount() >= 8 ? ScreenOf(7, display, image) : AnchorPointF;
        const QPointF K = geo::GetMidPointF(A, Z);
        if (position == QPointF(-1, -1)) {
            // Beside the knee, on the side the tibial joint line runs to.
            const bool rightwards = Z.x() >= B.x();
            // A panel 100 wide and 80 high goes 120 right and 40 down from K, or 120 left and 40
            // up.
            position = K + (rightwards ? QPointF(1.2 * W, H / 2) : QPointF(-1.2 * W, -H / 2));
        }
        // This is worked out for a placed panel too, so the leader changes sides when the panel is
        // dragged across the knee.
        LeaderToRight = position.x() < K.x();
    }
    return DrawResultRows(graphics, rows, position);
}

platform::ColorRef CAnnoLimbDeformityAnalysis::HighlightColor()
{
    // A line colour close to yellow would hide the highlight, so its inverse is used then.
    return IsSimilarColorRef(LineColor, kYellow) ? InvertColorRef(LineColor) : kYellow;
}

bool CAnnoLimbDeformityAnalysis::RowLit(int value)
{
    // value names a measured value and not a row, so AnchorRow goes through rowValues. The bounds
    // tests cover a row number kept from a panel that had more rows.
    return IsPanelShown() && AnchorRow >= 0 && AnchorRow < int(rowValues.size())
        && rowValues[size_t(AnchorRow)] == value;
}

void CAnnoLimbDeformityAnalysis::DrawLit(platform::Graphics &graphics, QPointF a, QPointF b, bool lit)
{
    if (lit)
        DrawLineARGB(graphics, a, b, HighlightColor(), float(Thickness), 0);
    else
        DrawStyledLineF(graphics, a, b, 0);
}

void CAnnoLimbDeformityAnalysis::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const int N = GetPointCount();
    const QPointF T = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto movedFrom = [&](QPointF p) { return IsPointMovedF(&T, &p); };
    std::vector<QPointF> placed;
    for (int i = 0; i < N; ++i)
        placed.push_back(ImageOf(i));
    // Two sets of values are in use here: now counts the pointer as the next point, while atPlaced
    // further down knows the clicked points alone. Parts that still follow the pointer show the
    // first, settled parts the second.
    std::vector<QPointF> withPointer = placed;
    withPointer.push_back(geo::MapScreenToImageF(T, display, image));
    const limbgeo::LimbDeformityValues now = Values(withPointer);
    const auto finish = [&](const limbgeo::LimbDeformityValues &rowsOf) {
        // The panel stays at its automatic place while placing; AddPoint takes its final point
        // from this rectangle at the tenth click.
        PanelRect = DrawResultPanelBox(graphics, Rows(rowsOf), QPointF(-1, -1));
    };
    if (N == 2 && movedFrom(s(1)))
        DrawFemoralHeadCircle(graphics, s(0), s(1), T, nullptr);
    QRectF head;
    // Whatever uses C has to check hasHead first: without a circle head stays a null rectangle,
    // whose centre is the origin.
    const bool hasHead = N >= 3 && DrawFemoralHeadCircle(graphics, s(0), s(1), s(2), &head);
    const QPointF C = head.center();
    if (N == 3 && hasHead)
        DrawStyledLineF(graphics, C, T, 0);
    if (N >= 4 && hasHead)
        DrawStyledLineF(graphics, C, s(3), 0);
    if (N == 5) {
        // The pointer is the femoral line's second end, so the middle G moves with it, and both
        // femoral angles change with G.
        const QPointF E = s(4), G = geo::GetMidPointF(E, T);
        if (hasHead) {
            mlpfaLabel = DrawLabelledAngle(graphics, C, s(3), G, QStringLiteral("mLPFA"), now.angle[Values::MLPFA],
                                           QPointF(-1, -1));
            DrawStyledLineF(graphics, C, G, 0);
        }
        DrawStyledLineF(graphics, E, T, 0);
        // While the pointer is still on E the line has no direction, so there is no angle to draw
        // against it.
        if (!movedFrom(E))
            return;
        if (hasHead)
            mldfaLabel = DrawLabelledAngle(graphics, G, C, T, QStringLiteral("mLDFA"), now.angle[Values::MLDFA],
                                           QPointF(-1, -1));
    }
    const limbgeo::LimbDeformityValues atPlaced = Values(placed);
    // From six points on the femoral line is fixed, and the pointer no longer changes these two
    // angles.
    if (N >= 6) {
        const QPointF E = s(4), F = s(5), G = geo::GetMidPointF(E, F);
        if (hasHead) {
            mlpfaLabel = DrawLabelledAngle(graphics, C, s(3), G, QStringLiteral("mLPFA"),
                                           atPlaced.angle[Values::MLPFA], QPointF(-1, -1));
            DrawStyledLineF(graphics, C, G, 0);
        }
        DrawStyledLineF(graphics, E, F, 0);
        if (hasHead)
            mldfaLabel = DrawLabelledAngle(graphics, G, C, F, QStringLiteral("mLDFA"),
                                           atPlaced.angle[Values::MLDFA], QPointF(-1, -1));
    }
    // The tibial line now follows the pointer, and with it the first panel appears.
    if (N == 7) {
        DrawStyledLineF(graphics, s(6), T, 0);
        finish(now);
        return;
    }
    if (N >= 8)
        DrawStyledLineF(graphics, s(6), s(7), 0);
    if (N == 9) {
        // M lies halfway between K and the pointer, so the tibial axis and the line from the hip
        // to the ankle both swing as the pointer moves.
        const QPointF I = geo::GetMidPointF(s(6), s(7)), K = s(8), M = geo::GetMidPointF(K, T);
        mmptaLabel = DrawLabelledAngle(graphics, I, s(6), M, QStringLiteral("mMPTA"), now.angle[Values::MMPTA],
                                       QPointF(-1, -1));
        DrawStyledLineF(graphics, I, M, 0);
        if (hasHead)
            DrawLineARGB(graphics, C, M, LineColor, float(Thickness) / 2.0f, 2);
        DrawStyledLineF(graphics, K, T, 0);
        // The ankle line has no direction yet, so mLDTA is left out and the panel falls back to
        // the values of the placed points.
        if (!movedFrom(K)) {
            finish(atPlaced);
            return;
        }
        mldtaLabel = DrawLabelledAngle(graphics, M, I, T, QStringLiteral("mLDTA"), now.angle[Values::MLDTA],
                                       QPointF(-1, -1));
        finish(now);
        return;
    }
    // With eight points the pointer has yet to start the ankle line and adds nothing to measure,
    // so the panel shows the placed points' values.
    if (N >= 8)
        finish(atPlaced);
}

void CAnnoLimbDeformityAnalysis::DrawComplete(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    std::vector<QPointF> points;
    // The measurement takes the ten clicked points; the five behind them are label and panel
    // positions.
    for (int i = 0; i < 10; ++i)
        points.push_back(ImageOf(i));
    const limbgeo::LimbDeformityValues v = Values(points);
    // This has to run before the lines are drawn, as it fills rowValues, which RowLit reads to
    // decide which lines are lit.
    const QStringList rows = Rows(v);
    QRectF head;
    const bool hasHead = DrawFemoralHeadCircle(graphics, s(0), s(1), s(2), &head);
    const QPointF C = head.center();
    const QPointF E = s(4), F = s(5), G = geo::GetMidPointF(E, F);
    const QPointF I = geo::GetMidPointF(s(6), s(7)), M = geo::GetMidPointF(s(8), s(9));
    if (hasHead) {
        DrawStyledLineF(graphics, C, s(3), 0);
        mlpfaLabel = DrawLabelledAngle(graphics, C, s(3), G, QStringLiteral("mLPFA"), v.angle[Values::MLPFA], s(10));
        DrawLit(graphics, C, G, RowLit(Values::FemurLength));
    } else {
        // Without a head neither femoral angle can be drawn. Emptying both labels keeps HitTest
        // from finding them at their former places.
        mlpfaLabel = mldfaLabel = _ANGLE_LABEL_();
    }
    // The JLCA row concerns both knee lines, so this one and the tibial line light up together.
    DrawLit(graphics, E, F, RowLit(Values::JLCA));
    if (hasHead)
        mldfaLabel = DrawLabelledAngle(graphics, G, C, F, QStringLiteral("mLDFA"), v.angle[Values::MLDFA], s(11));
    DrawLit(graphics, s(6), s(7), RowLit(Values::JLCA));
    mmptaLabel = DrawLabelledAngle(graphics, I, s(6), M, QStringLiteral("mMPTA"), v.angle[Values::MMPTA], s(12));
    DrawLit(graphics, I, M, RowLit(Values::TibiaLength));
    if (hasHead)
        DrawLineARGB(graphics, C, M, LineColor, float(Thickness) / 2.0f, 2);
    DrawStyledLineF(graphics, s(8), s(9), 0);
    // Q is the knee centre, halfway between the middles of the two knee lines.
    const QPointF Q = geo::GetMidPointF(G, I);
    // P is the foot of the perpendicular from the knee centre to the hip-ankle line, and Q-P is
    // the stretch the MAD row lights. If hip and ankle coincide there is no such line, and P falls
    // back to Q.
    const QPointF P = hasHead && C != M ? geo::GetPerpendicularFootF(Q, C, M) : Q;
    if (hasHead && RowLit(Values::MAD))
        DrawLit(graphics, Q, P, true);
    QPointF A(0, 0);
    if (hasHead && RowLit(Values::HKA)) {
        const platform::ColorRef lit = HighlightColor();
        QPointF X2;
        DrawLit(graphics, C, G, true);
        DrawLit(graphics, I, M, true);
        // The two axes are prolonged to their crossing, where the arc is drawn. Parallel axes have
        // none, so the leader then points to the middle of the knee.
        if (limbgeo::LineCrossing(C, G, I, M, &X2)) {
            DrawLineARGB(graphics, X2, G, lit, float(Thickness) / 2.0f, 2);
            DrawLineARGB(graphics, X2, I, lit, float(Thickness) / 2.0f, 2);
            const platform::ColorRef line = LineColor;
            // DrawAngleArcF is given no colour, so LineColor is lent the highlight for this one
            // call and restored right after it.
            LineColor = lit;
            // Half the distance to the nearer far end keeps the arc within both axes: 300 to C and
            // 200 to M give a radius of 100.
            const double r = std::min(GetPixelDistanceF(X2, C), GetPixelDistanceF(X2, M)) / 2;
            A = DrawAngleArcF(graphics, X2, C, M, 0, float(r));
            LineColor = line;
        } else {
            A = geo::GetMidPointF(G, I);
        }
    }
    mldtaLabel = DrawLabelledAngle(graphics, M, I, s(9), QStringLiteral("mLDTA"), v.angle[Values::MLDTA], s(13));
    // The far side of the head on the line from the ankle centre through the hip centre.
    QPointF TT = M;
    // The test also keeps the division below from a zero length; TT then stays at M.
    if (hasHead && C != M) {
        const QPointF u = C - M;
        // The direction is scaled to the head's radius: with the hip centre 300 from M and a head
        // 40 wide, TT lies 320 from M.
        TT = C + u * (head.width() / 2 / std::hypot(u.x(), u.y()));
    }
    if (hasHead && RowLit(Values::TotalLength))
        DrawLit(graphics, TT, M, true);
    // The panel comes before the leader because DrawResultPanelBox sets LeaderToRight.
    PanelRect = DrawResultPanelBox(graphics, rows, s(14));
    if (IsPanelShown() && AnchorRow >= 0 && AnchorRow < int(rowValues.size())) {
        const int value = rowValues[size_t(AnchorRow)];
        // The targets follow the order of the row labels, so the value itself is the index. GAD,
        // value 6, has no target and gets no leader.
        const QPointF targets[6] = {geo::GetMidPointF(s(5), s(7)), geo::GetMidPointF(C, G), geo::GetMidPointF(I, M),
                                    geo::GetMidPointF(TT, M), geo::GetMidPointF(Q, P), A};
        if (value >= 0 && value < 6)
            DrawResultLeader(graphics, targets[value], AnchorRow);
    }
}

bool CAnnoLimbDeformityAnalysis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // This returns before the results are cleared, so a faded drawing leaves them as they
        // were.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        // Emptied first, so that a drawing with too few points for a panel does not keep the
        // results of an earlier one.
        ClearResults();
        ClearStrings();
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == kPoints)
            DrawComplete(graphics, display, image);
        // The handle being dragged is marked on top of the finished figure.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPoint p = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}

bool CAnnoLimbDeformityAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    if (PanelShown)
        return true;
    // Handles exist for the ten clicked points alone; label and panel points are moved by dragging
    // their boxes.
    for (int i = 0; i < std::min(10, GetPointCount()); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- editing ---

bool CAnnoLimbDeformityAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                   const platform::Rect &display, const platform::Rect &image)
{
    // A drag may bring the rim points into line. The point is still taken, and the drawing then
    // leaves out the head and what depends on it.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoLimbDeformityAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                  const platform::Rect &display, const platform::Rect &image)
{
    // While the figure is being created, any movement shifts all of it, whatever part was picked.
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    const QPoint d = P - LastTrackPoint;
    switch (SelectedPoint) {
    case -2:
        // MoveByDelta gets the pointer position, while the groups below get the step since the
        // last one.
        MoveByDelta(P);
        break;
    case -3:
        // Each group takes its labels along: here the head's rim, P3 and the mLPFA label. The next
        // case adds the femoral line and its label, which makes up the whole femur.
        MovePoints({3, 0, 1, 2, 10}, d);
        break;
    case -4:
        MovePoints({3, 0, 1, 2, 10, 4, 5, 11}, d);
        break;
    case -5:
        MovePoints({4, 5, 11}, d);
        break;
    case -6:
        MovePoints({6, 7, 12}, d);
        break;
    case -7:
        // The tibia is moved as a whole, from the knee line down to the ankle line with both
        // labels.
        MovePoints({6, 7, 12, 8, 9, 13}, d);
        break;
    case -8:
        MovePoints({8, 9, 13}, d);
        break;
    case -9:
    case -10:
    case -11:
    case -12:
        // The codes map to the label points in order: -9 gives 10 + 0, so P10, and -12 gives 10 +
        // 3, so P13.
        MovePoints({10 + (-9 - SelectedPoint)}, d);
        break;
    case -13:
        MovePoints({14}, d);
        break;
    default:
        break;
    }
    // Updated last, as the step above is measured from the previous position.
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

int CAnnoLimbDeformityAnalysis::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != kPoints) {
        State = StateCollecting;
        return StateCollecting;
    }
    const auto si = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Handles are tried first, so a point under a label or on a line stays within reach. Where two
    // overlap, the lower index wins.
    for (int i = 0; i < 10; ++i) {
        if (HitTestHandle(RectFromCentre(si(i).x(), si(i).y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const _ANGLE_LABEL_ *labels[4] = {&mlpfaLabel, &mldfaLabel, &mmptaLabel, &mldtaLabel};
    for (int k = 0; k < 4; ++k) {
        if (labels[k]->rect.contains(screen))
            return SetHitResult(-9 - k, StateWhole);
    }
    // A hit outside the panel drops the highlight here, but a handle or an angle label has
    // returned above and leaves it as it was. Row 0 stays chosen when the panel is hit between its
    // rows.
    PanelShown = false;
    AnchorRow = 0;
    PanelAnchored = false;
    if ((!ViewData || ViewData->ShowResultPanels) && PanelRect.contains(screen)) {
        PanelShown = true;
        for (int j = 0; j < int(RowRects.size()); ++j) {
            if (RowRects[size_t(j)].contains(screen))
                AnchorRow = j;
        }
        return SetHitResult(-13, StateWhole);
    }
    platform::Rect head;
    const bool hasHead = geo::GetCircumcircleRect(si(0), si(1), si(2), &head);
    if (hasHead && geo::PtInEllipse(head, screen.x(), screen.y()))
        return SetHitResult(-3, StateWhole);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto near = [&](QPointF a, QPointF b) {
        // Coinciding ends count as a miss, since there is no line to pick.
        return a != b && PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    const auto mid = [&](int a, int b) { return geo::GetMidPointF(QPointF(si(a)), QPointF(si(b))); };
    // The femoral axis is tried before the knee line it ends on, so near their meeting point the
    // whole femur is picked.
    if (hasHead && near(QPointF((head.left + head.right) / 2, (head.top + head.bottom) / 2), mid(4, 5)))
        return SetHitResult(-4, StateWhole);
    if (near(si(4), si(5)))
        return SetHitResult(-5, StateWhole);
    if (near(si(6), si(7)))
        return SetHitResult(-6, StateWhole);
    if (near(si(8), si(9)))
        return SetHitResult(-8, StateWhole);
    // For the tibia the order is reversed: the lines at both ends come before the axis, so near
    // its ends the line is picked and not the whole tibia.
    if (near(mid(6, 7), mid(8, 9)))
        return SetHitResult(-7, StateWhole);
    State = StateIdle;
    return StateIdle;
}
