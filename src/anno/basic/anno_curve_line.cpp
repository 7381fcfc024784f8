// Self
#include "anno/basic/anno_curve_line.h"

// std
#include <algorithm>
// Local
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/core/cubic_spline.h"

namespace geo = annogeometry;

namespace {

// Compares at float precision, so coordinates that differ only in digits a float cannot hold count
// as one point: 100.0 and 100.000000001 are the same.
bool samePoint(QPointF a, QPointF b)
{
    return float(a.x()) == float(b.x()) && float(a.y()) == float(b.y());
}

} // namespace

CAnnoCurveLine::CAnnoCurveLine()
    : CAnnoEx(AnnoCurveLine)
{ }

void CAnnoCurveLine::CopyFrom(const CAnnoCurveLine &other)
{
    CAnno::CopyFrom(other);
    m_bEnded = other.m_bEnded;
    ButtonDown = other.ButtonDown;
}

// Works in three steps: drop the repeats, fit and sample what is left, then spread the sample
// counts back over the caller's segments. For points A, A, B, C the fit sees A, B, C; if it gives
// 8 and 6 samples, counts becomes 0, 8, 6. InsertPoint relies on that to turn a piece back into an
// index of Points.
std::vector<QPointF> CAnnoCurveLine::SampleCurve(const std::vector<QPointF> &points, std::vector<int> *counts)
{
    // The spline cannot take a zero-length segment: it fits the distinct points, and each
    // segment of the caller's points gets the samples of its distinct segment (none for a
    // repeat), so that the counts still name the caller's segments.
    std::vector<QPointF> distinct;
    // One entry for each segment of the caller's, so n points give n - 1 entries; the first point
    // ends no segment and adds none.
    std::vector<bool> repeat;
    for (const QPointF &p : points) {
        const bool same = !distinct.empty() && samePoint(distinct.back(), p);
        if (!distinct.empty())
            repeat.push_back(same);
        if (!same)
            distinct.push_back(p);
    }
    if (counts)
        counts->clear();
    CCubicSpline spline;
    if (!spline.Init(distinct)) {
        // A failed fit still leaves one count per segment, all 0, next to the empty sample list,
        // so the two outputs agree.
        if (counts)
            counts->assign(repeat.size(), 0);
        return {};
    }
    spline.ComputeTangents();
    std::vector<int> fitted;
    std::vector<QPointF> samples = spline.CurvePoints(&fitted);
    if (counts) {
        size_t next = 0;
        // next moves on only for segments that were fitted, which keeps fitted and repeat in step:
        // fitted must hold one count for each false in repeat.
        for (const bool same : repeat)
            counts->push_back(same ? 0 : fitted[next++]);
    }
    return samples;
}

std::vector<QPointF> CAnnoCurveLine::ScreenPoints(const platform::Rect &display, const platform::Rect &image) const
{
    std::vector<QPointF> screen;
    // The spare place is for the mouse position that OnDraw appends while the curve is being
    // placed.
    screen.reserve(Points.size() + 1);
    for (const QPoint &p : Points)
        screen.push_back(geo::ImageToScreenPointF(p.x(), p.y(), display, image));
    return screen;
}

bool CAnnoCurveLine::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The comparison is made in image pixels, after the conversion. On an enlarged image two
    // clicks on different display pixels can land on one image pixel, and the second is then
    // refused.
    if (!Points.empty() && Points.back() == p)
        return false;
    Points.push_back(p);
    return true;
}

bool CAnnoCurveLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    std::vector<QPointF> screen = ScreenPoints(display, image);
    if (State == StateCollecting && !screen.empty() && !Faded) {
        const QPointF last = screen.back();
        // Level with the last point in x or in y, the mouse adds no rubber band.
        if (AnchorPointF.x() != last.x() && AnchorPointF.y() != last.y())
            screen.push_back(AnchorPointF);
    }
    // The curve is sampled from display positions at each paint, so nothing is kept from one paint
    // to the next and a change to Points shows at once. A single point gives no polyline; while it
    // is being placed only its numbered anchor appears.
    return WithOwnRendering(graphics, [&] {
        if (screen.size() >= 2) {
            const std::vector<QPointF> samples = SampleCurve(screen, nullptr);
            if (samples.size() >= 2) {
                platform::Pen pen = platform::Pen::of(platform::colorFromRef(LineColor), float(Thickness));
                DrawLinesWithPen(graphics, QPolygonF(QList<QPointF>(samples.begin(), samples.end())), pen);
            }
        }
        if (State == StateHandle) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        } else if (State == StateCollecting) {
            DrawNumberedAnchors(graphics, display, image);
        }
        return true;
    });
}

