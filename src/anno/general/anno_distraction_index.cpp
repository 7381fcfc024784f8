// Self
#include "anno/general/anno_distraction_index.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Points 0 to 2 lie on the first circle, whose radius divides the index, and 3 to 5 on the second.
// Point 6 places the result panel and is never clicked: AddPoint supplies it.
CAnnoDistractionIndex::CAnnoDistractionIndex()
{
    Type = AnnoDistractionIndex;
    RequiredPoints = 7;
    m_crRegion = 0x00FFFF00; // cyan
    ShutterTransparency = 90;
    IndexList2 = {0, 1, 2, 3, 4, 5};
}

CAnnoDistractionIndex::~CAnnoDistractionIndex() = default;

// Without view data the panels count as shown. The hover state comes from HitTest and takes effect
// in the next OnDraw, which adds the lines the active row measures.
bool CAnnoDistractionIndex::PanelActive()
{
    if (ViewData && !ViewData->ShowResultPanels)
        return false;
    return Hovered || PanelAnchored;
}

bool CAnnoDistractionIndex::RowActive(int row)
{
    return PanelActive() && AnchorRow == row;
}

bool CAnnoDistractionIndex::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n >= 6)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // Only the third click of a circle is tested, with the two before it: click 3 against points 0
    // and 1, click 6 against points 3 and 4. Three points on one line have no circle through them.
    if ((n == 2 || n == 5) && !geo::GetCircumcircleRect(Points[size_t(n - 2)], Points[size_t(n - 1)], p, nullptr))
        return RefuseClick(ClickRefusal::MeasuresNothing); // on a line with the head's first two: no head
    Points.push_back(p);
    if (GetPointCount() == 6) {
        // The panel where the preview of this click lays it out, painted or not.
        SetAnchorPoint(screen.x(), screen.y());
        // The drawing is run for its side effect of setting PanelRect. With six points there is no
        // stored panel position yet, so DrawValuePanel chooses one, and that place is then kept as
        // the seventh point.
        generalanno::DrawUnseen([&](platform::Graphics &g) { Draw(g, display, image); });
        Points.push_back(generalanno::LabelPointOf(PanelRect, display, image));
    }
    return true;
}

// Both circles must exist and have some size, otherwise there is no radius to divide by or no
// second centre.
bool CAnnoDistractionIndex::IsComplete() const
{
    if (GetPointCount() != 7)
        return false;
    platform::Rect r1, r2;
    if (!geo::GetCircumcircleRect(Points[0], Points[1], Points[2], &r1)
        || !geo::GetCircumcircleRect(Points[3], Points[4], Points[5], &r2) || r1.isEmpty() || r2.isEmpty())
        return false;
    // Only concentric circles are refused: a tight hip's centres lie a few pixels apart, and
    // its small index is the result the user came for.
    return r1.center() != r2.center();
}

// The circle is worked out twice: in image coordinates for the returned bounds, which OnDraw takes
// the centres and radius line from, and from the mapped points for painting. An empty rectangle
// means that nothing was drawn, because the points have no usable circle.
QRectF CAnnoDistractionIndex::DrawCircleFromImagePoints(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                                        const platform::Rect &display, const platform::Rect &image)
{
    QRectF bounds;
    if (!geo::GetCircumcircleBoundsF(a, b, c, &bounds) || !geo::IsValidRectF(bounds))
        return QRectF();
    QRectF screen;
    if (!GetCircumcircleBoundsF(geo::MapImageToScreenF(a, display, image), geo::MapImageToScreenF(b, display, image),
                                geo::MapImageToScreenF(c, display, image), &screen))
        return QRectF();
    int alpha = AlphaOfTransparencyF(ShutterTransparency);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), screen);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), screen);
    DrawHandleInRect(graphics, screen, LineColor);
    return bounds;
}

