// Self
#include "anno/general/anno_points_ratio.h"

// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// --- shared ---

CAnnoPointsRatio::CAnnoPointsRatio(int type)
    : CAnnoEx(type)
{ }

CAnnoPointsRatio::~CAnnoPointsRatio() = default;

QPoint CAnnoPointsRatio::Screen(int i, const platform::Rect &display, const platform::Rect &image) const
{
    return geo::ImageToScreenPoint(PointAt(i).x(), PointAt(i).y(), display, image);
}

// Hands back the bar as a line, so DrawPlacing can put it among the strokes that labels avoid. The
// bar belongs to the first point passed: a segment with bars at both ends calls this twice, the
// second time with the points swapped.
QLineF CAnnoPointsRatio::Bar(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             QPoint p, QPoint q)
{
    return generalanno::DrawEndBar(*this, graphics, display, image, kBarSize, p, q);
}

// Draws the line and records it in Strokes, in display coordinates. It is for the placing preview
// only; the finished figure draws its lines directly, because its labels then stand at stored
// points and need no search for room.
void CAnnoPointsRatio::Segment(platform::Graphics &graphics, QPoint p, QPoint q)
{
    DrawStyledLine(graphics, p.x(), p.y(), q.x(), q.y(), 0);
    Strokes.emplace_back(QPointF(p), QPointF(q));
}

// Finds room for label k among what the preview has drawn so far. It reads Strokes and the boxes
// of labels 0 to k-1, so the caller must have drawn those lines, bars and earlier labels first.
QPointF CAnnoPointsRatio::PlaceLabel(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, int k, QPoint at, QPointF prefer, const QString &text)
{
    std::vector<QPointF> ends;
    for (const QLineF &l : Strokes) {
        ends.push_back(l.p1());
        ends.push_back(l.p2());
    }
    // The labels before it, with the round ends of their bars.
    std::vector<QRectF> labels;
    for (int j = 0; j < k; ++j) {
        // An earlier box is widened by its own height on the left and right and by 4 above and
        // below; one 20 high thus blocks 20 more on either side. Empty boxes block nothing.
        const platform::Rect &r = LabelRects[size_t(j)];
        if (!r.isEmpty())
            labels.push_back(QRectF(r.toQRect()).adjusted(-r.height(), -4, r.height(), 4));
    }
    return generalanno::PlaceLabelAround(*this, graphics, display, image, QPointF(at), prefer, 90, text, ends, Strokes,
                                         labels);
}

// The count is tested first because the calls after it read points that exist only in a full
// figure. Both segments must then be longer than a stray click.
bool CAnnoPointsRatio::IsComplete() const
{
    if (GetPointCount() != GetRequiredPointCount())
        return false;
    const QPoint start = SecondSegmentStart(), end = SecondSegmentEnd();
    return IsBeyondStrayClick(GetPoint(0), GetPoint(1)) && IsBeyondStrayClick(&start, &end);
}

// Takes image points. With a pixel spacing the text comes from FormatLength; without one the
// distance is rounded to whole pixels, so 12.6 reads "13 pt".
QString CAnnoPointsRatio::FormatSegmentLength(QPoint a, QPoint b)
{
    const double d = GetDistanceF(QPointF(a), QPointF(b));
    return HasPixelSpacing() ? FormatLength(d) : QString::asprintf("%.0lf pt", d);
}

// Makes LabelRects fit a click at this position, since AddPoint turns those boxes into stored
// label points. It must run before the clicked point is added: DrawPlacing chooses what to draw by
// the current point count.
void CAnnoPointsRatio::PrepareLabels(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // The last preview was drawn for this same pointer position and no point has been added since,
    // so its boxes still hold.
    if (PreviewDrawn && PreviewPointer == screen)
        return;
    // The boxes are a by-product of drawing, so the preview is drawn once more, unseen, just to
    // fill them.
    generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, screen); });
}

