// Self
#include "anno/general/anno_cross_angle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

namespace {

// From index 4 on, every third point is a label: 4, 7, 10, 13. There is no upper bound, so 16
// answers true as well. Negative hit codes such as -5 answer false, so SelectedPoint can be passed
// without a check of its sign.
bool isLabelIndex(int i)
{
    return i >= 4 && (i - 4) % 3 == 0;
}

// The line (from 1) a point belongs to; 0 for a label point.
int lineOfPoint(int i)
{
    if (i <= 1)
        return 1;
    if (isLabelIndex(i))
        return 0;
    // Integer division brings both ends of a line to the same number: 2 and 3 give 6 / 3 and 7 /
    // 3, both 2; 11 and 12 give 5.
    return (i + 4) / 3;
}

} // namespace

CAnnoCrossAngle::CAnnoCrossAngle(int lineCount)
    : CAnnoEx(AnnoCrossAngle)
    , LineCount(std::clamp(lineCount, 2, 5))
{
    // LineCount must be clamped before this, as the count derives from it: two lines need 5
    // points, five lines need 14.
    RequiredPoints = GetRequiredPointCount();
}

CAnnoCrossAngle::~CAnnoCrossAngle() = default;

bool CAnnoCrossAngle::IsIndexListed(int i) const
{
    return isLabelIndex(i);
}

// Angles count from 1. A number outside 1 to 4 gives an empty rectangle, and so does an angle that
// has not been drawn yet, since the boxes are filled by drawing.
platform::Rect CAnnoCrossAngle::GetLabelRect(int angle) const
{
    return angle >= 1 && angle <= 4 ? LabelRects[size_t(angle - 1)] : platform::Rect();
}

bool CAnnoCrossAngle::IsComplete() const
{
    if (GetPointCount() != GetRequiredPointCount())
        return false;
    for (int n = 1; n <= LineCount; ++n) {
        const QPointF span
            = StrayClickSpan(Points[size_t(FirstPointOfLine(n))], Points[size_t(FirstPointOfLine(n) + 1)]);
        // Both spans must be under the tolerance to refuse the line, so a long horizontal line
        // with no vertical span passes.
        if (span.x() < Tolerance && span.y() < Tolerance)
            return false;
    }
    return true;
}

// The parallel case has to be answered first, because the crossing used as the vertex does not
// exist there. The vertex is found on display points and the factors bring in the spacing. Where
// the vertex lies between a line's two ends, swapping them turns 40° into 140°.
double CAnnoCrossAngle::AngleOf(QPointF a, QPointF b, QPointF c, QPointF d, const platform::Rect &display,
                                const platform::Rect &image) const
{
    if (generalgeo::AreParallel(a, b, c, d))
        return 0;
    const QPointF x = geo::GetIntersectionF(a, b, c, d);
    return generalgeo::MeasuredAngle(x, b, d, generalgeo::MeasureFactors(display, image, SpacingX, SpacingY));
}

platform::Rect CAnnoCrossAngle::DrawLineAngle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c, QPointF d,
                                              QPointF l, const platform::Rect &display, const platform::Rect &image)
{
    const QString text = CAnnoAngle::AngleText(AngleOf(a, b, c, d, display, image));
    // The middle of the box around the four ends, not their average: x values 10, 20, 30 and 100
    // give 55, not 40.
    const QPointF centre((std::min({a.x(), b.x(), c.x(), d.x()}) + std::max({a.x(), b.x(), c.x(), d.x()})) / 2,
                         (std::min({a.y(), b.y(), c.y(), d.y()}) + std::max({a.y(), b.y(), c.y(), d.y()})) / 2);
    if (generalgeo::AreParallel(a, b, c, d)) {
        // No vertex: no extension, no arc; the label stands between the lines.
        if (l == QPointF(-1, -1))
            l = centre;
        return DrawLabelBoxF(graphics, centre, l, text);
    }
    const QPointF x = GetIntersectionF(a, b, c, d);
    DrawLineARGB(graphics, b, x, LineColor, float(Thickness) / 2, 2);
    DrawLineARGB(graphics, d, x, LineColor, float(Thickness) / 2, 2);
    const QPointF m = DrawAngleArcF(graphics, x, b, d, 0, 0);
    if (l == QPointF(-1, -1)) {
        // Where the drawn lines really cross, the label is pushed from the arc's middle straight
        // away from the vertex by twice the text's width, so a 40 pixel text goes 80 pixels out. A
        // vertex that lies on an extension may be far off, so the label then stays at the centre
        // of the lines.
        if (IsPointOnSegmentF(x, a, b) && IsPointOnSegmentF(x, c, d)) {
            const double dir = GetLineAngleF(x, m);
            l = GetPointOnCircleF(float(dir), float(m.x()), float(m.y()),
                                  float(2 * MeasureTextF(graphics, text).width()));
        } else {
            l = centre;
        }
    }
    return DrawLabelBoxF(graphics, m, l, text);
}