// Writes the dragged control point straight into Points, with no separate tracking copy. Nothing
// here stops a point from being dragged onto its neighbour; SampleCurve passes over the repeat
// that results.
bool CAnnoCurveLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (State == StateHandle) {
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    // Has to come before Draw, since OnDraw ends the rubber band at the recorded mouse position.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// Here x and y are a displacement, not a position as in DrawTrackingPoint. A curve still being
// created is moved as a whole, whatever was selected before.
bool CAnnoCurveLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = kWhole;
    if (SelectedPoint == kWhole)
        MoveByDelta(QPoint(x, y));
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoCurveLine::PieceAt(const std::vector<QPointF> &samples, QPoint screen) const
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // Written as j + 1 < size because size() - 1 would wrap round for an empty list; with fewer
    // than two samples the loop does not run and the answer is -1.
    for (size_t j = 0; j + 1 < samples.size(); ++j) {
        const QPoint a(geo::truncToInt(samples[j].x()), geo::truncToInt(samples[j].y()));
        const QPoint b(geo::truncToInt(samples[j + 1].x()), geo::truncToInt(samples[j + 1].y()));
        // The first piece near enough wins, not the nearest, so where the curve crosses itself the
        // part placed earlier is the one hit.
        if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance)
            return int(j);
    }
    return -1;
}

// Handles are tested before the curve, because they sit on it and would otherwise be taken for the
// whole curve. Where handles overlap the lower index wins. A miss leaves StateIdle and
// SelectedPoint -1, but with invalid rectangles SelectedPoint keeps its old value.
int CAnnoCurveLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    State = StateIdle;
    if (!geo::AreValidRects(display, image))
        return 0;
    SelectedPoint = -1;
    // Half the size, cut to whole pixels: an anchor size of 9 gives 4, a box from 4 pixels before
    // the point to 4 after it.
    const int half = geo::truncToInt(GetAnchorSize() / 2);
    for (int i = 0; i < GetPointCount(); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - half, s.y() - half, s.x() + half, s.y() + half);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    if (PieceAt(SampleCurve(ScreenPoints(display, image), nullptr), screen) >= 0) {
        SelectedPoint = kWhole;
        State = StateWhole;
        return StateWhole;
    }
    return 0;
}

bool CAnnoCurveLine::IsComplete() const
{
    // A curve still collecting points is incomplete however many it has; the length test counts
    // only once placing is over.
    if (State == StateCollecting)
        return false;
    return linegeometry::IsStrokeComplete(Points, 1, [this](QPoint a, QPoint b) { return IsBeyondStrayClick(&a, &b); });
}

bool CAnnoCurveLine::RotateByAngle(double angle, int width, int height)
{
    basicgeo::RotateAboutImageCentre(Points, angle, width, height);
    return true;
}

bool CAnnoCurveLine::InsertPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    std::vector<int> counts;
    // Samples the same display points as HitTest, so a click that hits the curve there finds its
    // piece here too. The counts are needed to get from the piece to the control points around it.
    const int piece = PieceAt(SampleCurve(ScreenPoints(display, image), &counts), screen);
    if (piece < 0)
        return false;
    const int segment = linegeometry::SegmentOfPiece(counts, piece);
    if (segment < 0)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // Looks through the whole list, not just the two neighbours, so a click on the image pixel of
    // a distant control point is refused as well.
    if (std::find(Points.begin(), Points.end(), p) != Points.end())
        return false;
    // Segment k runs from Points[k] to Points[k + 1], so a hit on segment 1 puts the new point at
    // index 2, between its two ends.
    Points.insert(Points.begin() + segment + 1, p);
    return true;
}

bool CAnnoCurveLine::DeleteSelectedPoint()
{
    // Turns away both -1 (none) and kWhole, which are negative, as well as an index past the end.
    if (SelectedPoint < 0 || SelectedPoint >= GetPointCount())
        return false;
    Points.erase(Points.begin() + SelectedPoint);
    // The old index would now name the following point, or none, and a second delete would remove
    // a point the user never hit.
    SelectedPoint = -1;
    return true;
}

// Insert and delete answer 1 only when they changed the control points, 0 when they refused;
// commands not handled here go on to CAnnoEx.
int CAnnoCurveLine::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::SetButtonDown:
        SetButtonDown(args.value);
        return 1;
    case AnnoCommand::InsertCurvePoint:
        return InsertPoint(args.point, args.display, args.image) ? 1 : 0;
    case AnnoCommand::DeleteCurvePoint:
        return DeleteSelectedPoint() ? 1 : 0;
    default:
        return CAnnoEx::RunCommand(command, args);
    }
}

bool CAnnoCurveLine::FromString(const QString &record)
{
    if (!ParseRecord(record))
        return false;
    // Reached only when the record was parsed; on failure the ended mark is not set here.
    MarkEnded();
    return true;
}