// False is returned only for unusable rectangles; an unselected figure draws nothing and still
// counts as drawn.
bool CAnnoPointsRatio::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (!Selected)
        return true;
    for (int i = 0; i < GetPointCount(); ++i) {
        // The points in IndexList get no handle: they are the label positions and, in the
        // three-point figure, the repeated joint.
        if (std::find(IndexList.begin(), IndexList.end(), i) != IndexList.end())
            continue;
        const QPoint s = Screen(i, display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// The order sets the priority: first whatever HitFigureStart decides, then the label boxes, then
// the lines, so a label lying over a line wins. The boxes are those of the last drawing. The
// negative codes set here are the ones DrawTrackingMove switches on.
int CAnnoPointsRatio::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetRequiredPointCount();
    if (const int decided = HitFigureStart(screen, display, image, n, n, [this](int i) { return !IsIndexListed(i); });
        decided >= 0)
        return decided;
    // Gives -5, -6 and -7 for the first, second and ratio label. The three-point figure never
    // fills the third box.
    for (int j = 0; j < 3; ++j) {
        if (LabelRects[size_t(j)].contains(screen))
            return SetHitResult(-5 - j, StateWhole);
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // Both ends are converted to display coordinates before measuring, so the tolerance stays the
    // same number of screen pixels at any zoom.
    const auto near = [&](QPoint a, QPoint b) {
        const QPoint s = geo::ImageToScreenPoint(a.x(), a.y(), display, image);
        const QPoint e = geo::ImageToScreenPoint(b.x(), b.y(), display, image);
        return PointToSegmentDistance(screen.x(), screen.y(), s.x(), s.y(), e.x(), e.y(), false) <= tolerance;
    };
    if (near(PointAt(0), PointAt(1)))
        return SetHitResult(-3, StateWhole);
    if (near(SecondSegmentStart(), SecondSegmentEnd()))
        return SetHitResult(-4, StateWhole);
    // Nothing was hit, so a state left from an earlier test must not survive.
    State = StateIdle;
    return State;
}

// Moves the part that HitTest selected and redraws. The step since the last call is added to the
// image points as it is, without the conversion that DrawTrackingPoint makes.
bool CAnnoPointsRatio::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    // While the figure is being created, -2 matches no case below, so the default branch moves
    // every point.
    if (Creating)
        SelectedPoint = -2;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const bool four = Type == Anno4PointsRatio;
    switch (SelectedPoint) {
    case -7:
        MovePoints({6}, d);
        break;
    case -6:
        // The second label is point 5 in the four-point figure but point 4 in the three-point one.
        MovePoints({four ? 5 : 4}, d);
        break;
    case -5:
        MovePoints({2}, d);
        break;
    case -4:
        // The four-point segments are independent: the second takes its own label and the ratio
        // label along. The three-point segments share a joint, so dragging either one moves the
        // whole figure.
        if (four)
            MovePoints({3, 4, 5, 6}, d);
        else
            MovePoints({0, 1, 2, 3, 4, 5}, d);
        break;
    case -3:
        if (four)
            MovePoints({0, 1, 2, 6}, d);
        else
            MovePoints({0, 1, 2, 3, 4, 5}, d);
        break;
    default:
        for (QPoint &p : Points)
            p += d;
        break;
    }
    // Must be updated on each call, or the next step would include this one again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

QString CAnnoPointsRatio::ToString() const
{
    return FormatRecord();
}

// Everything is read into locals and applied only when both the head and the points were read, so
// a bad record leaves the figure as it was.
bool CAnnoPointsRatio::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    return true;
}

// --- three points ---

CAnno3PointsRatio::CAnno3PointsRatio()
    : CAnnoPointsRatio(Anno3PointsRatio)
{
    // Three clicks give six points: 0 and 1 the first segment, 2 its label, 3 the end of the
    // second segment, 4 its label, 5 a repeat of the joint, point 1.
    RequiredPoints = 6;
    IndexList = {2, 4, 5};
}

// Share of one segment in the sum of a-b and b-c, where b is the joint. Lengths of 30 and 10 give
// " (75.00 %)" for the first and " (25.00 %)" for the second. The leading space lets the text
// follow a length directly.
QString CAnno3PointsRatio::FormatSegmentShare(QPoint a, QPoint b, QPoint c, bool second)
{
    const double d1 = GetDistanceF(QPointF(a), QPointF(b)), d2 = GetDistanceF(QPointF(b), QPointF(c));
    // All three points coincide; an empty text avoids dividing by zero.
    if (d1 + d2 == 0)
        return QString();
    return QString::asprintf(" (%.2f %%)", (second ? d2 : d1) / (d1 + d2) * 100);
}

// Draws the unfinished figure with the pointer P (display) standing in for the next point, and
// leaves the label boxes in LabelRects for AddPoint. Between clicks the count is 1 and then 3, as
// the second click also adds a label point.
void CAnno3PointsRatio::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, QPoint P)
{
    const int n = GetPointCount();
    const QPoint Pi = geo::ScreenToImagePoint(P.x(), P.y(), display, image);
    const QPoint p0 = Screen(0, display, image);
    // Strokes from the previous pointer position would otherwise pile up, and labels would avoid
    // lines that are gone.
    Strokes.clear();
    if (n == 1) {
        Segment(graphics, p0, P);
        Strokes.push_back(Bar(graphics, display, image, p0, P));
        const QString text = FormatSegmentLength(PointAt(0), Pi);
        // Starts one text height above the middle of the line; the second label starts below its
        // line, which helps to keep the two apart.
        const QPoint at = GetMidPoint(p0, P) - QPoint(0, MeasureText(graphics, text).height());
        // Placed with room for the share the third point adds to its text.
        const QPointF place
            = PlaceLabel(graphics, display, image, 0, at, QPointF(0, -1), text + QStringLiteral(" (100.00 %)"));
        LabelRects[0] = DrawLabelBoxF(graphics, QPointF(at), place, text);
    } else if (n >= 2) {
        const QPoint p1 = Screen(1, display, image);
        // With the bars the figure will have, so that the labels leave them free.
        Segment(graphics, p0, p1);
        Strokes.push_back(Bar(graphics, display, image, p0, p1));
        if (n >= 3) {
            Segment(graphics, p1, P);
            Strokes.push_back(Bar(graphics, display, image, P, p1));
            // The first label already has its stored point and stays there. Only its text changes,
            // as the share depends on where the pointer puts the third point.
            const QPoint mid = GetMidPoint(p0, p1), p2 = Screen(2, display, image);
            LabelRects[0] = DrawLabelBox(graphics, mid.x(), mid.y(), p2.x(), p2.y(),
                                         FormatSegmentLength(PointAt(0), PointAt(1))
                                             + FormatSegmentShare(PointAt(0), PointAt(1), Pi, false));
            const QString text
                = FormatSegmentLength(PointAt(1), Pi) + FormatSegmentShare(PointAt(0), PointAt(1), Pi, true);
            const QPoint at = GetMidPoint(p1, P) + QPoint(0, MeasureText(graphics, text).height());
            LabelRects[1] = DrawLabelBoxF(graphics, QPointF(at),
                                          PlaceLabel(graphics, display, image, 1, at, QPointF(0, 1), text), text);
        }
    }
    // Records which pointer position the boxes belong to, for PrepareLabels.
    PreviewDrawn = true;
    PreviewPointer = P;
}

