// Self
#include "anno/general/anno_middle_angle.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_cursor_placer.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Measures the angle at the middle M of a first line between its second half and a second line
// starting at M. M is worked out again from points 0 and 1 wherever it is needed, so it follows
// when either end is dragged. AddPoint collects three clicks, steers the pointer to M after the
// second and takes the fourth point from the label box DrawPlacing left in LabelRect. DrawFigure
// serves both the preview and the finished figure, and HitTest relies on the LabelRect of the last
// draw.
CAnnoMiddleAngle::CAnnoMiddleAngle()
    : CAnnoEx(AnnoMiddleAngle)
{
    RequiredPoints = 4;
}

CAnnoMiddleAngle::~CAnnoMiddleAngle() = default;

bool CAnnoMiddleAngle::IsComplete() const
{
    if (GetPointCount() != 4)
        return false;
    const auto apart = [this](QPointF a, QPointF b) {
        const QPointF span = StrayClickSpan(a, b);
        // One axis is enough: with a tolerance of 5, spans of 5 and 0 count as apart, spans of 4
        // and 4 do not.
        return span.x() >= Tolerance || span.y() >= Tolerance;
    };
    // M keeps its fraction here: ends at x = 10 and x = 13 put it at 11.5.
    const QPointF m = geo::GetMidPointF(QPointF(Points[0]), QPointF(Points[1]));
    // The second line starts at M: a third click on M has no direction, one beside point 0
    // has.
    return apart(QPointF(Points[0]), QPointF(Points[1])) && apart(m, QPointF(Points[2]));
}

void CAnnoMiddleAngle::DrawVertexDot(platform::Graphics &graphics, QPointF point)
{
    FillDotF(graphics, float(point.x()), float(point.y()), LineColor, float(Thickness) * 3);
}

double CAnnoMiddleAngle::AngleOf(QPointF p0, QPointF p1, QPointF p2, const platform::Rect &display,
                                 const platform::Rect &image) const
{
    const QPointF m = geo::GetMidPointF(p0, p1);
    // The order of the points matters: the first ray goes to p1, not p0. With equal factors, p0
    // (0, 0), p1 (200, 0) and p2 (100, 80) give M (100, 0) and 90 degrees. Swapping p0 and p1
    // gives the supplement of any other angle.
    return generalgeo::MeasuredAngle(m, p1, p2, generalgeo::MeasureFactors(display, image, SpacingX, SpacingY));
}

QPointF CAnnoMiddleAngle::DrawFigure(platform::Graphics &graphics, QPointF p0, QPointF p1, QPointF p2,
                                     const platform::Rect &display, const platform::Rect &image, QString *text)
{
    const QPointF m = GetMidPointF(p0, p1);
    DrawStyledLineF(graphics, p0, p1, 0);
    DrawStyledLineF(graphics, m, p2, 0);
    DrawVertexDot(graphics, m);
    // The arc's middle is returned because the label's leader starts there, in the preview and in
    // the finished figure alike.
    const QPointF w = DrawAngleArcF(graphics, m, p1, p2, 0, 0);
    *text = CAnnoAngle::AngleText(AngleOf(p0, p1, p2, display, image));
    return w;
}

void CAnnoMiddleAngle::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image, QPointF mouse)
{
    const QPointF p0 = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    const QPointF p1 = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    const QPointF m = GetMidPointF(p0, p1);
    DrawStyledLineF(graphics, p0, p1, 0);
    // With the pointer on M the second line has no direction, so only the first line is drawn.
    // LabelRect and the preview fields keep their earlier values, which is why AddPoint empties
    // LabelRect before it runs its own preview.
    if (!IsPointMovedF(&mouse, &m))
        return;
    QString text;
    const QPointF w = DrawFigure(graphics, p0, p1, mouse, display, image, &text);
    // Outward along the bisector, two text widths from the arc.
    const double dir = GetLineAngleF(m, w);
    // Measured from the arc, not from M: with M at (100, 100), w at (130, 100) and a text 40 wide,
    // the leader ends at (210, 100).
    const QPointF l
        = GetPointOnCircleF(float(dir), float(w.x()), float(w.y()), float(2 * MeasureTextF(graphics, text).width()));
    LabelRect = DrawLabelBoxF(graphics, w, l, text);
    PreviewDrawn = true;
    // Cut to whole pixels, since AddPoint compares it with the whole-pixel position of a click.
    PreviewPointer = QPoint(geo::truncToInt(mouse.x()), geo::truncToInt(mouse.y()));
}