// Reads both lines and the stored label point, so all of them must exist already. The box it keeps
// is what HitTest and GetLabelRect answer from. A line between two angles is painted by both
// pairs.
void CAnnoCrossAngle::DrawPair(platform::Graphics &graphics, int n, const platform::Rect &display,
                               const platform::Rect &image)
{
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const int p = FirstPointOfLine(n), q = FirstPointOfLine(n + 1);
    DrawStyledLineF(graphics, screen(p), screen(p + 1), 0);
    DrawStyledLineF(graphics, screen(q), screen(q + 1), 0);
    LabelRects[size_t(n - 1)] = DrawLineAngle(graphics, screen(p), screen(p + 1), screen(q), screen(q + 1),
                                              screen(LabelPointOfAngle(n)), display, image);
}

// Needs at least one point: with none, the remainder test below would also hold and index before
// the first point. OnDraw and AddPoint both check this. While clicks are added the count runs 1,
// 2, 3, 5, 6, 8 and so on, as a closing click adds two points.
void CAnnoCrossAngle::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image, QPointF mouse)
{
    const int n = GetPointCount();
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // The angles already closed, with their lines.
    const int closed = n >= 5 ? (n - 2) / 3 : 0;
    // Five or six points mean one closed angle, (5 - 2) / 3 and (6 - 2) / 3, and eight mean two.
    for (int k = 1; k <= closed; ++k)
        DrawPair(graphics, k, display, image);
    if (closed == 0 && n >= 2)
        DrawStyledLineF(graphics, screen(0), screen(1), 0);
    if (n == 1) {
        DrawStyledLineF(graphics, screen(0), mouse, 0);
    } else if (n % 3 == 0) {
        // A line begun: it runs to the pointer, with the angle it would close.
        const int k = n / 3;
        const int p = FirstPointOfLine(k);
        DrawStyledLineF(graphics, screen(n - 1), mouse, 0);
        LabelRects[size_t(k - 1)]
            = DrawLineAngle(graphics, screen(p), screen(p + 1), screen(n - 1), mouse, QPointF(-1, -1), display, image);
        // Notes the pointer position the label box belongs to; AddPoint compares its click with
        // it.
        PreviewDrawn = true;
        PreviewPointer = QPoint(geo::truncToInt(mouse.x()), geo::truncToInt(mouse.y()));
    }
}

bool CAnnoCrossAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n >= GetRequiredPointCount())
        return false;
    // This click closes an angle (3, 6, 9 or 12 points so far) and needs the label box laid out
    // for exactly this position. If the last preview was for another position, it is run again
    // unseen. This must come before the point is added, since DrawPlacing recognises the open line
    // by the count.
    if (n % 3 == 0 && n > 0 && !(PreviewDrawn && PreviewPointer == screen))
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, QPointF(screen)); });
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // The count is now the index the next point will take. After the fourth point it is 4 and the
    // box is LabelRects[0]; after the seventh it is 7 and the box is LabelRects[1].
    if (isLabelIndex(GetPointCount()))
        Points.push_back(generalanno::LabelPointOf(LabelRects[size_t((GetPointCount() - 4) / 3)], display, image));
    PreviewDrawn = false;
    return true;
}

QPoint CAnnoCrossAngle::RemoveLastPoint()
{
    const int n = GetPointCount();
    // The label is dropped and the line end before it is returned, so five points become three and
    // the line is open again.
    if (n >= 5 && isLabelIndex(n - 1)) {
        CAnno::RemoveLastPoint();
        return CAnno::RemoveLastPoint();
    }
    return CAnno::RemoveLastPoint();
}

