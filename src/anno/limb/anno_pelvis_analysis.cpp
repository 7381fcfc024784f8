// Self
#include "anno/limb/anno_pelvis_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"
#include "anno/limb/limb_record.h"

namespace geo = annogeometry;

namespace {

// The points that hold label positions, not clicked landmarks: 10 of the 27, which leaves 17
// clicks. The cases in AddPoint and the counts in RemoveLastPoint follow from these indices (label
// 4 is pushed at count 4 and is last at count 5), so the three must change together.
constexpr int kLabelPoints[] = {4, 7, 10, 14, 16, 19, 22, 24, 25, 26};

bool isLabelPoint(int i)
{
    return std::find(std::begin(kLabelPoints), std::end(kLabelPoints), i) != std::end(kLabelPoints);
}

// A quarter turn that keeps the length: (3, 4) becomes (-4, 3).
QPointF perpendicular(QPointF u)
{
    return QPointF(-u.y(), u.x());
}

} // namespace

CAnnoPelvisAnalysis::CAnnoPelvisAnalysis()
    : CAnnoEx(AnnoPelvisAnalysis)
{
    RequiredPoints = 27;
    // From mode 1 on, FromString expects the two extra fields that FormatExtra writes.
    Mode = 1;
    // The product is cut, not rounded: 14 gives 11.2 and so 11.
    FontSize = int(FontSize * 0.8);
    ExtraColor = 0xFFFF00; // RGB(0, 255, 255): the guide lines
    IndexList.assign(std::begin(kLabelPoints), std::end(kLabelPoints));
}

CAnnoPelvisAnalysis::~CAnnoPelvisAnalysis() = default;

// The label rectangles and the queued layout are not copied. In a clone still being placed,
// AddPoint therefore uses its fallback positions until the labels have rectangles.
void CAnnoPelvisAnalysis::CopyFrom(const CAnnoPelvisAnalysis &other)
{
    CAnno::CopyFrom(other);
    tickHalfLength = other.tickHalfLength;
    guideLineWidth = other.guideLineWidth;
    halfLineWidth = other.halfLineWidth;
    mdBoxDue = other.mdBoxDue;
}

// Queues a label's position instead of writing Points at once; TakeLayout applies the queue. The
// display position is cut to whole pixels before it is converted.
void CAnnoPelvisAnalysis::LayOut(int point, QPointF screen, const platform::Rect &display, const platform::Rect &image)
{
    laidOut.emplace_back(point,
                         geo::ScreenToImagePoint(geo::truncToInt(screen.x()), geo::truncToInt(screen.y()), display,
                                                 image));
}

void CAnnoPelvisAnalysis::TakeLayout()
{
    for (const auto &[point, at] : laidOut) {
        // An entry can outlive its point, for instance after RemoveLastPoint, and must not write
        // past the end. If a point is queued twice, the later entry wins.
        if (point >= GetPointCount())
            continue;
        Points[size_t(point)] = at;
        if (point == 24)
            mdBoxDue = false;
    }
}

// The base class turns the points; the labels then need a new layout around the moved figure.
bool CAnnoPelvisAnalysis::FlipPoints(bool vertical, int width, int height)
{
    CAnnoEx::FlipPoints(vertical, width, height);
    MarkLayoutDue();
    return true;
}

bool CAnnoPelvisAnalysis::RotatePoints(bool direction, int width, int height)
{
    CAnnoEx::RotatePoints(direction, width, height);
    MarkLayoutDue();
    return true;
}

QPointF CAnnoPelvisAnalysis::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    const QPoint &p = Points[size_t(i)];
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

// --- geometry ---

QPointF CAnnoPelvisAnalysis::ProjectOntoReference(QPointF a, QPointF b, QPointF c, QPointF d,
                                                  const QString &mode) const
{
    // Only the exact text "Parallel" selects the parallel case; any other text, including another
    // capitalisation, selects the other one.
    return limbgeo::ProjectOntoReference(a, b, c, d, mode == QLatin1String("Parallel"));
}

bool CAnnoPelvisAnalysis::IntersectPerpendicularWithLine(QPointF p, QPointF a, QPointF b, QPointF c, QPointF d,
                                                         QPointF *out) const
{
    return limbgeo::IntersectPerpendicularWithLine(p, a, b, c, d, out);
}

QString CAnnoPelvisAnalysis::FormatDistanceText(double length, bool bare)
{
    // The bare form is a rounded number without a unit, with or without a pixel spacing: 41.6
    // reads 42.
    if (bare)
        return QString::asprintf("%.0f", length);
    if (HasPixelSpacing())
        return FormatLength(length);
    return QString::asprintf("%.0f pt", length);
}

