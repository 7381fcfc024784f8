// Self
#include "anno/spine/anno_cervical_spine_curve.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"

namespace geo = annogeometry;

namespace {

// Arcs of a larger radius are drawn as nothing: their circle lies far off the display.
constexpr double kLargestRadius = 1e6;

} // namespace

CAnnoCervicalSpineCurve::CAnnoCervicalSpineCurve()
    : CAnnoCervicalSpineCurve(AnnoCervicalSpineCurve, 170)
{ }

// Both curves are built here and differ only in type and radius. The arc side starts at 0 and the
// span is measured along y until the image is turned.
CAnnoCervicalSpineCurve::CAnnoCervicalSpineCurve(int type, int radius)
    : CAnnoEx(type)
    , RadiusMm(radius)
{
    RequiredPoints = 3;
    // Mode 2 is the record layout that carries all three extra fields, so it has to match what
    // FormatExtra writes.
    Mode = 2;
}

CAnnoCervicalSpineCurve::~CAnnoCervicalSpineCurve() = default;

CAnnoLumbarSpineCurve::CAnnoLumbarSpineCurve()
    : CAnnoCervicalSpineCurve(AnnoLumbarSpineCurve, 220)
{ }

CAnnoLumbarSpineCurve::~CAnnoLumbarSpineCurve() = default;

// The label rectangle is copied along with the settings, so the label of a copy can be hit before
// the copy has been painted once.
void CAnnoCervicalSpineCurve::CopyFrom(const CAnnoCervicalSpineCurve &other)
{
    CAnno::CopyFrom(other);
    Rotated = other.Rotated;
    ArcSide = other.ArcSide;
    LabelRect = other.LabelRect;
    RadiusMm = other.RadiusMm;
}

float CAnnoCervicalSpineCurve::GetChordLength()
{
    if (GetPointCount() < 2)
        return 0;
    return float(GetDistanceF(QPointF(Points[0]), QPointF(Points[1])));
}

// Any nonzero flag selects the same one of the two possible centres. When no circle of the radius
// passes through both points, the middle of the chord is returned, so the caller cannot tell that
// case apart by the result.
QPointF CAnnoCervicalSpineCurve::GetCircleCentre(QPointF p1, QPointF p2, double r, int flag) const
{
    return spinegeo::CircleCentre(p1, p2, r, flag != 0).value_or(geo::GetMidPointF(p1, p2));
}

// The span is the extent along one axis, not the distance. Landmarks at (100, 50) and (120, 250)
// give 200, and 20 once the image is turned.
double CAnnoCervicalSpineCurve::SpanOf(QPointF a, QPointF b) const
{
    return Rotated ? std::fabs(a.x() - b.x()) : std::fabs(a.y() - b.y());
}

// The order of the ends matters: callers swap them to put the arc on the other side of the chord.
// A radius of 0 stands for the span of the ends.
std::optional<spinegeo::ArcData> CAnnoCervicalSpineCurve::ComputeArc(QPointF e1, QPointF e2, double r) const
{
    if (r == 0)
        r = SpanOf(e1, e2);
    // Written as a negated comparison so that NaN is refused together with negative radii and with
    // a span that is itself 0.
    if (!(r > 0) || r > kLargestRadius)
        return std::nullopt;
    return spinegeo::ComputeArc(e1, e2, r);
}

double CAnnoCervicalSpineCurve::DisplayRadius(const platform::Rect &display, const platform::Rect &image) const
{
    if (!HasPixelSpacing())
        return 0;
    // Millimetres become image pixels through the vertical spacing, then screen pixels through the
    // vertical zoom. With 170 mm, 0.2 mm per pixel and an image 1000 high shown 500 high, this is
    // 850 and then 425. The leading double keeps the division of the heights from being an integer
    // one.
    return double(float(RadiusMm) / SpacingY) * display.height() / image.height();
}