bool CAnnoCrossAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image, AnchorPointF);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        // With fewer points, as a record may hold, no line is drawn, because DrawPair would index
        // past the end.
        if (GetPointCount() == GetRequiredPointCount()) {
            for (int k = 1; k < LineCount; ++k)
                DrawPair(graphics, k, display, image);
        }
        if (!isLabelIndex(SelectedPoint))
            generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoCrossAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == GetRequiredPointCount() && SelectedPoint >= 0
        && SelectedPoint < GetPointCount() && !isLabelIndex(SelectedPoint)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The shift has to be taken before the point is overwritten below, as the labels need it
        // too.
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // The labels of the angles on either side of the dragged line go with it.
        const int line = lineOfPoint(SelectedPoint);
        for (const int angle : {line - 1, line}) {
            if (angle >= 1 && angle < LineCount)
                Points[size_t(LabelPointOfAngle(angle))] += d;
        }
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCrossAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    // -2 is neither a line's nor a label's code, so the whole figure moves.
    if (Creating)
        SelectedPoint = -2;
    // The difference is added to image points without conversion, so x, y and LastTrackPoint must
    // be in image pixels here, unlike in DrawTrackingPoint.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int i) {
        if (QPoint *p = GetPoint(i))
            *p += d;
    };
    static constexpr int kLineCodes[] = {-3, -4, -6, -8, -10};
    const int *line = std::find(std::begin(kLineCodes), std::end(kLineCodes), SelectedPoint);
    if (line != std::end(kLineCodes) && GetPointCount() == GetRequiredPointCount()) {
        const int n = int(line - std::begin(kLineCodes)) + 1;
        move(FirstPointOfLine(n));
        move(FirstPointOfLine(n) + 1);
        for (const int angle : {n - 1, n}) {
            if (angle >= 1 && angle < LineCount)
                move(LabelPointOfAngle(angle));
        }
    } else if (SelectedPoint <= -5 && SelectedPoint >= -11 && SelectedPoint % 2 != 0) {
        move(LabelPointOfAngle((-SelectedPoint - 3) / 2));
    } else {
        for (QPoint &p : Points)
            p += d;
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoCrossAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided
        = HitFigureStart(screen, display, image, GetRequiredPointCount(), GetRequiredPointCount(), {4, 7, 10, 13});
        decided >= 0)
        return decided;
    // Labels are tried before lines, so a label lying across a line can still be taken. The boxes
    // are those of the last drawing.
    for (int k = 1; k < LineCount; ++k) {
        if (LabelRects[size_t(k - 1)].contains(screen)) {
            SelectedPoint = -(2 * k + 3);
            State = StateWhole;
            return State;
        }
    }
    static constexpr int kLineCodes[] = {-3, -4, -6, -8, -10};
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    for (int n = 1; n <= LineCount; ++n) {
        const int p = FirstPointOfLine(n);
        const QPointF a = geo::ImageToScreenPointF(Points[size_t(p)].x(), Points[size_t(p)].y(), display, image);
        const QPointF b
            = geo::ImageToScreenPointF(Points[size_t(p + 1)].x(), Points[size_t(p + 1)].y(), display, image);
        if (PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance) {
            SelectedPoint = kLineCodes[n - 1];
            State = StateWhole;
            return State;
        }
    }
    State = StateIdle;
    return State;
}

bool CAnnoCrossAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {4, 7, 10, 13});
}

bool CAnnoCrossAngle::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    return true;
}

bool CAnnoCrossAngle::RotatePoints(bool direction, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

QString CAnnoCrossAngle::ToString() const
{
    return FormatHeader() + FormatStamp() + annorecord::field(LineCount) + FormatStyle() + FormatPoints();
}

bool CAnnoCrossAngle::FromString(const QString &record)
{
    int lines = 0;
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // Everything is read into locals first, so a refused record leaves the object as it was. Two
    // lines hold 5 points, so 6 are refused while fewer are accepted.
    if (!generalanno::ReadRecordWithLead(record, &lines, &head, &points) || lines < 2 || lines > 5
        || head.pointCount > 3 * lines - 1)
        return false;
    annobasic::applyHead(*this, head, points);
    LineCount = lines;
    RequiredPoints = GetRequiredPointCount();
    // The old boxes belong to the former figure and would still answer hits until the next
    // drawing.
    LabelRects.fill(platform::Rect());
    return true;
}

void CAnnoCrossAngle::CopyFrom(const CAnnoCrossAngle &other)
{
    CAnno::CopyFrom(other);
    LineCount = other.LineCount;
    RequiredPoints = other.RequiredPoints;
    // With the boxes copied, the copy's labels can be hit before it is first drawn.
    LabelRects = other.LabelRects;
}
