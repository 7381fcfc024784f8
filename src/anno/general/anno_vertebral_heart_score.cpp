// Self
#include "anno/general/anno_vertebral_heart_score.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

// Turns six clicks into a ratio: points 0-1 span a reference of VertebraCount divisions, 2-3 and
// 4-5 are two axes, and the score is the sum of the axis lengths over the length of one division.
// AddPoint takes the clicks and appends label points 6 and 7 itself. During collection OnDraw lays
// the labels out for the pointer in AnchorPoint and keeps their places in AveragePlace and
// ScorePlace, which AddPoint reads at the sixth click. Drawing also leaves the label boxes in
// FirstLabel and SecondLabel, so HitTest finds labels only where the last draw put them.
CAnnoVertebralHeartScore::CAnnoVertebralHeartScore()
    : CAnnoEx(AnnoVertebralHeartScore)
{
    // Six clicked points plus the two label points that AddPoint appends.
    RequiredPoints = 8;
    Mode = 1;
}

CAnnoVertebralHeartScore::~CAnnoVertebralHeartScore() = default;

void CAnnoVertebralHeartScore::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Without a property the present count stays.
    if (settings.property)
        SetVertebraCount(settings.property->ExtraValue);
}

QString CAnnoVertebralHeartScore::AverageText(double average) const
{
    const bool names = !ViewData || ViewData->ShowLabels;
    // FormatLength is called through a const_cast because this method is const. Without pixel
    // spacing the fraction is cut off, not rounded: 42.9 gives "42 pt".
    QString value = HasPixelSpacing() ? const_cast<CAnnoVertebralHeartScore *>(this)->FormatLength(average)
                                      : QString::asprintf("%d pt", geo::truncToInt(average));
    return names ? TranslateAnnoText(QStringLiteral("Average Vertebra")) + QStringLiteral(" : ") + value : value;
}

QString CAnnoVertebralHeartScore::ScoreText(double score) const
{
    const bool names = !ViewData || ViewData->ShowLabels;
    // The score is a ratio of two lengths, so it has no unit and reads the same with or without
    // pixel spacing.
    const QString value = QString::asprintf("%.2f", score);
    return names ? TranslateAnnoText(QStringLiteral("Vertebral Heart Score")) + QStringLiteral(" : ") + value : value;
}

// Fallback place in image pixels, used by AddPoint when no preview was laid out for the sixth
// click. A reference 90 pixels long puts the label 30 pixels from a.
QPoint CAnnoVertebralHeartScore::AverageLabelPoint(QPoint a, QPoint b, const platform::Rect &image)
{
    // The end of the perpendicular through a of a third of the reference's pixel length, on the
    // side of the larger x (the smaller y for a level reference).
    QPointF ends[2];
    GetPerpendicularSegment(float(a.x()), float(a.y()), float(b.x()), float(b.y()),
                            GetPixelDistance(a.x(), a.y(), b.x(), b.y()) / 3.0, ends);
    QPoint p(geo::truncToInt(ends[1].x()), geo::truncToInt(ends[1].y()));
    KeepPointWithinRect(&p, image);
    return p;
}

bool CAnnoVertebralHeartScore::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // The sixth click takes the count from 5 straight to 8, so a finished figure refuses more
    // points here as well.
    if (GetPointCount() >= 6)
        return false;
    if (GetPointCount() == 5 && State == StateCollecting && geo::AreValidRects(display, image)) {
        // The preview of this click laid out, painted or not: the labels start where it shows
        // them, not where an earlier pointer position put them.
        SetAnchorPoint(screen.x(), screen.y());
        // Nothing of this drawing is shown; it is run for what OnDraw stores on the way:
        // AveragePlace, ScorePlace and AveragePlaceFor.
        generalanno::DrawUnseen([&](platform::Graphics &g) { Draw(g, display, image); });
    }
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() != 6)
        return true;
    QPoint average = AverageLabelPoint(Points[0], Points[1], image);
    // Where the preview showed the label, when it was drawn for this click.
    if (AveragePlaceFor == 5 && geo::AreValidRects(display, image)) {
        // The preview places are screen positions. Points are stored in image pixels, so the label
        // is converted and then stays with the picture when the display changes.
        average = geo::ScreenToImagePoint(geo::truncToInt(AveragePlace.x()), geo::truncToInt(AveragePlace.y()), display,
                                          image);
        KeepPointWithinRect(&average, image);
    }
    Points.push_back(average);
    const QPoint I = geo::GetIntersection(Points[2], Points[3], Points[4], Points[5]);
    const double S = GetPixelDistance(Points[2].x(), Points[2].y(), Points[3].x(), Points[3].y());
    // Default place, half the first axis to the right of the crossing: with the axis 80 pixels
    // long and the crossing at (200, 150), the label goes to (240, 150). It also serves when the
    // axes do not cross, since ScorePlace is then empty.
    QPoint p7(geo::truncToInt(I.x() + S / 2.0), I.y());
    // Where the preview showed the score, when it showed one for this click.
    if (AveragePlaceFor == 5 && ScorePlace && geo::AreValidRects(display, image))
        p7 = geo::ScreenToImagePoint(geo::truncToInt(ScorePlace->x()), geo::truncToInt(ScorePlace->y()), display,
                                     image);
    KeepPointWithinRect(&p7, image);
    // Point 7 is stored even when there is no score to show, because OnDraw draws a finished
    // figure only with exactly 8 points.
    Points.push_back(p7);
    return true;
}