QString CAnnoPelvisAnalysis::FormatMdText(double tilt, double md)
{
    // One decimal, rounded: 12.36 degrees read 12.4, never the 12.3 of a cut.
    const QString angle = QString::asprintf("%.1f", tilt) + QChar(0x00B0);
    QString length = FormatDistanceText(md, false);
    // Without a pixel spacing the text ends in "pt", so nothing is replaced and the unit stays.
    length.replace(QLatin1String("mm"), QLatin1String("MD"));
    return angle + QLatin1Char('\n') + length;
}

// --- values ---

QPointF CAnnoPelvisAnalysis::Mm(QPointF image) const
{
    // Each axis has its own spacing, so points must be scaled before any distance or angle is
    // taken. With spacings 0.2 and 0.1, (100, 100) becomes (20, 10), which is no longer a 45
    // degree direction.
    if (!HasPixelSpacing())
        return image;
    return QPointF(image.x() * SpacingX, image.y() * SpacingY);
}

double CAnnoPelvisAnalysis::Shown(double length) const
{
    // Pixel lengths are rounded to whole numbers, 12.5 to 13; millimetres pass unrounded and are
    // left to the formatting.
    return HasPixelSpacing() ? length : std::floor(length + 0.5);
}

// The distance of c from the line through d parallel to the baseline P0-P1. On a level baseline, c
// = (10, 40) and d = (90, 15) give 25; WidthBetween gives 80 for the same points, as its line
// through d is perpendicular to the baseline.
double CAnnoPelvisAnalysis::HeightBetween(QPointF c, QPointF d) const
{
    if (GetPointCount() < 2)
        return 0;
    const QPointF u = Mm(ImageOf(1)) - Mm(ImageOf(0));
    return Shown(limbgeo::DistanceToLine(Mm(c), Mm(d), Mm(d) + u));
}

double CAnnoPelvisAnalysis::WidthBetween(QPointF c, QPointF d) const
{
    if (GetPointCount() < 2)
        return 0;
    const QPointF u = Mm(ImageOf(1)) - Mm(ImageOf(0));
    return Shown(limbgeo::DistanceToLine(Mm(c), Mm(d), Mm(d) + perpendicular(u)));
}

double CAnnoPelvisAnalysis::HeightOf(int c, int d) const
{
    // Returns 0 until both points are placed, so a 0 does not tell a missing point from a true
    // zero height.
    return GetPointCount() > std::max(c, d) ? HeightBetween(ImageOf(c), ImageOf(d)) : 0;
}

double CAnnoPelvisAnalysis::WidthOf(int c, int d) const
{
    return GetPointCount() > std::max(c, d) ? WidthBetween(ImageOf(c), ImageOf(d)) : 0;
}

double CAnnoPelvisAnalysis::Offset() const
{
    // How far P9 lies along the baseline from the perpendicular through the central point.
    return WidthOf(9, 8);
}

// Drops perpendiculars to the baseline through P8 and the given point and measures between their
// crossings along the line P11-P12. If that line is tilted 60 degrees to the baseline, the result
// is twice the spacing of the perpendiculars. On false, length is left untouched.
bool CAnnoPelvisAnalysis::TransverseDistance(int point, double *length) const
{
    if (GetPointCount() <= std::max(point, 12))
        return false;
    const QPointF a = Mm(ImageOf(0)), b = Mm(ImageOf(1)), c = Mm(ImageOf(11)), d = Mm(ImageOf(12));
    QPointF central, crossing;
    if (!limbgeo::IntersectPerpendicularWithLine(Mm(ImageOf(8)), a, b, c, d, &central)
        || !limbgeo::IntersectPerpendicularWithLine(Mm(ImageOf(point)), a, b, c, d, &crossing))
        return false;
    *length = Shown(std::hypot(crossing.x() - central.x(), crossing.y() - central.y()));
    return true;
}

// Finds the baseline end whose level the MD point shares (b) and the other end (a). The exact
// comparison works because SnapMdPoint copies that end's coordinate. If both ends are level, P0 is
// taken. P23 must exist.
void CAnnoPelvisAnalysis::MdEnds(int *b, int *a) const
{
    const bool turned = RotateState >= 4 && RotateState <= 7;
    const QPoint &md = Points[23];
    const bool onFirst = turned ? md.x() == Points[0].x() : md.y() == Points[0].y();
    *b = onFirst ? 0 : 1;
    *a = onFirst ? 1 : 0;
}