platform::Rect CAnnoDistractionIndex::DrawValuePanel(platform::Graphics &graphics, const QStringList &rows,
                                                     QPointF position, const platform::Rect &display,
                                                     const platform::Rect &image)
{
    // Cleared before the early return, so that rows of an earlier panel cannot be hit when there
    // are none now.
    RowRects.clear();
    if (rows.isEmpty())
        return platform::Rect();
    const int tw = MeasureText(graphics, rows.join(QLatin1Char('\n'))).width();
    if (GetPointCount() >= 5) {
        const auto screen = [&](QPoint p) { return geo::ImageToScreenPoint(p.x(), p.y(), display, image); };
        platform::Rect s1, s2;
        // With five points the pointer stands in for the sixth, so the panel follows the second
        // circle while it is being placed.
        const QPoint third = GetPointCount() == 5 ? AnchorPoint : screen(Points[5]);
        if (geo::GetCircumcircleRect(screen(Points[0]), screen(Points[1]), screen(Points[2]), &s1)
            && geo::GetCircumcircleRect(screen(Points[3]), screen(Points[4]), third, &s2)) {
            const QPoint m = GetMidPoint(s1.center(), s2.center());
            const auto image_ = [&](QPoint p) { return geo::MapScreenToImageF(QPointF(p), display, image); };
            // (-1, -1) asks for an automatic place. The panel starts midway between the centres
            // and moves sideways only, to the side on which the second centre lies from the first.
            // With a text width of 120 and circles 200 and 160 wide, it moves 120 + 100 = 220
            // pixels.
            if (position == QPointF(-1, -1)) {
                position = QPointF(m);
                const double theta = GetLineAngleF(image_(s1.center()), image_(s2.center()));
                const int h = std::max(s1.width(), s2.width()) / 2;
                const bool right = theta <= 90 || theta >= 270;
                position.rx() += right ? tw + h : -(tw + h);
            }
            // The side is taken from the final position, so it also holds after the user has
            // dragged the panel across the circles.
            const double side = GetLineAngleF(image_(m), geo::MapScreenToImageF(position, display, image));
            LeaderToRight = !(side <= 90 || side >= 270);
        }
    }
    const platform::Rect drawn = DrawResultRows(graphics, rows, position);
    if (!ViewData || ViewData->ShowResultPanels)
        PanelShown = true;
    return drawn;
}