bool CAnnoVertebralHeartScore::IsComplete() const
{
    // The count is tested first so that points 0 to 5 exist when the pairs are looked up. One pair
    // no longer than a stray click makes the whole figure incomplete.
    return GetPointCount() == 8 && IsBeyondStrayClick(GetPoint(0), GetPoint(1))
        && IsBeyondStrayClick(GetPoint(2), GetPoint(3)) && IsBeyondStrayClick(GetPoint(4), GetPoint(5));
}

// Works in screen coordinates, except for average, which is measured by the caller on image
// points. A finished figure passes its stored label; an empty label makes this method find a free
// place and remember it.
void CAnnoVertebralHeartScore::DrawReference(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image, QPoint a, QPoint b, double average,
                                             std::optional<QPointF> label, const std::vector<QPointF> &placed,
                                             const std::vector<QLineF> &lines)
{
    DrawLine(graphics, a.x(), a.y(), b.x(), b.y(), LineColor, 80, float(Thickness), 0);
    // The end of the first division, in whole pixels: from (100, 200) to (100, 403) with a count
    // of 5, 203 / 5 gives 40 and U is (100, 240). The rounding affects only the drawn mark, not
    // the average. VertebraCount must not be zero.
    const QPoint U = a + QPoint((b.x() - a.x()) / VertebraCount, (b.y() - a.y()) / VertebraCount);
    DrawDimensionLine(graphics, a.x(), a.y(), U.x(), U.y(), Thickness + 10.0, 0);
    const QPoint mid = GetMidPoint(a, U);
    const QString text = AverageText(average);
    if (!label) {
        // Beside the first division, across the reference on the side of the larger x (below a
        // level one) as far as it takes to leave the line, its ends, the division's marks and
        // every other placed point free, on the image.
        QPointF side(-(b.y() - a.y()), b.x() - a.x());
        // For a reference from (100, 200) to (100, 400) the perpendicular is (-200, 0) and is
        // turned to (200, 0), so the label side does not depend on which end was clicked first.
        if (side.x() < 0 || (side.x() == 0 && side.y() < 0))
            side = -side;
        std::vector<QPointF> points = placed;
        points.insert(points.end(), {QPointF(a), QPointF(U), QPointF(mid)});
        // The division's end bars, as long as its arrows.
        std::vector<QLineF> marks = lines;
        const double length = std::hypot(side.x(), side.y());
        // With the pointer still on the first point the reference has no direction, and dividing
        // by its length would give invalid bars.
        if (length > 0) {
            const QPointF across = side / length * (Thickness + 10.0);
            for (const QPointF end : {QPointF(a), QPointF(U)})
                marks.emplace_back(end - across, end + across);
        }
        label = generalanno::PlaceLabelAround(*this, graphics, display, image, QPointF(mid), side, 90, text, points,
                                              marks);
        // Set only when the place was searched for here, so drawing a finished figure leaves the
        // preview's place alone.
        AveragePlace = *label;
    }
    FirstLabel = DrawLabelBoxF(graphics, QPointF(mid), *label, text);
}