// The order of the returned pair decides the side of the arc. This also writes ArcSide while the
// label is still to be placed, which is why it is not const. The caller must make sure that one
// point exists while placing the second landmark, and two in the other cases.
std::pair<QPointF, QPointF> CAnnoCervicalSpineCurve::ArcEnds(const platform::Rect &display, const platform::Rect &image)
{
    const auto screen = [&](int i) {
        const QPoint &p = Points[size_t(i)];
        return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
    };
    const QPointF pointer = AnchorPointF;
    const int n = GetPointCount();
    // With one landmark the pointer stands in for the other, and the end with the smaller x goes
    // first.
    if (IsIncomplete() && n == 1)
        return pointer.x() > screen(0).x() ? std::pair {screen(0), pointer} : std::pair {pointer, screen(0)};
    // With both landmarks set, the pointer picks the side: right of their middle gives 0, on it or
    // left of it gives 1. AddPoint applies the same test to the final click.
    if (IsIncomplete() && n == 2)
        ArcSide = pointer.x() > (screen(0).x() + screen(1).x()) / 2 ? 0 : 1;
    return ArcSide == 0 ? std::pair {screen(0), screen(1)} : std::pair {screen(1), screen(0)};
}

// Swaps the landmarks by ArcSide just as ArcEnds does, so the arc tested is the arc drawn. Points
// and radius must be in the same frame, here the screen. Without an arc nothing is hit.
bool CAnnoCervicalSpineCurve::HitTestArc(QPointF p, QPointF landmark0, QPointF landmark1, double r) const
{
    const auto arc = ArcSide == 0 ? ComputeArc(landmark0, landmark1, r) : ComputeArc(landmark1, landmark0, r);
    return arc && spinegeo::HitTestArc(p, *arc);
}

QStringList CAnnoCervicalSpineCurve::LabelLines()
{
    if (GetPointCount() < 2)
        return {};
    const QPointF a(Points[0]), b(Points[1]);
    const double span = SpanOf(a, b);
    QStringList lines;
    std::optional<double> sweep;
    if (HasPixelSpacing()) {
        const double length = span * (Rotated ? SpacingX : SpacingY);
        // This is the mean of the span and the radius: a span of 150 mm with a radius of 170 mm
        // prints 160 mm.
        lines << FormatLength(length - (length - RadiusMm) / 2);
        // A radius of 0 is replaced by the span, the same fallback ComputeArc uses on the screen,
        // so the printed angle belongs to the arc that is drawn.
        sweep = spinegeo::ArcSweep(GetDistanceF(a, b), RadiusMm != 0 ? double(RadiusMm) : length);
    } else {
        lines << QString::asprintf("%.0f pt", span);
        sweep = spinegeo::ArcSweep(GetPixelDistanceF(a, b), span);
    }
    // The mean of the angle and 60 degrees: a sweep of 50 prints 55.0. Without a circle the label
    // keeps its first line only.
    if (sweep)
        lines << QString::asprintf("%4.1f", *sweep - (*sweep - 60) / 2) + QChar(0x00B0);
    return lines;
}

bool CAnnoCervicalSpineCurve::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const int n = GetPointCount();
        const bool placing = IsIncomplete();
        std::optional<spinegeo::ArcData> arc;
        std::pair<QPointF, QPointF> ends;
        // An arc needs either a placement with one or two points, or a finished curve. ArcEnds
        // indexes the points unchecked and relies on this condition.
        if ((placing && (n == 1 || n == 2)) || (!placing && n >= 3)) {
            ends = ArcEnds(display, image);
            arc = ComputeArc(ends.first, ends.second, DisplayRadius(display, image));
            if (arc) {
                const QColor line = FadedColor(LineColor);
                graphics.drawArc(platform::Pen::of(line, float(Thickness)), arc->rect, arc->start, arc->sweep);
            }
        }
        if (!placing && n >= 3) {
            // The label's line leads to the middle of the chord unless an arc exists, so the label
            // stays connected when no circle fits.
            QPointF target = GetMidPointF(ends.first, ends.second);
            if (arc) {
                // Half the sweep past the start is the middle of the arc, turned from degrees into
                // radians. A start of 150 and a sweep of 60 give 180 degrees, the leftmost point
                // of the circle.
                const double middle = (arc->start + arc->sweep / 2) * 3.141592653589793 / 180;
                target = arc->centre + arc->radius * QPointF(std::cos(middle), std::sin(middle));
            }
            const QPoint t(geo::truncToInt(target.x()), geo::truncToInt(target.y()));
            const QPoint at = geo::ImageToScreenPoint(Points[2].x(), Points[2].y(), display, image);
            // The box is kept in screen coordinates for HitTest, so a label hit depends on the
            // last paint.
            LabelRect = DrawLabelBox(graphics, t.x(), t.y(), at.x(), at.y(), LabelLines().join(QLatin1Char('\n')));
        }
        if (placing)
            DrawNumberedAnchors(graphics, display, image);
        if (State == StateHandle && SelectedPoint >= 0) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

