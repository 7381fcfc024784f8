// Self
#include "anno/general/anno_extended_line.h"

// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Draws a line through two image points as a solid segment with a thin continuation over the view,
// and lets it be placed, dragged, hit and stored. The points stay in image coordinates and are
// mapped to the screen at each paint and hit test, so a change of zoom needs no update. HitTest
// leaves its finding in State and SelectedPoint, and the tracking methods act on it, so a hit test
// has to come before a drag.
CAnnoExtendedLine::CAnnoExtendedLine()
    : CAnnoEx(AnnoExtendedLine)
{
    RequiredPoints = 2;
}

CAnnoExtendedLine::~CAnnoExtendedLine() = default;

bool CAnnoExtendedLine::IsComplete() const
{
    return GetPointCount() == 2 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

void CAnnoExtendedLine::DrawExtendedSegment(platform::Graphics &graphics, QPointF p1, QPointF p2,
                                            const platform::Rect &display)
{
    DrawStyledLineF(graphics, p1, p2, 0);
    const QPointF e1 = ClampPointOnLineYF(p1, p2, display);
    const QPointF e2 = ClampPointOnLineYAltF(p1, p2, display);
    // The continuation runs from one clamped end to the other, so it passes under neither point
    // but straight over the solid segment, at half its width.
    DrawLineARGB(graphics, e1, e2, LineColor, float(Thickness) / 2, 2);
}

bool CAnnoExtendedLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const auto screen = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        if (State == StateCollecting) {
            // After one click the pointer stands in for the second point. While it still rests on
            // the first there is no direction to extend, so no line is drawn.
            if (GetPointCount() == 1) {
                const QPointF p1 = screen(0);
                if (IsPointMovedF(&p1, &AnchorPointF))
                    DrawExtendedSegment(graphics, p1, AnchorPointF, display);
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 2)
            DrawExtendedSegment(graphics, screen(0), screen(1), display);
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoExtendedLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State == StateHandle) {
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoExtendedLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    return TrackFigureMove(graphics, x, y, display, image, -1);
}

int CAnnoExtendedLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A result of 0 or more has settled the hit; the line itself is tried after a negative one.
    if (const int decided = HitFigureStart(screen, display, image, 2, 2); decided >= 0)
        return decided;
    const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), true) <= tolerance) {
        SelectedPoint = -1;
        State = StateWhole;
        return State;
    }
    State = StateIdle;
    return State;
}

QString CAnnoExtendedLine::ToString() const
{
    return FormatRecord();
}

bool CAnnoExtendedLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // The record is read into locals and applied in one step at the end, so a failed read leaves
    // the line as it was.
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}