bool CAnnoVertebralHeartScore::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded figure shows its numbered anchors only; label boxes and preview places keep
        // their earlier values.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const double W = Thickness + 10.0;
        const auto screen = [&](QPoint p) { return geo::ImageToScreenPoint(p.x(), p.y(), display, image); };
        const auto D = [this](QPointF a, QPointF b) { return GetDistanceF(a, b); };
        const QPoint P = AnchorPoint;
        // The pointer as an image point, so that preview lengths are in the same units as those of
        // stored points.
        const QPoint Pi = geo::ScreenToImagePoint(P.x(), P.y(), display, image);
        if (State == StateCollecting) {
            if (n >= 1) {
                const QPoint endImage = n == 1 ? Pi : Points[1];
                const double average = D(QPointF(Points[0]), QPointF(endImage)) / VertebraCount;
                std::vector<QPointF> placed = {QPointF(P)};
                for (int i = 0; i < n; ++i)
                    placed.emplace_back(screen(Points[size_t(i)]));
                std::vector<QLineF> lines = {{QPointF(screen(Points[0])), QPointF(screen(endImage))}};
                // Collects the axes begun so far as obstacles for the labels. With 3 points, axis
                // 2 runs to the pointer; with 4 it runs to point 3; with 5 the axis from point 4
                // is added and ends at the pointer.
                for (int axis = 2; axis + 1 <= n; axis += 2)
                    lines.emplace_back(QPointF(screen(Points[size_t(axis)])),
                                       axis + 1 < n ? QPointF(screen(Points[size_t(axis + 1)])) : QPointF(P));
                DrawReference(graphics, display, image, screen(Points[0]), screen(endImage), average, std::nullopt,
                              placed, lines);
                // Records the point count this layout belongs to. AddPoint uses the stored places
                // only when it is 5, so one left from an earlier click is not taken for the sixth.
                AveragePlaceFor = n;
                if (n == 3) {
                    const QPoint a = screen(Points[2]);
                    DrawDimensionLine(graphics, a.x(), a.y(), P.x(), P.y(), W, 0);
                } else if (n >= 4) {
                    const QPoint a = screen(Points[2]), b = screen(Points[3]);
                    DrawDimensionLine(graphics, a.x(), a.y(), b.x(), b.y(), W, 0);
                }
                if (n == 5) {
                    const QPoint a = screen(Points[4]);
                    DrawDimensionLine(graphics, a.x(), a.y(), P.x(), P.y(), W, 0);
                    SecondLabel = platform::Rect();
                    // Cleared before the crossing test, so that a pointer moved to where the axes
                    // no longer cross leaves neither an old box to hit nor an old place for
                    // AddPoint.
                    ScorePlace.reset();
                    if (average > 0 && SegmentsIntersect(Points[4], Pi, Points[2], Points[3])) {
                        // A reference of 100 over 5 divisions gives an average of 20; axes of 90
                        // and 70 then score 160 / 20 = 8.00.
                        const double score
                            = (D(QPointF(Points[4]), QPointF(Pi)) + D(QPointF(Points[2]), QPointF(Points[3])))
                            / average;
                        const QPointF anchor(screen(geo::GetIntersection(Points[4], Pi, Points[2], Points[3])));
                        // Beside the crossing, between the axes on the side away from the
                        // reference, off the axes, the reference, every end and the average's
                        // label with its bar.
                        const QPointF reference
                            = (QPointF(screen(Points[0])) + QPointF(screen(Points[1]))) / 2;
                        // FirstLabel was set by DrawReference just above, so the average must be
                        // drawn before the score is placed. A box 20 pixels high is widened by 20
                        // on the left and right and by 4 above and below.
                        const QRectF first = QRectF(FirstLabel.toQRect())
                                                 .adjusted(-FirstLabel.height(), -4, FirstLabel.height(), 4);
                        const QString text = ScoreText(score);
                        ScorePlace = generalanno::PlaceLabelAround(*this, graphics, display, image, anchor,
                                                                   anchor - reference, 180, text, placed, lines,
                                                                   {first});
                        SecondLabel = DrawLabelBoxF(graphics, anchor, *ScorePlace, text);
                    }
                } else if (n >= 6) {
                    const QPoint a = screen(Points[4]), b = screen(Points[5]);
                    DrawDimensionLine(graphics, a.x(), a.y(), b.x(), b.y(), W, 0);
                }
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        // Outside collection any other point count draws no lines or labels.
        if (n == 8) {
            const double average = D(QPointF(Points[0]), QPointF(Points[1])) / VertebraCount;
            DrawReference(graphics, display, image, screen(Points[0]), screen(Points[1]), average,
                          QPointF(screen(Points[6])));
            const QPoint p2 = screen(Points[2]), p3 = screen(Points[3]), p4 = screen(Points[4]), p5 = screen(Points[5]);
            DrawDimensionLine(graphics, p2.x(), p2.y(), p3.x(), p3.y(), W, 0);
            DrawDimensionLine(graphics, p4.x(), p4.y(), p5.x(), p5.y(), W, 0);
            SecondLabel = platform::Rect();
            // No score without a reference length or without crossing axes.
            if (average > 0 && SegmentsIntersect(p4, p5, p2, p3)) {
                const double score
                    = (D(QPointF(Points[4]), QPointF(Points[5])) + D(QPointF(Points[2]), QPointF(Points[3]))) / average;
                const QPointF I = GetIntersectionF(QPointF(p4), QPointF(p5), QPointF(p2), QPointF(p3));
                const QPoint at = screen(Points[7]);
                SecondLabel = DrawLabelBoxF(graphics, I, QPointF(at), ScoreText(score));
            }
        }
        // Only the six measured points can be dragged as handles; 6 and 7 belong to the labels.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint <= 5)
            generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoVertebralHeartScore::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                 const platform::Rect &display, const platform::Rect &image)
{
    // A dragged handle is written into its point at once, so the draw below already shows the new
    // lengths. During collection no point changes, only the anchor that OnDraw reads as the
    // pointer.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint <= 5) {
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoVertebralHeartScore::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    // The step since the last call, added to image points unconverted, so x and y are used as
    // image coordinates here, unlike in DrawTrackingPoint. LastTrackPoint must be renewed after
    // each move or the steps would add up twice.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    switch (SelectedPoint) {
    case -7:
        MovePoints({4, 5}, d);
        break;
    case -6:
        MovePoints({2, 3}, d);
        break;
    case -5:
        // The average's label travels with its reference. Moving an axis leaves the score's label,
        // point 7, where it is.
        MovePoints({0, 1, 6}, d);
        break;
    case -4:
        MovePoints({7}, d);
        break;
    case -3:
        MovePoints({6}, d);
        break;
    default:
        for (QPoint &p : Points)
            p += d;
        break;
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoVertebralHeartScore::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 8, 6); decided >= 0)
        return decided;
    // Labels are tested before the lines, so a label lying over a line takes the hit. The codes
    // returned from here on are the ones DrawTrackingMove switches on.
    if (FirstLabel.contains(screen))
        return SetHitResult(-3, StateWhole);
    if (SecondLabel.contains(screen))
        return SetHitResult(-4, StateWhole);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // Points are indexed without a check, so at least six must exist here. Where lines cross, the
    // first in this order wins: the reference, then axis 2-3, then axis 4-5.
    for (const auto &[from, code] : {std::pair {0, -5}, {2, -6}, {4, -7}}) {
        const QPoint a = s(from), b = s(from + 1);
        if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance)
            return SetHitResult(code, StateWhole);
    }
    return SetHitResult(-1, StateIdle);
}