// Adds the clicked point and the points that follow from it: the count goes 1, 3, 6. A full figure
// refuses further clicks.
bool CAnno3PointsRatio::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n >= 6)
        return false;
    // Only the second and third clicks end a segment and so need a label box.
    if (n == 1 || n == 3)
        PrepareLabels(screen, display, image);
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 2) {
        // The box found by the preview becomes the stored label point 2, so the label stays where
        // the user saw it.
        Points.push_back(generalanno::LabelPointOf(LabelRects[0], display, image));
    } else if (GetPointCount() == 4) {
        // The second label must become point 4 and the joint's repeat point 5, since dragging and
        // drawing address them by these indices.
        Points.push_back(generalanno::LabelPointOf(LabelRects[1], display, image));
        const QPoint b = Screen(1, display, image);
        Points.push_back(geo::ScreenToImagePoint(b.x(), b.y(), display, image));
    }
    // The preview was drawn for the old point count, so even a click at the same position must
    // draw afresh.
    PreviewDrawn = false;
    return true;
}

// A faded figure shows only its numbered anchors, and one still collecting points shows the
// preview up to AnchorPoint. Otherwise the six-point figure is drawn from stored points, which
// also refreshes the boxes HitTest uses.
bool CAnno3PointsRatio::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image, AnchorPoint);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 6) {
            const QPoint p0 = Screen(0, display, image), p1 = Screen(1, display, image), p2 = Screen(2, display, image),
                         p3 = Screen(3, display, image), p4 = Screen(4, display, image);
            DrawStyledLine(graphics, p0.x(), p0.y(), p1.x(), p1.y(), 0);
            Bar(graphics, display, image, p0, p1);
            QPoint mid = GetMidPoint(p0, p1);
            LabelRects[0] = DrawLabelBox(graphics, mid.x(), mid.y(), p2.x(), p2.y(),
                                         FormatSegmentLength(PointAt(0), PointAt(1))
                                             + FormatSegmentShare(PointAt(0), PointAt(1), PointAt(3), false));
            DrawStyledLine(graphics, p1.x(), p1.y(), p3.x(), p3.y(), 0);
            // Only the outer ends, points 0 and 3, get a bar; the joint gets none.
            Bar(graphics, display, image, p3, p1);
            mid = GetMidPoint(p1, p3);
            LabelRects[1] = DrawLabelBox(graphics, mid.x(), mid.y(), p4.x(), p4.y(),
                                         FormatSegmentLength(PointAt(1), PointAt(3))
                                             + FormatSegmentShare(PointAt(0), PointAt(1), PointAt(3), true));
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

// Drags one handle and takes along the labels of the segments it belongs to. For other points or
// states it only moves the anchor point and redraws.
bool CAnno3PointsRatio::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 6
        && (SelectedPoint == 0 || SelectedPoint == 1 || SelectedPoint == 3)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The step has to be taken before the point is overwritten below. Moving point 0 from (10,
        // 10) to (14, 7) gives (4, -3), so a label at (20, 5) goes to (24, 2).
        const QPoint d = m - Points[size_t(SelectedPoint)];
        if (SelectedPoint == 0) {
            Points[2] += d;
        } else if (SelectedPoint == 1) {
            // The joint belongs to both segments, so both labels move, and so does its repeat,
            // point 5, to stay with it.
            Points[2] += d;
            Points[4] += d;
            Points[5] += d;
        } else {
            Points[4] += d;
        }
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// --- four points ---

CAnno4PointsRatio::CAnno4PointsRatio()
    : CAnnoPointsRatio(Anno4PointsRatio)
{
    // Four clicks give seven points: 0 and 1 the first segment, 2 its label, 3 and 4 the second
    // segment, 5 its label, 6 the ratio label.
    RequiredPoints = 7;
    IndexList = {2, 5, 6};
}

// The first length as a percentage of the second: 30 against 40 gives "75.00 %", and 50 against 40
// gives "125.00 %". A second segment of no length gives "0.00 %" instead of a division by zero.
QString CAnno4PointsRatio::FormatRatioText(QPoint a, QPoint b, QPoint c, QPoint d)
{
    const double first = GetDistanceF(QPointF(a), QPointF(b)), second = GetDistanceF(QPointF(c), QPointF(d));
    return QString::asprintf("%.2f %%", second != 0 ? first / second * 100 : 0.0);
}

// Works as in the three-point figure, but between clicks the count is 1, 3 and 4. At 3 the second
// segment has not been started, so only the finished first one is drawn.
void CAnno4PointsRatio::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, QPoint P)
{
    const int n = GetPointCount();
    const QPoint Pi = geo::ScreenToImagePoint(P.x(), P.y(), display, image);
    const QPoint p0 = Screen(0, display, image);
    Strokes.clear();
    if (n == 1) {
        Segment(graphics, p0, P);
        // With the bars the figure will have, so that the labels leave them free.
        Strokes.push_back(Bar(graphics, display, image, p0, P));
        Strokes.push_back(Bar(graphics, display, image, P, p0));
        const QString text = FormatSegmentLength(PointAt(0), Pi);
        const QPoint at = GetMidPoint(p0, P) - QPoint(0, MeasureText(graphics, text).height());
        LabelRects[0] = DrawLabelBoxF(graphics, QPointF(at),
                                      PlaceLabel(graphics, display, image, 0, at, QPointF(0, -1), text), text);
    } else if (n >= 2) {
        // Point 2 can be read here because AddPoint adds the first label together with point 1, so
        // the count never rests at 2.
        const QPoint p1 = Screen(1, display, image), p2 = Screen(2, display, image);
        Segment(graphics, p0, p1);
        Strokes.push_back(Bar(graphics, display, image, p0, p1));
        Strokes.push_back(Bar(graphics, display, image, p1, p0));
        const QPoint mid = GetMidPoint(p0, p1);
        LabelRects[0]
            = DrawLabelBox(graphics, mid.x(), mid.y(), p2.x(), p2.y(), FormatSegmentLength(PointAt(0), PointAt(1)));
        if (n == 4) {
            const QPoint p3 = Screen(3, display, image);
            Segment(graphics, p3, P);
            Strokes.push_back(Bar(graphics, display, image, p3, P));
            Strokes.push_back(Bar(graphics, display, image, P, p3));
            const QString text = FormatSegmentLength(PointAt(3), Pi);
            const QPoint at = GetMidPoint(p3, P) + QPoint(0, MeasureText(graphics, text).height());
            LabelRects[1] = DrawLabelBoxF(graphics, QPointF(at),
                                          PlaceLabel(graphics, display, image, 1, at, QPointF(0, 1), text), text);
            // The ratio label starts halfway between the middles of the two segments: middles at
            // (100, 100) and (200, 300) give (150, 200). It is placed last so that it can avoid
            // both length labels.
            const QPoint ratio = GetMidPoint(mid, GetMidPoint(p3, P));
            const QString ratioText = FormatRatioText(PointAt(0), PointAt(1), PointAt(3), Pi);
            LabelRects[2] = DrawLabelBoxF(graphics, QPointF(ratio),
                                          PlaceLabel(graphics, display, image, 2, ratio, QPointF(0, 1), ratioText),
                                          ratioText);
        }
    }
    PreviewDrawn = true;
    PreviewPointer = P;
}

// Clicks take the count through 1, 3, 4 and 7. The third click only starts the second segment, so
// it needs no label.
bool CAnno4PointsRatio::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n >= 7)
        return false;
    // These are the clicks that end a segment; the boxes must be ready before the new point
    // changes the count.
    if (n == 1 || n == 4)
        PrepareLabels(screen, display, image);
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 2) {
        Points.push_back(generalanno::LabelPointOf(LabelRects[0], display, image));
    } else if (GetPointCount() == 5) {
        // The last click adds two label points, the second length as point 5 and the ratio as
        // point 6, in the order the indices elsewhere expect.
        Points.push_back(generalanno::LabelPointOf(LabelRects[1], display, image));
        Points.push_back(generalanno::LabelPointOf(LabelRects[2], display, image));
    }
    PreviewDrawn = false;
    return true;
}