// Draws the circles first, then the values and the lines of the active row, then the panel and its
// leaders. The values are computed afresh at each full drawing, so a dragged point shows its
// result at once.
bool CAnnoDistractionIndex::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        ClearValues();
        Rows.clear();
        const int n = GetPointCount();
        const bool placing = State == StateCollecting;
        const QPointF mouse = geo::MapScreenToImageF(AnchorPointF, display, image);
        const auto circle = [&](int first, QPoint *third) {
            // A circle with two points placed takes the pointer as its third. The painted circle
            // uses the unrounded pointer, while the point handed back for measuring is cut to
            // whole image pixels, as a stored point would be.
            const QPointF c = n > first + 2 ? QPointF(Points[size_t(first + 2)]) : mouse;
            const QPointF b(Points[size_t(first + 1)]);
            *third = n > first + 2 ? Points[size_t(first + 2)] : QPoint(geo::truncToInt(c.x()), geo::truncToInt(c.y()));
            // With the pointer still on the second point there are only two distinct points and no
            // circle.
            if (!IsPointMovedF(&c, &b))
                return QRectF();
            return DrawCircleFromImagePoints(graphics, QPointF(Points[size_t(first)]), b, c, display, image);
        };
        QPoint third1, third2;
        const QRectF R1 = n >= 2 ? circle(0, &third1) : QRectF();
        const QRectF R2 = n >= 5 ? circle(3, &third2) : QRectF();
        // Until both circles exist there is nothing to compare: the first one may already be
        // painted, but values and panel are left out.
        if (!geo::IsValidRectF(R1) || !geo::IsValidRectF(R2)) {
            if (placing)
                DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        // The values on the points scaled per axis, unrounded.
        QPointF m1, m2;
        double r1 = 0;
        // Each axis is scaled by its own spacing before the circle is found, so the centres and
        // the radius are in the same measure. Only the first circle's radius is asked for.
        if (generalgeo::CircleInMeasureSpace(Points[0], Points[1], third1, SpacingX, SpacingY, &m1, &r1)
            && generalgeo::CircleInMeasureSpace(Points[3], Points[4], third2, SpacingX, SpacingY, &m2, nullptr)) {
            Difference = std::hypot(m1.x() - m2.x(), m1.y() - m2.y());
            Radius = r1;
            // Centres 3 and 4 apart on the two axes give a Difference of 5; with a Radius of 25
            // the Index is 0.2. The test for zero keeps the division defined.
            if (Difference != 0 && Radius != 0)
                Index = Difference / Radius;
        }
        const QPointF C = geo::MapImageToScreenF(R1.center(), display, image);
        const QPointF D = geo::MapImageToScreenF(R2.center(), display, image);
        const bool both = RowActive(2);
        const platform::ColorRef yellow = 0x0000FFFF;
        // Row 0 shows the line between the centres and row 1 a radius of the first circle; row 2,
        // the quotient, shows both in the other line style.
        if (RowActive(0) || both)
            DrawLineARGB(graphics, D, C, yellow, float(Thickness) / 2, both ? 0 : 2);
        QPointF E(-1, -1);
        if (RowActive(1) || both) {
            const double theta = GetLineAngleF(C, D);
            const QPointF left = geo::MapImageToScreenF(QPointF(R1.left(), R1.center().y()), display, image);
            const QPointF right = geo::MapImageToScreenF(QPointF(R1.right(), R1.center().y()), display, image);
            const double r = GetPixelDistanceF(left, right) / 2;
            // The radius is turned 120 degrees away from the line between the centres, so the two
            // do not lie on each other. Its length is half the first circle's horizontal width
            // after mapping to the display.
            E = GetPointOnCircleF(float(theta - 120), float(C.x()), float(C.y()), float(r));
            DrawLineARGB(graphics, C, E, yellow, float(Thickness) / 2, both ? 0 : 2);
        }
        for (const QString &row : {FormatDistanceRow(QStringLiteral("Difference"), Difference),
                                   FormatDistanceRow(QStringLiteral("Radius"), Radius),
                                   FormatValueRow(QStringLiteral("Distraction Index"), Index)}) {
            if (!row.isEmpty())
                Rows << row;
        }
        // The seventh point, once there, fixes the panel; before that the automatic place is used.
        const QPointF position
            = n == 7 ? geo::ImageToScreenPointF(Points[6].x(), Points[6].y(), display, image) : QPointF(-1, -1);
        PanelRect = DrawValuePanel(graphics, Rows, position, display, image);
        // The leaders follow DrawValuePanel because it decides the side they start from. E still
        // at (-1, -1) means that no radius line was drawn to lead from.
        if (PanelActive()) {
            // Leaders from the lines the active row measures to its box.
            if (AnchorRow == 0 || AnchorRow == 2)
                DrawResultLeader(graphics, GetMidPointF(C, D), AnchorRow);
            if ((AnchorRow == 1 || AnchorRow == 2) && E != QPointF(-1, -1))
                DrawResultLeader(graphics, GetMidPointF(C, E), AnchorRow);
        }
        if (placing)
            DrawNumberedAnchors(graphics, display, image);
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

// Only the dragged handle changes; the panel keeps its place, as its point does not depend on the
// circles once stored.
bool CAnnoDistractionIndex::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                              const platform::Rect &image)
{
    if (State == StateHandle) {
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoDistractionIndex::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    // Added to image points as it is, so the positions passed here must be image pixels, while
    // DrawTrackingPoint converts from the display.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (QPoint *p = GetPoint(i))
                *p += d;
        }
    };
    // The codes match HitTest: -5 the panel, -4 the second circle, -3 the first. Any other value,
    // such as the -2 set while creating, moves all points, the panel's included.
    if (SelectedPoint == -5)
        move(6, 6);
    else if (SelectedPoint == -4)
        move(3, 5);
    else if (SelectedPoint == -3)
        move(0, 2);
    else
        move(0, GetPointCount() - 1);
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoDistractionIndex::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 7, 6); decided >= 0)
        return decided;
    // The hover state is reset before the panel is tried, so that leaving it switches the active
    // row off.
    Hovered = false;
    PanelAnchored = false;
    AnchorRow = 0;
    if ((!ViewData || ViewData->ShowResultPanels) && PanelRect.contains(screen)) {
        Hovered = true;
        // A pointer inside the panel but on none of its rows leaves row 0 active.
        for (int j = 0; j < int(RowRects.size()); ++j) {
            if (RowRects[size_t(j)].contains(screen))
                AnchorRow = j;
        }
        SelectedPoint = -5;
        State = StateWhole;
        return State;
    }
    // The narrower circle first, so that the head inside the acetabulum can be taken.
    const auto s
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    platform::Rect r1, r2;
    geo::GetCircumcircleRect(s(0), s(1), s(2), &r1);
    geo::GetCircumcircleRect(s(3), s(4), s(5), &r2);
    const bool in1
        = PtInCircleThrough3Points(s(0).x(), s(0).y(), s(1).x(), s(1).y(), s(2).x(), s(2).y(), screen.x(), screen.y());
    const bool in2
        = PtInCircleThrough3Points(s(3).x(), s(3).y(), s(4).x(), s(4).y(), s(5).x(), s(5).y(), screen.x(), screen.y());
    const bool firstNarrower = r1.width() < r2.width();
    // The two passes try one circle each. Widths of 120 and 200 try the first circle, then the
    // second; equal widths try the second one first, as the comparison is strict.
    for (const bool first : {firstNarrower, !firstNarrower}) {
        if (first ? in1 : in2) {
            SelectedPoint = first ? -3 : -4;
            State = StateWhole;
            return State;
        }
    }
    State = StateIdle;
    return State;
}

// Point 6 gets no handle, because the panel itself is what the user takes hold of.
bool CAnnoDistractionIndex::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {6});
}

QString CAnnoDistractionIndex::ToString() const
{
    return FormatRecord();
}

bool CAnnoDistractionIndex::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // Head and points are read into locals, and the object is changed only when both have been
    // read.
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}
