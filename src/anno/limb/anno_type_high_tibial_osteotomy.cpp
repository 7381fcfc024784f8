// Self
#include "anno/limb/anno_type_high_tibial_osteotomy.h"

// std
#include <cmath>
// Local
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Builds the plan click by click, previewing each part with the pointer as the next point, and
// redraws it from ten stored points once it is finished. Two angles run side by side: ValueWith
// computes the labelled one from image points and spacings, while DrawCorrectionAngle measures the
// display one that opens the wedge. Painting also leaves labelRect, correctionAngle and
// wedgePoints behind; AddPoint, DrawWedge, DrawTargetAxis and HitTest depend on them, so a paint
// has to come before a hit test. HitTest passes the part it found to DrawTrackingMove as a
// negative SelectedPoint.
CAnnoTypeHighTibialOsteotomy::CAnnoTypeHighTibialOsteotomy()
    : CAnnoEx(AnnoTypeHighTibialOsteotomy)
{
    RequiredPoints = 10;
    Mode = 0;
    m_crRegion = 0x00FFFF; // RGB(255, 255, 0): the circle, the wedge and its legs
    ShutterTransparency = 90;
    IndexList = {7};
    IndexList2 = {0, 1, 2};
}

CAnnoTypeHighTibialOsteotomy::~CAnnoTypeHighTibialOsteotomy() = default;

// Keeps fractions of a pixel, unlike the integer mapping used for handles. The index is not
// checked, so callers compare it with the point count first.
QPointF CAnnoTypeHighTibialOsteotomy::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    const QPoint &p = Points[size_t(i)];
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

// Takes the points as an argument so that the preview can pass the pointer in place of a seventh
// point not yet clicked. The result counts only when defined is true.
double CAnnoTypeHighTibialOsteotomy::ValueWith(const std::vector<QPointF> &imagePoints, bool *defined) const
{
    double degrees = 0;
    *defined = limbgeo::HtoCorrection(imagePoints, SpacingX, SpacingY, &degrees);
    return degrees;
}

bool CAnnoTypeHighTibialOsteotomy::CorrectionAngle(double *degrees) const
{
    // Seven points are enough, so the angle is available before the osteotomy line is placed. With
    // fewer, *degrees is left untouched.
    if (GetPointCount() < 7)
        return false;
    std::vector<QPointF> points;
    for (int i = 0; i < 7; ++i)
        points.push_back(QPointF(Points[size_t(i)]));
    bool defined = false;
    *degrees = ValueWith(points, &defined);
    return defined;
}

// --- placing ---

bool CAnnoTypeHighTibialOsteotomy::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // Tested on the image points, the ones that get stored, and before the push, so a refused
    // click leaves the two earlier points in place.
    if (GetPointCount() == 2
        && !limbgeo::CircleThrough(QPointF(Points[0]), QPointF(Points[1]), QPointF(p), nullptr))
        return RefuseClick(ClickRefusal::MeasuresNothing); // in line with the first two: no circle
    Points.push_back(p);
    // The seventh click stores two points: its own as P6 and the label's as P7, so the eighth
    // click becomes P8, the hinge. The label point is the centre of the label as last previewed,
    // which keeps it in place when the plan is finished.
    if (GetPointCount() == 7) {
        // A label never drawn starts at the target point, never at the display's origin.
        const QPointF at = labelRect.isNull()
            ? QPointF(0.625 * ScreenOf(3, display, image) + 0.375 * ScreenOf(4, display, image))
            : QPointF(labelRect.center());
        Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(at.x()), geo::truncToInt(at.y()), display, image));
    }
    return true;
}

QPoint CAnnoTypeHighTibialOsteotomy::RemoveLastPoint()
{
    // Eight points mean the last one is the label point, which nobody clicked. It goes together
    // with P6, so undoing the seventh click leaves six points and the next click sets P6 and P7
    // anew.
    if (GetPointCount() == 8)
        CAnno::RemoveLastPoint();
    return CAnno::RemoveLastPoint();
}

// --- drawing ---

void CAnnoTypeHighTibialOsteotomy::DrawDottedLine(platform::Graphics &graphics, QPointF a, QPointF b)
{
    DrawLineARGB(graphics, a, b, LineColor, float(Thickness) / 2.0f, 2);
}

bool CAnnoTypeHighTibialOsteotomy::DrawCenterCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                                    QRectF *bounds)
{
    QRectF R;
    // Returns before anything is drawn or *bounds is written; a caller's rectangle then holds no
    // circle, and its centre must not be used.
    if (!GetCircumcircleBoundsF(a, b, c, &R) || !geo::IsValidRectF(R))
        return false;
    int alpha = AlphaOfTransparency(ShutterTransparency);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), R);
    const QColor outline = FadedColor(LineColor);
    graphics.drawEllipse(platform::Pen::of(outline, float(Thickness)), R);
    // The centre dot is half an anchor wide, so it stays smaller than the handles.
    const float d = GetAnchorSize() / 2;
    const QPointF c0 = R.center();
    graphics.fillEllipse(platform::Brush::solid(outline), QRectF(c0.x() - d / 2, c0.y() - d / 2, d, d));
    if (bounds)
        *bounds = R;
    return true;
}