double CAnnoPelvisAnalysis::MdDistance() const
{
    if (GetPointCount() < 24)
        return 0;
    int b = 0, a = 0;
    MdEnds(&b, &a);
    const bool turned = RotateState >= 4 && RotateState <= 7;
    const QPointF md = ImageOf(23), other = ImageOf(a);
    // The other end's level straight across from the MD point. With P0 = (100, 200), P1 = (300,
    // 180) and MD at (250, 200) in an unturned view, this is (250, 180) and the distance is 20
    // pixels.
    const QPointF level = turned ? QPointF(other.x(), md.y()) : QPointF(md.x(), other.y());
    return Shown(std::hypot(Mm(md).x() - Mm(level).x(), Mm(md).y() - Mm(level).y()));
}

double CAnnoPelvisAnalysis::MdTilt() const
{
    if (GetPointCount() < 24)
        return 0;
    int b = 0, a = 0;
    MdEnds(&b, &a);
    return limbgeo::VertexAngle(Mm(ImageOf(b)), Mm(ImageOf(a)), Mm(ImageOf(23)));
}

// --- placing ---

void CAnnoPelvisAnalysis::SnapMdPoint()
{
    if (GetPointCount() < 24)
        return;
    const QPoint p0 = Points[0], p1 = Points[1];
    QPoint &md = Points[23];
    // RotateState decides the axis and which end counts; states 4 to 7 work on x. MdEnds tests the
    // same range, so a change here must be made there and in MdDistance too.
    switch (RotateState) {
    case 2:
    case 3:
        md.setY(std::min(p0.y(), p1.y()));
        break;
    case 4:
    case 5:
        md.setX(std::max(p0.x(), p1.x()));
        break;
    case 6:
    case 7:
        md.setX(std::min(p0.x(), p1.x()));
        break;
    default:
        md.setY(std::max(p0.y(), p1.y()));
        break;
    }
}

void CAnnoPelvisAnalysis::PlaceMdBox(const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() < 25)
        return;
    const auto s = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const int m = (s(0).x() + s(1).x()) / 2;
    const QPoint md = s(23);
    // The box goes 50 display pixels away from the baseline's middle, whatever the zoom. With the
    // ends at x 100 and 300, an MD point at 150 puts it at 100, and one exactly at 200 puts it at
    // 250.
    const QPoint box(md.x() < m ? md.x() - 50 : md.x() + 50, md.y());
    Points[24] = geo::ScreenToImagePoint(box.x(), box.y(), display, image);
    mdBoxDue = true;
    MarkLayoutDue();
}

bool CAnnoPelvisAnalysis::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    MarkLayoutDue();
    const auto centreOf = [&](const platform::Rect &label, QPointF fallback) {
        // A label not drawn yet starts where it will be drawn, never at the display's origin.
        const QPointF c = label.isNull() ? fallback : QPointF(label.center());
        return geo::ScreenToImagePoint(geo::truncToInt(c.x()), geo::truncToInt(c.y()), display, image);
    };
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // The count includes the click just stored. The fourth click makes it 4, so the label becomes
    // P4 and the next click P5.
    switch (GetPointCount()) {
    case 4:
        Points.push_back(centreOf(leftHeightLabelRect, s(2)));
        break;
    case 7:
        Points.push_back(centreOf(rightHeightLabelRect, s(5)));
        break;
    case 10:
        Points.push_back(centreOf(offsetLabelRect, QPointF((s(8).x() + s(9).x()) / 2, s(9).y())));
        break;
    case 14:
        Points.push_back(centreOf(firstTransverseLabelRect, QPointF((s(13).x() + s(8).x()) / 2, s(11).y())));
        break;
    case 16:
        Points.push_back(centreOf(secondTransverseLabelRect, QPointF((s(8).x() + s(15).x()) / 2, s(12).y())));
        break;
    case 19:
        Points.push_back(centreOf(leftWidthLabelRect, s(17)));
        break;
    case 22:
        Points.push_back(centreOf(rightWidthLabelRect, s(20)));
        break;
    case 24:
        Points.push_back(centreOf(mdBoxRect, s(23)));
        Points.push_back(centreOf(leftListingRect, s(2)));
        Points.push_back(centreOf(rightListingRect, s(5)));
        // Runs after the pushes: PlaceMdBox needs P24 to exist and overwrites it, and it takes its
        // level from the snapped P23.
        SnapMdPoint();
        PlaceMdBox(display, image);
        break;
    default:
        break;
    }
    return true;
}