bool CAnno4PointsRatio::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image, AnchorPoint);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 7) {
            // Each tuple holds a segment's two end points, its label point and its place in
            // LabelRects.
            for (const auto &[a, b, label, box] : {std::tuple {0, 1, 2, 0}, std::tuple {3, 4, 5, 1}}) {
                const QPoint pa = Screen(a, display, image), pb = Screen(b, display, image),
                             pl = Screen(label, display, image);
                DrawStyledLine(graphics, pa.x(), pa.y(), pb.x(), pb.y(), 0);
                Bar(graphics, display, image, pa, pb);
                Bar(graphics, display, image, pb, pa);
                const QPoint mid = GetMidPoint(pa, pb);
                LabelRects[size_t(box)] = DrawLabelBox(graphics, mid.x(), mid.y(), pl.x(), pl.y(),
                                                       FormatSegmentLength(PointAt(a), PointAt(b)));
            }
            const QPoint p6 = Screen(6, display, image);
            // The ratio belongs to neither segment, so its own point is passed as both anchor and
            // label position.
            LabelRects[2] = DrawLabelBox(graphics, p6.x(), p6.y(), p6.x(), p6.y(),
                                         FormatRatioText(PointAt(0), PointAt(1), PointAt(3), PointAt(4)));
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnno4PointsRatio::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    // Leaves only 0, 1, 3 and 4, the real segment ends; point 2 lies within the range but is a
    // label.
    if (State == StateHandle && GetPointCount() == 7 && SelectedPoint >= 0 && SelectedPoint <= 4
        && SelectedPoint != 2) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        const QPoint d = m - Points[size_t(SelectedPoint)];
        Points[SelectedPoint <= 1 ? 2 : 5] += d;
        // The ratio depends on both segments, so its label follows whichever end is dragged, by
        // the full step.
        Points[6] += d;
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}
