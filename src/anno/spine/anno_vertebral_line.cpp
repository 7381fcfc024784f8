// Self
#include "anno/spine/anno_vertebral_line.h"

// std
#include <vector>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/spine_lines_geometry.h"

namespace geo = annogeometry;

// Six points make two vertebrae, indices 0 to 2 and 3 to 5. No centre or line end is stored:
// drawing and hit testing derive them from Points each time, so moving a point needs no further
// update.
CAnnoVertebralLine::CAnnoVertebralLine()
    : CAnnoEx(AnnoVertebralLine)
{
    RequiredPoints = 6;
    Mode = 0;
}

CAnnoVertebralLine::~CAnnoVertebralLine() = default;

QPoint CAnnoVertebralLine::GetTruncatedMidPoint(int x1, int y1, int x2, int y2) const
{
    return spinegeo::TruncatedMidPoint(QPoint(x1, y1), QPoint(x2, y2));
}

void CAnnoVertebralLine::DrawCentreDot(platform::Graphics &graphics, int x, int y, float d)
{
    // x and y are the centre and d the diameter, hence the shift by d / 2 to the corner of the
    // bounding box.
    graphics.fillEllipse(platform::Brush::solid(FadedColor(LineColor)), QRectF(x - d / 2, y - d / 2, d, d));
}

void CAnnoVertebralLine::DrawConstruction(platform::Graphics &graphics, QPoint from, QPoint to)
{
    platform::Pen pen = platform::Pen::of(platform::colorFromRef(LineColor), float(Thickness) / 2,
                                          platform::DashStyle::Custom);
    // One part drawn to ten parts gap gives a sparse dotted line, set apart from the main line.
    pen.dashPattern = {1.0f, 10.0f};
    DrawLineWithPen(graphics, QPointF(from), QPointF(to), pen);
}

std::optional<std::pair<QPoint, QPoint>> CAnnoVertebralLine::MainLine(const platform::Rect &display,
                                                                     const platform::Rect &image) const
{
    // Guards the six index reads below and tells callers that there is no line yet.
    if (GetPointCount() < 6)
        return std::nullopt;
    QPoint s[6];
    for (int i = 0; i < 6; ++i)
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    // The middle of the first two points is averaged with the third, so the third weighs as much
    // as the other two together and the click order matters. For (0,0), (10,0) and (5,20) the
    // middle is (5,0) and the centre (5,10). OnDraw repeats the same truncated steps on the same
    // screen points, so its centre dots fall on these centres.
    const QPoint n1 = spinegeo::TruncatedMidPoint(spinegeo::TruncatedMidPoint(s[0], s[1]), s[2]);
    const QPoint n2 = spinegeo::TruncatedMidPoint(spinegeo::TruncatedMidPoint(s[3], s[4]), s[5]);
    return spinegeo::VertebralLineEnds(n1, n2);
}