bool CAnnoVertebralHeartScore::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image) const
{
    // The label points get no handles; they are moved by their boxes, through codes -3 and -4.
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {6, 7});
}

bool CAnnoVertebralHeartScore::FlipPoints(bool vertical, int width, int height)
{
    // The label points are mirrored with the measured ones, so each label keeps its place beside
    // the figure.
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    return true;
}

bool CAnnoVertebralHeartScore::RotatePoints(bool direction, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

QString CAnnoVertebralHeartScore::FormatExtra() const
{
    // The value FromString reads back between the record's head and its points.
    return annorecord::field(VertebraCount);
}

QString CAnnoVertebralHeartScore::ToString() const
{
    return FormatRecord();
}

bool CAnnoVertebralHeartScore::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int count = 5;
    std::vector<QPoint> points;
    // A record with a mode below 1 holds no count, so none is read and 5 stands; reading one
    // anyway would swallow the first number of the points. Everything goes into locals first, so a
    // record that fails to parse leaves the figure unchanged.
    if (!annobasic::readHead(reader, true, &head) || (head.mode >= 1 && !reader.readInt(&count))
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    SetVertebraCount(count);
    return true;
}

void CAnnoVertebralHeartScore::CopyFrom(const CAnnoVertebralHeartScore &other)
{
    CAnno::CopyFrom(other);
    // The count has to be copied along with the base part, since the same points with another
    // count would give another average and score.
    VertebraCount = other.VertebraCount;
}