// Must run before DrawWedge in the same paint, because it sets correctionAngle. The label text
// comes from value instead, so the two can differ when the spacings do. A is the point on the arc
// that the label is tied to.
platform::Rect CAnnoTypeHighTibialOsteotomy::DrawCorrectionAngle(platform::Graphics &graphics, QPointF F, QPointF D,
                                                                 QPointF C, QPointF labelPoint, double value,
                                                                 const std::vector<QPointF> &handles,
                                                                 const std::vector<QLineF> &strokes)
{
    const QPointF A = DrawAngleArcF(graphics, F, D, C, 0, 0);
    correctionAngle = geo::GetAngleBetweenF(F, D, C);
    const QString text = limbgeo::AngleText(value);
    if (labelPoint == QPointF(-1, -1)) {
        const QSize measured = MeasureText(graphics, text);
        // The first try lies on the line from F through A, three label widths past the arc: a text
        // 40 pixels wide starts 120 pixels beyond A. LabelPlaceAround then looks for free room
        // from there, preferring that direction.
        labelPoint
            = GetPointOnCircleF(float(GetLineAngleF(F, A)), float(A.x()), float(A.y()), float(3 * measured.width()));
        // Off the arc and every line of the figure, the dotted ones from the centre included.
        std::vector<QLineF> lines = labelroom::AngleArcChords(F, D, C);
        lines.insert(lines.end(), strokes.begin(), strokes.end());
        const QSizeF box = geo::LabelBoxSize(QSizeF(measured));
        const QRectF within
            = geo::LabelBounds(ViewData ? ViewData->ImageWidth : 0, ViewData ? ViewData->ImageHeight : 0,
                               ViewData ? ViewData->DisplayRect : platform::Rect(),
                               ViewData ? ViewData->ImageRect : platform::Rect(), box);
        labelPoint = geo::LabelPlaceAround(labelPoint, box, {.handles = handles, .strokes = lines, .within = within},
                                           {.prefer = labelPoint - A, .spread = 90});
    }
    return DrawLabelBoxF(graphics, A, labelPoint, text);
}

// Each leg is as long as H-M and turned by half of theta to either side. With H-M at 10 degrees
// and theta 12, the legs lie at 4 and 16 degrees. The corners stay in wedgePoints, hinge first,
// for DrawTargetAxis and HitTest.
void CAnnoTypeHighTibialOsteotomy::DrawWedge(platform::Graphics &graphics, QPointF H, QPointF M, double theta)
{
    int alpha = AlphaOfTransparency(ShutterTransparency);
    DrawLineF(graphics, H, M, m_crRegion, alpha, float(Thickness) / 2.0f, 0);
    const float a = float(GetLineAngleF(H, M));
    const float L = float(GetPixelDistanceF(H, M));
    wedgePoints[0] = H;
    wedgePoints[1] = GetPointOnCircleF(a - float(theta / 2), float(H.x()), float(H.y()), L);
    wedgePoints[2] = GetPointOnCircleF(a + float(theta / 2), float(H.x()), float(H.y()), L);
    DrawLineARGB(graphics, wedgePoints[0], wedgePoints[1], m_crRegion, float(Thickness), 1);
    DrawLineARGB(graphics, wedgePoints[0], wedgePoints[2], m_crRegion, float(Thickness), 1);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillPolygon(platform::Brush::solid(fill), QPolygonF {wedgePoints[0], wedgePoints[1], wedgePoints[2]},
                         platform::FillMode::Alternate);
}

// Reads the corners left by the latest DrawWedge, or the cleared ones, so its result depends on
// when it is called.
void CAnnoTypeHighTibialOsteotomy::DrawTargetAxis(platform::Graphics &graphics, QPointF F, QPointF E)
{
    platform::Pen pen = platform::Pen::of(FadedColor(LineColor), 1.0f, platform::DashStyle::Custom);
    pen.dashPattern = {1, 15};
    QPointF X1, X2;
    const bool cross1 = limbgeo::LineCrossing(F, E, wedgePoints[0], wedgePoints[2], &X1);
    const bool cross2 = limbgeo::LineCrossing(F, E, wedgePoints[0], wedgePoints[1], &X2);
    // LineCrossing works on whole lines, so both crossings must also lie on the legs themselves.
    // If only one does, the axis misses part of the wedge and is drawn unbroken.
    if (cross1 && cross2 && IsPointOnSegmentF(X1, wedgePoints[0], wedgePoints[2])
        && IsPointOnSegmentF(X2, wedgePoints[0], wedgePoints[1])) {
        platform::Pen second = pen;
        // The gap between X1 and X2 is the opening of the wedge: F is joined to the leg turned by
        // plus half the angle, E to the other one.
        DrawLineWithPen(graphics, F, X1, pen);
        DrawLineWithPen(graphics, E, X2, second);
        return;
    }
    DrawLineWithPen(graphics, F, E, pen);
}