bool CAnnoVertebralLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const bool placing = IsIncomplete();
        // An annotation that is no longer being placed but lacks points draws nothing and still
        // reports success.
        if (!placing && n < 6)
            return true;
        // Holds one screen point for each entry of Points, in the same order, so the indices used
        // below match.
        std::vector<QPoint> s;
        for (const QPoint &p : Points)
            s.push_back(geo::ImageToScreenPoint(p.x(), p.y(), display, image));
        const float G = GetAnchorSize();
        // The cursor position, used below as the point not yet clicked.
        const QPoint T = AnchorPoint;
        const auto dot = [&](QPoint p, float d) { DrawCentreDot(graphics, p.x(), p.y(), d); };
        // Both halves are drawn outwards from the middle, so the dot pattern starts there and runs
        // alike to either side.
        const auto halves = [&](QPoint mid, QPoint a, QPoint b) {
            DrawConstruction(graphics, mid, a);
            DrawConstruction(graphics, mid, b);
        };
        // One vertebra from its points placed so far (k of three), the cursor standing in for
        // the next one while placing.
        const auto vertebra = [&](int first, int k) {
            // Nothing is drawn for a vertebra without points, which is the case for the second one
            // right after the third click.
            if (k <= 0)
                return;
            const QPoint a = s[size_t(first)];
            dot(a, G / 2);
            // With one point placed the cursor acts as the second, so the preview shows the first
            // construction line and its middle.
            if (k == 1) {
                const QPoint c = GetTruncatedMidPoint(a.x(), a.y(), T.x(), T.y());
                dot(c, G / 4);
                halves(c, a, T);
                return;
            }
            const QPoint b = s[size_t(first + 1)];
            dot(b, G / 2);
            const QPoint m = GetTruncatedMidPoint(a.x(), a.y(), b.x(), b.y());
            dot(m, G / 4);
            halves(m, a, b);
            // With two points placed the cursor takes the third place, and the centre follows it.
            // The larger dot below is left out then, as it marks placed points.
            const QPoint third = k == 2 ? T : s[size_t(first + 2)];
            if (k >= 3)
                dot(third, G / 2);
            const QPoint c = GetTruncatedMidPoint(m.x(), m.y(), third.x(), third.y());
            dot(c, G / 4);
            halves(c, m, third);
        };
        // The points are shared out three to a vertebra: with five placed, the first gets 3 and
        // the second 2, so s[3] and s[4] are used with the cursor as the sixth.
        vertebra(0, std::min(n, 3));
        if (n >= 3)
            vertebra(3, std::min(n - 3, 3));
        // MainLine returns nothing below six points, so the line does not appear during the
        // preview of the second vertebra.
        if (const auto line = MainLine(display, image))
            DrawStyledLine(graphics, line->first.x(), line->first.y(), line->second.x(), line->second.y(), 0);
        if (placing)
            DrawNumberedAnchors(graphics, display, image);
        if (State == StateHandle && SelectedPoint != -1) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint at = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, at.x(), at.y());
            }
        }
        return true;
    });
}

bool CAnnoVertebralLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image) const
{
    // Nothing to draw for an unselected annotation counts as success, whereas invalid rectangles
    // report failure.
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    for (const QPoint &p : Points) {
        const QPoint s = geo::ImageToScreenPoint(p.x(), p.y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoVertebralLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                           const platform::Rect &image)
{
    if (State == StateHandle) {
        // The dragged point moves alone. If SelectedPoint names no point, the null check skips the
        // change and the figure is just redrawn.
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoVertebralLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    // During creation the whole figure moves. Otherwise it moves only when HitTest found the main
    // line and set -2.
    if (Creating)
        SelectedPoint = -2;
    if (SelectedPoint == -2)
        MoveByDelta(QPoint(x, y));
    // Updated after the move, so that during MoveByDelta it still holds the previous position.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoVertebralLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // With any other number of points there is no full figure to hit, and the caller is told that
    // points are still being collected.
    if (GetPointCount() != 6) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Handles are tested before the line, and where two overlap the lower index wins.
    for (int i = 0; i < 6; ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // Of the lines, just the main one can be grabbed; the dotted construction lines do not react.
    if (const auto line = MainLine(display, image)) {
        if (PointToSegmentDistance(screen.x(), screen.y(), line->first.x(), line->first.y(), line->second.x(),
                                   line->second.y(), false)
            <= tolerance) {
            SelectedPoint = -2;
            State = StateWhole;
            return StateWhole;
        }
    }
    // A miss resets State but leaves SelectedPoint as it was, so SelectedPoint has meaning only
    // together with State.
    State = StateIdle;
    return StateIdle;
}

bool CAnnoVertebralLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // The point count is checked before readPoints uses it, and 12 remaining values are two for
    // each of six points. Unlike the spondylolisthesis record, no extra field stands between head
    // and points. A failure returns before applyHead, so the object stays unchanged.
    if (!annobasic::readHead(reader, true, &head) || head.pointCount != 6 || reader.remaining() != 12
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    State = StateIdle;
    return true;
}