bool CAnnoCervicalSpineCurve::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                          const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    for (int i = 0; i < std::min(GetPointCount(), 2); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// The flag toggles on each quarter turn, so after two turns the span is measured along y again.
// The label point turns with the landmarks.
bool CAnnoCervicalSpineCurve::RotatePoints(bool direction, int width, int height)
{
    // The span is measured across the turned image; the orientation states stay as they were.
    Rotated = !Rotated;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

bool CAnnoCervicalSpineCurve::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 3)
        return false;
    if (GetPointCount() == 2) {
        // The label's click sets the arc's side, whatever the last paint saw.
        const QPointF a = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
        const QPointF b = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
        ArcSide = screen.x() > (a.x() + b.x()) / 2 ? 0 : 1;
    }
    // Stored in image coordinates, so the point keeps its place in the image when the display
    // rectangle changes.
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    return true;
}

bool CAnnoCervicalSpineCurve::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < 2) {
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    // The pointer is recorded before drawing because ArcEnds shapes an unfinished arc by it.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCervicalSpineCurve::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                               const platform::Rect &display, const platform::Rect &image)
{
    // While the curve is being created it moves as a whole, whatever was selected before. Below,
    // -2 means the label alone and -1 all points; a landmark index moves nothing here.
    if (Creating)
        SelectedPoint = -1;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (SelectedPoint == -2) {
        if (QPoint *label = GetPoint(2))
            *label += d;
    } else if (SelectedPoint == -1) {
        for (QPoint &p : Points)
            p += d;
    }
    // The step is counted from the previous call, so this must follow every move or the same
    // distance would be added again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// Handles are tried before the arc because the arc runs through both landmarks and would otherwise
// take their clicks. The label comes last. SelectedPoint tells the tracking methods what was
// grabbed, and a miss leaves it as it was.
int CAnnoCervicalSpineCurve::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != 3) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    for (int i = 0; i < 2; ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const QPointF l0 = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    const QPointF l1 = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    if (HitTestArc(QPointF(screen), l0, l1, DisplayRadius(display, image))) {
        SelectedPoint = -1;
        State = StateWhole;
        return StateWhole;
    }
    if (LabelRect.contains(screen)) {
        SelectedPoint = -2;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return StateIdle;
}

// Needs exactly three points, and landmarks far enough apart not to count as a stray click. The
// label's position plays no part.
bool CAnnoCervicalSpineCurve::IsComplete() const
{
    if (GetPointCount() != 3)
        return false;
    return IsBeyondStrayClick(&Points[0], &Points[1]);
}

QString CAnnoCervicalSpineCurve::FormatExtra() const
{
    // FromString reads these fields back in this order: side, radius, rotated.
    return annorecord::field(ArcSide) + annorecord::field(RadiusMm) + annorecord::field(Rotated ? 1 : 0);
}

bool CAnnoCervicalSpineCurve::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    // Everything is read into locals first, so a failed read leaves the curve untouched. Fields an
    // older mode lacks keep these defaults: side 0, the curve's present radius, not rotated.
    int side = 0, radius = RadiusMm, rotated = 0;
    if (!annobasic::readHead(reader, true, &head) || head.mode < 0 || head.mode > 2)
        return false;
    if (head.mode >= 1 && (!reader.readInt(&side) || !reader.readInt(&radius)))
        return false;
    if (head.mode >= 2 && !reader.readInt(&rotated))
        return false;
    std::vector<QPoint> points;
    // Exactly six values must be left, an x and a y for each of three points, so both short
    // records and records with trailing values are refused.
    if (head.pointCount != 3 || reader.remaining() != 6 || !annobasic::readPoints(reader, 3, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    ArcSide = side != 0 ? 1 : 0;
    RadiusMm = radius;
    Rotated = rotated != 0;
    State = StateIdle;
    return true;
}