QPoint CAnnoPelvisAnalysis::RemoveLastPoint()
{
    // Counts at which the last point is a label. At 5, for example, the label P4 and the click P3
    // go together and leave 3 points.
    static constexpr int kTwice[] = {5, 8, 11, 15, 17, 20, 23, 25, 26, 27};
    if (std::find(std::begin(kTwice), std::end(kTwice), GetPointCount()) != std::end(kTwice))
        CAnno::RemoveLastPoint();
    return CAnno::RemoveLastPoint();
}

// --- editing ---

bool CAnnoPelvisAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image) const
{
    if (!Selected || !geo::AreValidRects(display, image))
        return true;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (isLabelPoint(i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoPelvisAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                            const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
        const int i = SelectedPoint;
        // Must be taken before the point is overwritten below, since the labels that belong to it
        // move by the same step.
        const QPoint d = p - Points[size_t(i)];
        if (i <= 3)
            MovePoints({4}, d);
        else if (i == 5 || i == 6)
            MovePoints({7}, d);
        else if (i == 8 || i == 11 || i == 12 || i == 13 || i == 15)
            MovePoints({14, 16}, d);
        else if (i == 9)
            MovePoints({10}, d);
        else if (i == 17 || i == 18)
            MovePoints({19}, d);
        else if (i == 20 || i == 21)
            MovePoints({22}, d);
        Points[size_t(i)] = p;
        // The MD point stays on the level of its baseline end: dragged, it slides along it and
        // the box follows.
        SnapMdPoint();
        if (i == 23)
            PlaceMdBox(display, image);
        if (!d.isNull())
            MarkLayoutDue();
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoPelvisAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                           const platform::Rect &display, const platform::Rect &image)
{
    // While the figure is being created, a drag moves all of it, whatever was selected before.
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    const QPoint d = P - LastTrackPoint;
    switch (SelectedPoint) {
    case -2:
        MoveByDelta(P);
        break;
    case -3:
        MovePoints({0, 1}, d);
        break;
    case -4:
        MovePoints({8, 11, 12, 13, 14, 15, 16}, d);
        break;
    case -12:
        MovePoints({24}, d);
        break;
    default:
        break;
    }
    if (!d.isNull()) {
        // Moving the baseline alone (-3) would leave P23 off its level, and MdEnds could no longer
        // match it to an end.
        SnapMdPoint();
        MarkLayoutDue();
    }
    // Each step is measured from the previous one: a pointer going 10, 14, 20 moves the points by
    // 4 and then by 6.
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

int CAnnoPelvisAnalysis::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != GetRequiredPointCount()) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2.0f);
    // Handles are tested before the box and the lines, so a landmark lying on a line can still be
    // grabbed. Where handles overlap, the lowest index wins.
    for (int i = 0; i < GetPointCount(); ++i) {
        if (isLabelPoint(i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(RectFromCentre(s.x(), s.y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto near = [&](int a, int b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), ScreenOf(a, display, image), ScreenOf(b, display, image),
                                       false)
            <= tolerance;
    };
    int code = 0;
    if (mdBoxRect.contains(screen))
        code = -12;
    else if (near(0, 1))
        code = -3;
    else if (near(11, 12))
        code = -4;
    // A miss keeps the earlier SelectedPoint, so State is what tells whether something was hit.
    SelectedPoint = code != 0 ? code : SelectedPoint;
    State = code != 0 ? StateWhole : StateIdle;
    return State;
}

// --- record ---

QString CAnnoPelvisAnalysis::FormatExtra() const
{
    // The order matters: FromString reads FlipState first and RotateState second.
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

QString CAnnoPelvisAnalysis::ToString() const
{
    return FormatRecord();
}

bool CAnnoPelvisAnalysis::FromString(const QString &record)
{
    limbrecord::Fields f;
    // The lambda gives the number of extra fields for a record's mode: none for 0, two from 1 on.
    // A record that fails to read returns before Apply, so the annotation stays as it was.
    if (!limbrecord::Read(record, [](int mode) { return mode >= 1 ? 2 : 0; }, &f))
        return false;
    limbrecord::Apply(f, *this);
    if (f.extras.size() == 2) {
        FlipState = f.extras[0];
        RotateState = f.extras[1];
    }
    mdBoxDue = false;
    // Positions queued for the earlier points would otherwise be written over the loaded ones by
    // the next TakeLayout.
    laidOut.clear();
    return true;
}