bool CAnnoMiddleAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 4)
        return false;
    // The layout is run again unless the last preview was drawn for exactly this position;
    // otherwise the label would start where an earlier pointer position put it.
    if (GetPointCount() == 2 && !(PreviewDrawn && PreviewPointer == screen)) {
        LabelRect = platform::Rect();
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, QPointF(screen)); });
    }
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 2) {
        // The ends are mapped back from the stored points, so the pointer goes to the middle of
        // the line as kept in whole image pixels, which can differ slightly from the clicks when
        // the view is zoomed.
        const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
        const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
        // The halves are whole display pixels: ends at x = 101 and x = 204 give 152. Without view
        // data or a placer the pointer stays where it is and the click still counts.
        if (ViewData && ViewData->CursorPlacer)
            ViewData->CursorPlacer->PlaceAt(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    } else if (GetPointCount() == 3) {
        // A third click on M previews no label: the label then stands on M itself.
        const platform::Rect box
            = geo::IsValidRect(LabelRect) ? LabelRect : platform::Rect(screen.x(), screen.y(), screen.x(), screen.y());
        // The label point completes the four required points, so the third click is the last one
        // accepted.
        Points.push_back(generalanno::LabelPointOf(box, display, image));
    }
    PreviewDrawn = false;
    return true;
}

bool CAnnoMiddleAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded figure shows its numbered points alone; LabelRect is not refreshed by such a
        // draw.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const auto screen = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        if (State == StateCollecting) {
            // With one point the first line stretches to the pointer; with two, the pointer is the
            // end of the second line.
            if (GetPointCount() == 1)
                DrawStyledLineF(graphics, screen(0), AnchorPointF, 0);
            else if (GetPointCount() == 2)
                DrawPlacing(graphics, display, image, AnchorPointF);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 4) {
            QString text;
            const QPointF w = DrawFigure(graphics, screen(0), screen(1), screen(2), display, image, &text);
            // The leader ends at the stored label point, so a label that was dragged stays where
            // it was put. The box is kept for the next hit test.
            LabelRect = DrawLabelBoxF(graphics, w, screen(3), text);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoMiddleAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    // The label point has no handle, so only points 0 to 2 are taken here; the label itself is
    // dragged through DrawTrackingMove.
    if (State == StateHandle && GetPointCount() == 4 && SelectedPoint >= 0 && SelectedPoint <= 2) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // The halves are cut towards zero: a step of (7, -5) moves the label by (3, -2). The step
        // must be taken before the point is overwritten in the next statement.
        Points[3] += QPoint(d.x() / 2, d.y() / 2);
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoMiddleAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    // The two codes are those HitTest sets: -1 for a press on a line, -2 for one on the label.
    return TrackFigureMove(graphics, x, y, display, image, -1, GetPoint(3), -2);
}

int CAnnoMiddleAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 4, 3); decided >= 0)
        return decided;
    const QPointF p0 = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    const QPointF p1 = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    const QPointF p2 = geo::ImageToScreenPointF(Points[2].x(), Points[2].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The second line is tested from M, where it is drawn, and not from either end of the first.
    // Both lines are tried before the label, so a press where they overlap moves the whole figure.
    if (PointToSegmentDistanceF(screen.x(), screen.y(), p0, p1, false) <= tolerance
        || PointToSegmentDistanceF(screen.x(), screen.y(), GetMidPointF(p0, p1), p2, false) <= tolerance) {
        SelectedPoint = -1;
        State = StateWhole;
    } else if (!HitLabel(LabelRect, screen, -2)) {
        State = StateIdle;
    }
    return State;
}

bool CAnnoMiddleAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {3});
}

QString CAnnoMiddleAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoMiddleAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // The head has to be read first, since it holds the number of points that follow. Nothing is
    // applied until both reads have succeeded.
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}

void CAnnoMiddleAngle::CopyFrom(const CAnnoMiddleAngle &other)
{
    CAnno::CopyFrom(other);
    // The preview fields are not copied; they only matter while a third click is awaited.
    LabelRect = other.LabelRect;
}