CAnnoTypeHighTibialOsteotomy::Axes CAnnoTypeHighTibialOsteotomy::AxesOf(QPointF s0, QPointF s1, QPointF s2,
                                                                        QPointF s3, QPointF s4, QPointF s5,
                                                                        QPointF s6, platform::Graphics *graphics)
{
    Axes axes;
    QRectF R;
    // With a null graphics the circle is only computed, not painted. C has meaning only when
    // hasCentre is true.
    axes.hasCentre = graphics ? DrawCenterCircle(*graphics, s0, s1, s2, &R) : GetCircumcircleBoundsF(s0, s1, s2, &R);
    axes.C = R.center();
    axes.F = 0.625 * s3 + 0.375 * s4;
    axes.E = geo::GetMidPointF(s5, s6);
    const QPointF u = axes.F - axes.E;
    const double length = std::hypot(u.x(), u.y());
    // D lies 100 display pixels beyond F, seen from E, and gives the arc its second ray. With F at
    // (300, 400) and E at (300, 900), D is (300, 300). If F and E coincide there is no direction,
    // and D falls back to F instead of dividing by zero.
    axes.D = length == 0 ? axes.F : axes.F + u * (100 / length);
    return axes;
}

bool CAnnoTypeHighTibialOsteotomy::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded plan shows its numbered points and nothing else, and none of the stored paint
        // results change.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const QPointF T = AnchorPointF;
        const auto s = [&](int i) { return ScreenOf(i, display, image); };
        const auto image_ = [&](QPointF p) { return geo::MapScreenToImageF(p, display, image); };
        if (State == StateCollecting) {
            if (n == 2) {
                const QPointF s1 = s(1);
                // With the pointer still on the second point there are not yet three distinct
                // points for a circle.
                if (IsPointMovedF(&T, &s1))
                    DrawCenterCircle(graphics, s(0), s(1), T, nullptr);
            }
            if (n >= 3) {
                QRectF R;
                const bool hasCentre = DrawCenterCircle(graphics, s(0), s(1), s(2), &R);
                const QPointF C = R.center();
                if (n >= 4) {
                    // From here on T replaces the end of a line that has only its first point: the
                    // knee line at four points, the ankle line at six.
                    const QPointF B = n >= 5 ? s(4) : T;
                    // Three eighths of the way from P3 to P4: with x at 100 and 180, F is at 130.
                    const QPointF F = 0.625 * s(3) + 0.375 * B;
                    if (hasCentre)
                        DrawDottedLine(graphics, C, F);
                    DrawStyledLineF(graphics, s(3), B, 0);
                    if (n >= 6) {
                        const QPointF B2 = n >= 7 ? s(6) : T;
                        const QPointF E = geo::GetMidPointF(s(5), B2);
                        const QPointF u = F - E;
                        const double length = std::hypot(u.x(), u.y());
                        const QPointF D = length == 0 ? F : F + u * (100 / length);
                        std::vector<QPointF> points;
                        for (int i = 0; i < 5; ++i)
                            points.push_back(QPointF(Points[size_t(i)]));
                        points.push_back(QPointF(Points[5]));
                        // The loose end is mapped back to the image frame because the angle is
                        // computed there, so the label already shows what a click at this place
                        // would give.
                        points.push_back(image_(B2));
                        bool defined = false;
                        const double value = ValueWith(points, &defined);
                        if (hasCentre && defined) {
                            // Everything the label should keep clear of: the pointer, the loose
                            // end and the six placed points, then the lines of the figure.
                            std::vector<QPointF> handles = {T, B2};
                            for (int i = 0; i < 6; ++i)
                                handles.push_back(s(i));
                            // (-1, -1) asks for automatic placing at every paint while points are
                            // collected; P7 takes effect only in the finished plan. The rectangle
                            // is kept for AddPoint.
                            labelRect = DrawCorrectionAngle(graphics, F, D, C, QPointF(-1, -1), value, handles,
                                                            {{C, F}, {s(3), B}, {F, D}, {F, E}, {C, E}, {s(5), B2}});
                        }
                        DrawDottedLine(graphics, F, D);
                        DrawTargetAxis(graphics, F, E);
                        if (hasCentre)
                            DrawDottedLine(graphics, C, E);
                        DrawStyledLineF(graphics, s(5), B2, 0);
                        // Nine points include the label point, so P8 is the first click of the
                        // osteotomy line. Without a defined angle this paint has not set
                        // correctionAngle, and an earlier value would open the wedge.
                        if (n >= 9 && hasCentre && defined)
                            DrawWedge(graphics, s(8), n == 10 ? s(9) : T, correctionAngle);
                    }
                }
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (n == GetRequiredPointCount()) {
            const Axes a = AxesOf(s(0), s(1), s(2), s(3), s(4), s(5), s(6), &graphics);
            double value = 0;
            const bool defined = a.hasCentre && CorrectionAngle(&value);
            if (a.hasCentre)
                DrawDottedLine(graphics, a.C, a.F);
            DrawStyledLineF(graphics, s(3), s(4), 0);
            if (defined)
                labelRect = DrawCorrectionAngle(graphics, a.F, a.D, a.C, s(7), value);
            DrawDottedLine(graphics, a.F, a.D);
            if (a.hasCentre)
                DrawDottedLine(graphics, a.C, a.E);
            DrawStyledLineF(graphics, s(5), s(6), 0);
            if (defined)
                DrawWedge(graphics, s(8), s(9), correctionAngle);
            else
                wedgePoints[0] = wedgePoints[1] = wedgePoints[2] = QPointF();
            // Comes after the wedge, whose corners decide where the axis is broken.
            DrawTargetAxis(graphics, a.F, a.E);
        }
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < n) {
            const QPoint p = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}

bool CAnnoTypeHighTibialOsteotomy::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    for (int i = 0; i < GetPointCount(); ++i) {
        // The label point has no handle; the label is moved by its box.
        if (i == 7)
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- editing ---

bool CAnnoTypeHighTibialOsteotomy::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                     const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
        QPoint &dragged = Points[size_t(SelectedPoint)];
        // The label travels with the knee and ankle lines, whose points shape the angle it belongs
        // to. Moving P4 from (500, 800) to (510, 790) shifts P7 by (10, -10). This has to happen
        // before dragged is overwritten, or the difference would be zero.
        if (SelectedPoint >= 3 && SelectedPoint <= 6 && GetPointCount() > 7)
            Points[7] += p - dragged;
        dragged = p;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// The negative codes come from HitTest, except -2, which is set here for a figure being created
// and moves all of it. Both knee and ankle line take the label point along; the circle and the
// osteotomy line leave it where it is. Any other value moves nothing.
bool CAnnoTypeHighTibialOsteotomy::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                    const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    const QPoint d = P - LastTrackPoint;
    switch (SelectedPoint) {
    case -2:
        MoveByDelta(P);
        break;
    case -3:
        MovePoints({0, 1, 2}, d);
        break;
    case -4:
        MovePoints({3, 4, 7}, d);
        break;
    case -5:
        MovePoints({5, 6, 7}, d);
        break;
    case -6:
        MovePoints({7}, d);
        break;
    case -7:
        MovePoints({8, 9}, d);
        break;
    default:
        break;
    }
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

int CAnnoTypeHighTibialOsteotomy::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != GetRequiredPointCount()) {
        State = StateCollecting;
        return StateCollecting;
    }
    const auto si = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Handles come first, since they sit on the lines and the circle, which would otherwise take
    // the hit.
    for (int i = 0; i < GetPointCount(); ++i) {
        if (i == 7)
            continue;
        if (HitTestHandle(RectFromCentre(si(i).x(), si(i).y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The label goes before the larger shapes so that it can still be picked up when it lies over
    // them. The rectangle is the one from the last paint that drew a label.
    if (labelRect.contains(screen))
        return SetHitResult(-6, StateWhole);
    platform::Rect circle;
    // The whole inside of the circle counts, not just its outline.
    if (geo::GetCircumcircleRect(si(0), si(1), si(2), &circle) && geo::PtInEllipse(circle, screen.x(), screen.y()))
        return SetHitResult(-3, StateWhole);
    if (PointToSegmentDistanceF(screen.x(), screen.y(), QPointF(si(3)), QPointF(si(4)), false) <= tolerance)
        return SetHitResult(-4, StateWhole);
    if (PointToSegmentDistanceF(screen.x(), screen.y(), QPointF(si(5)), QPointF(si(6)), false) <= tolerance)
        return SetHitResult(-5, StateWhole);
    // Also the way to pick up the osteotomy line, which runs down the middle of the wedge and has
    // no distance test of its own. Cleared corners are three equal points, enclose nothing and
    // give no hit.
    QPolygonF wedge;
    for (const QPointF &w : wedgePoints)
        wedge << QPointF(geo::truncToInt(w.x()), geo::truncToInt(w.y()));
    if (wedge.containsPoint(QPointF(screen), Qt::WindingFill))
        return SetHitResult(-7, StateWhole);
    State = StateIdle;
    return StateIdle;
}
