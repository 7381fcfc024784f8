// Self
#include "anno/general/anno_tibial_tuberosity_advancement.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"
#include "anno/general/planning_geometry.h"
#include "platform/color_ref.h"

namespace geo = annogeometry;
namespace pg = planninggeo;

namespace {

constexpr double kPi = 3.141592653589793;

QString angleText(double degrees)
{
    return QString::asprintf("%4.1f", degrees) + QChar(0x00B0);
}

// Cuts the fraction off instead of rounding, so a corner at 7.5 lands on 7. The stored hinge, the
// fragment corners and the turned points go through here and thus share the same bias.
QPoint whole(QPointF p)
{
    return QPoint(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

} // namespace

// The figure lives in thirteen points: 0 to 2 and 3 to 5 are clicks on two circles, 6 and 7 the
// measured line, 8 and 10 the ends of the cut, 9 the hinge three quarters of the way from 8 to 10,
// 11 the angle label and 12 the length label. Ten clicks are enough, because AddPoint derives 9,
// 11 and 12 from the tenth. The drawing, hit-test and drag code address points by these fixed
// indices, so the order cannot change in one place alone.
CAnnoTibialTuberosityAdvancement::CAnnoTibialTuberosityAdvancement()
    : CAnnoEx(AnnoTibialTuberosityAdvancement)
{
    RequiredPoints = 13;
    Mode = 0;
    SecondColor = 0x00FFFF;
    IndexList = {11};
    IndexList2 = {0, 1, 2, 3, 4, 5};
}

CAnnoTibialTuberosityAdvancement::~CAnnoTibialTuberosityAdvancement() = default;

// Leaves the moved view and drops the cut picture. The turned points and the fitted angle keep
// their old values, which does no harm because the next moved paint fits them again before using
// them.
void CAnnoTibialTuberosityAdvancement::RestoreFragment()
{
    Moved = 0;
    Fragment.clear();
}

// The hinge rule in floating point: from (0, 0) to (100, 40) it gives (75, 30). The argument order
// matters, since the result lies nearer to b.
QPointF CAnnoTibialTuberosityAdvancement::ThreeQuarterPointF(QPointF a, QPointF b)
{
    return QPointF(a.x() + (b.x() - a.x()) * 0.75, a.y() + (b.y() - a.y()) * 0.75);
}

// The form of the hinge that is stored in image pixels. AddPoint and DrawTrackingPoint both use
// it, so a dragged cut gets its hinge by the same rule as a new one.
QPoint CAnnoTibialTuberosityAdvancement::ThreeQuarterPoint(QPoint a, QPoint b)
{
    return whole(ThreeQuarterPointF(QPointF(a), QPointF(b)));
}

// A 0 can mean two things here: the fragment is not being moved, or the command is not one of the
// three handled.
int CAnnoTibialTuberosityAdvancement::RunCommand(AnnoCommand command, const AnnoCommandArgs &)
{
    switch (command) {
    case AnnoCommand::IsTtaFragmentMoving:
        return IsMovingFragment() ? 1 : 0;
    case AnnoCommand::StartTtaFragmentMove:
        MoveFragment();
        return 1;
    case AnnoCommand::StopTtaFragmentMove:
        RestoreFragment();
        return 1;
    default:
        return 0;
    }
}

// --- geometry ---

QPointF CAnnoTibialTuberosityAdvancement::ScreenF(int i, const platform::Rect &display,
                                                  const platform::Rect &image) const
{
    // There is no range check on i, so callers have to compare it with StoredCount() first.
    return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
}

QPoint CAnnoTibialTuberosityAdvancement::Screen(int i, const platform::Rect &display, const platform::Rect &image) const
{
    return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
}

// The two axes are scaled separately, so an angle taken on scaled points stays true when pixels
// are not square. Without a spacing the values remain plain pixels.
QPointF CAnnoTibialTuberosityAdvancement::Scaled(QPointF p) const
{
    return HasPixelSpacing() ? QPointF(p.x() * SpacingX, p.y() * SpacingY) : p;
}

// Returns the circle's bounding box in screen coordinates. It already works with two of the three
// clicks: the pointer then stands in for the third, which makes the circle follow the mouse during
// placement. With first = 3 that is the case at exactly five stored points.
std::optional<QRectF> CAnnoTibialTuberosityAdvancement::CircleBox(int first, const platform::Rect &display,
                                                                  const platform::Rect &image)
{
    const int n = StoredCount();
    if (n < first + 2)
        return std::nullopt;
    const QPointF a = ScreenF(first, display, image), b = ScreenF(first + 1, display, image);
    const QPointF c = n == first + 2 ? AnchorPointF : ScreenF(first + 2, display, image);
    QRectF box;
    // Three points in a line have no circle, so callers must be ready for an empty result even
    // when all three clicks are stored.
    if (!GetCircumcircleBoundsF(a, b, c, &box) || !geo::IsValidRectF(box))
        return std::nullopt;
    return box;
}

// Unlike CircleBox this needs all three clicks stored and takes no pointer. With scaled set, the
// centre comes back in spacing units, which MeasuredAngle needs; ComputeTangentAndFoot draws and
// therefore asks for image pixels.
std::optional<QPointF> CAnnoTibialTuberosityAdvancement::ImageCircleCentre(int first, bool scaled)
{
    if (StoredCount() < first + 3)
        return std::nullopt;
    const auto p = [&](int i) {
        const QPointF q(Points[size_t(i)]);
        return scaled ? Scaled(q) : q;
    };
    QPointF centre;
    double radius = 0;
    // Nearly collinear clicks give an enormous circle whose centre is meaningless, hence the upper
    // limit. The radius is compared in whichever unit the points were passed in.
    if (!GetCircumcircleF(p(first), p(first + 1), p(first + 2), &centre, &radius) || radius <= 0 || radius > 20000)
        return std::nullopt;
    return centre;
}

// Works in image pixels and hands its results back in screen coordinates. The construction is a
// segment through the midpoint between the two circle centres, perpendicular to the line joining
// them; the foot is where point 6 projects onto the parallel to it through the far end of the
// measured line. A true result promises the segment but not the foot.
bool CAnnoTibialTuberosityAdvancement::ComputeTangentAndFoot(const platform::Rect &display, const platform::Rect &image,
                                                             std::optional<QPointF> *foot, QPointF segment[2])
{
    const int n = StoredCount();
    if (n < 7)
        return false;
    // With seven points the far end of the measured line is still the pointer, which is a screen
    // position and must be mapped to the image before it can be combined with point 6.
    const QPointF a = n == 7 ? geo::MapScreenToImageF(AnchorPointF, display, image) : QPointF(Points[7]);
    const std::optional<QPointF> c1 = ImageCircleCentre(0, false), c2 = ImageCircleCentre(3, false);
    if (!c1 || !c2)
        return false;
    const QPointF p6(Points[6]);
    // The construction's size follows the measured line, halved once that exceeds 100 image
    // pixels: 80 stays 80, but 150 becomes 75.
    double l = GetPixelDistanceF(a, p6);
    if (l > 100)
        l /= 2;
    const QPointF m((c1->x() + c2->x()) / 2, (c1->y() + c2->y()) / 2);
    QPointF ends[2];
    GetPerpendicularSegment(float(m.x()), float(m.y()), float(c1->x()), float(c1->y()), l, ends);
    const std::optional<QPointF> f = pg::ProjectOntoParallel(p6, a, ends[0], ends[1]);
    segment[0] = geo::MapImageToScreenF(ends[0], display, image);
    segment[1] = geo::MapImageToScreenF(ends[1], display, image);
    // A measured line along the construction has no foot: nothing stands in for it.
    const double along
        = std::fabs((a.x() - p6.x()) * (ends[1].y() - ends[0].y()) - (a.y() - p6.y()) * (ends[1].x() - ends[0].x()));
    // The cross product falls to zero when the measured line runs parallel to the construction, or
    // when its two ends coincide.
    if (f && along > 1e-9)
        *foot = geo::MapImageToScreenF(*f, display, image);
    else
        foot->reset();
    return true;
}

// Takes the far end of the measured line in image coordinates, so the same code serves the stored
// point 7, the pointer and the trial turns of FitAndDrawFragment. It returns degrees from 0 to 90,
// and also 0 when a circle is missing or the line has no length. A caller cannot tell that 0 from
// a measured one.
double CAnnoTibialTuberosityAdvancement::MeasuredAngle(QPointF a)
{
    if (StoredCount() < 7)
        return 0;
    const std::optional<QPointF> c1 = ImageCircleCentre(0, true), c2 = ImageCircleCentre(3, true);
    if (!c1 || !c2)
        return 0;
    const QPointF p6 = Scaled(QPointF(Points[6])), s = Scaled(a);
    if (p6 == s)
        return 0;
    // The construction line is perpendicular to the line of centres: the angle between line
    // 6-7 and the perpendicular to the construction is the angle between 6-7 and the centres.
    const QPointF centres = *c2 - *c1;
    if (centres == QPointF())
        return 0;
    const QPointF construction(-centres.y(), centres.x());
    const QPointF line = s - p6;
    const double cross = line.x() * construction.y() - line.y() * construction.x();
    // The cross product grows with both lengths, so the tolerance is multiplied by them too. The
    // test then depends on direction alone and behaves alike for short and long lines.
    if (std::fabs(cross) <= 1e-12 * std::hypot(line.x(), line.y()) * std::hypot(construction.x(), construction.y()))
        return 90;
    const double theta = pg::AngleBetweenSegments(QPointF(), line, QPointF(), centres) * 180 / kPi;
    // Folding at 90 makes the result independent of which end was clicked first and of the order
    // of the circles. With centres at (0, 0) and (100, 0), a measured direction of (100, 100)
    // gives 45, and (-100, 100) gives 135, folded to 45.
    return theta > 90 ? 180 - theta : theta;
}

QPolygonF CAnnoTibialTuberosityAdvancement::BuildFragmentPolygon(const platform::Rect &display,
                                                                 const platform::Rect &image)
{
    if (StoredCount() < 13)
        return {};
    const QPointF a = ScreenF(8, display, image), b = ScreenF(9, display, image), c = ScreenF(7, display, image);
    if (FlipFlag)
        return QPolygonF {QPointF(c.x() - 30, a.y()), a, b, QPointF(c.x() - 30, b.y())};
    return QPolygonF {a, QPointF(c.x() + 30, a.y()), QPointF(c.x() + 30, b.y()), b};
}

// --- points ---

bool CAnnoTibialTuberosityAdvancement::AddPoint(QPoint screen, const platform::Rect &display,
                                                const platform::Rect &image)
{
    if (StoredCount() >= 13)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // Up to the ninth click a point is stored as it comes. The tenth click, made with nine points
    // stored, falls through and completes the figure.
    if (StoredCount() != 9) {
        Points.push_back(p);
        return true;
    }
    const QPoint p8 = Points[8];
    // The hinge goes in before the clicked point, so the click itself ends up at index 10. The
    // pushes below depend on this order in the same way.
    Points.push_back(ThreeQuarterPoint(p8, p));
    Points.push_back(p);
    // Both labels start 100 image pixels to the left of what they describe, then are held inside
    // the label bounds so that a figure near the edge keeps them reachable.
    QPoint angleLabel(Points[6].x() - 100, Points[6].y());
    KeepPointWithinRect(&angleLabel, generalanno::LabelBounds(*this, image));
    Points.push_back(angleLabel);
    QPoint lengthLabel((p8.x() + p.x()) / 2 - 100, (p8.y() + p.y()) / 2);
    KeepPointWithinRect(&lengthLabel, generalanno::LabelBounds(*this, image));
    Points.push_back(lengthLabel);
    return true;
}

// Having thirteen points is not enough: both circles must exist, and their centres, like the ends
// of the measured line, must lie further apart than a stray click. Otherwise the angle would have
// no usable direction.
bool CAnnoTibialTuberosityAdvancement::IsComplete() const
{
    if (StoredCount() != 13)
        return false;
    auto *self = const_cast<CAnnoTibialTuberosityAdvancement *>(this);
    platform::Rect r1, r2;
    if (!self->GetCircumcircleRect(Points[3].x(), Points[3].y(), Points[4].x(), Points[4].y(), Points[5].x(),
                                   Points[5].y(), &r2)
        || r2.isEmpty()
        || !self->GetCircumcircleRect(Points[0].x(), Points[0].y(), Points[1].x(), Points[1].y(), Points[2].x(),
                                      Points[2].y(), &r1)
        || r1.isEmpty())
        return false;
    const QPoint c1 = r1.center(), c2 = r2.center();
    return IsBeyondStrayClick(&c1, &c2) && IsBeyondStrayClick(&Points[6], &Points[7]);
}

bool CAnnoTibialTuberosityAdvancement::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    // A horizontal mirror swaps the side of the cut on which the fragment lies, so the flag that
    // picks the side and the turning direction has to change with it. A vertical mirror leaves
    // left and right alone.
    if (!vertical)
        FlipFlag = FlipFlag ? 0 : 1;
    return true;
}

bool CAnnoTibialTuberosityAdvancement::RotatePoints(bool direction, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

// --- the mouse ---

int CAnnoTibialTuberosityAdvancement::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // The hinge (9) follows the cut line and has no handle; a moved tuberosity keeps only those of the
    // measured line (6, 7) and the cut (8, 10).
    const auto hasHandle = [this](int i) { return i != 9 && (!Moved || i == 6 || i == 7 || i == 8 || i == 10); };
    // A negative answer means that no handle or other early case settled the click, and the parts
    // of the figure are tried next.
    if (const int decided = HitFigureStart(screen, display, image, 13, 13, hasHandle); decided >= 0)
        return decided;
    const auto result = [this](int target, int state) {
        SelectedPoint = target;
        State = state;
        return state;
    };
    // In the moved view the circles are not painted, so they must not catch clicks either.
    if (!Moved) {
        for (const int first : {0, 3}) {
            const std::optional<QRectF> box = CircleBox(first, display, image);
            // The test uses the bounding box, so its corners outside the round shape count as
            // well. Where both boxes overlap, the first circle wins, and either circle wins over
            // the lines and labels tested below.
            if (box && box->toRect().contains(screen))
                return result(first == 0 ? kFirstCircle : kSecondCircle, StateWhole);
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    for (const auto &[a, b, part] : {std::tuple {6, 7, kMeasuredLine}, std::tuple {8, 10, kCutLine}}) {
        const QPoint sa = Screen(a, display, image), sb = Screen(b, display, image);
        // The distance is taken on screen, so the lines are equally easy to grab at every zoom.
        if (PointToSegmentDistance(screen.x(), screen.y(), sa.x(), sa.y(), sb.x(), sb.y(), false) <= tolerance)
            return result(part, StateWhole);
    }
    // The label boxes are those left by the last paint; a label that has moved since is found at
    // its new place after the next one.
    if (AngleLabelBox.contains(screen))
        return result(kAngleLabel, StateWhole);
    if (LengthLabelBox.contains(screen))
        return result(kLengthLabel, StateWhole);
    return result(-1, StateIdle);
}

// Serves two situations. On a finished figure it moves the dragged point; while points are still
// being collected it just records the pointer, which the drawing code uses as the missing point.
bool CAnnoTibialTuberosityAdvancement::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                         const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && StoredCount() == 13 && SelectedPoint >= 0 && SelectedPoint < 13) {
        const QPoint mouse = geo::ScreenToImagePoint(x, y, display, image);
        const int s = SelectedPoint;
        // Points[s] still holds its old value here, so the hinge is worked out from the mouse
        // position in place of the end being dragged.
        if (s == 8)
            Points[9] = ThreeQuarterPoint(mouse, Points[10]);
        else if (s == 10)
            Points[9] = ThreeQuarterPoint(Points[8], mouse);
        else if (s == 9) {
            // The step has to be taken before the hinge is overwritten below. Shifting both ends
            // by it carries the whole cut along without changing its length or direction.
            const QPoint d = mouse - Points[9];
            Points[8] += d;
            Points[10] += d;
        }
        Points[size_t(s)] = mouse;
    }
    // This must come before Draw, which reads the anchor as the pending point.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// Moves the part that HitTest selected. The step is added to the image points without conversion,
// unlike in DrawTrackingPoint, so x, y and LastTrackPoint have to be image coordinates here.
bool CAnnoTibialTuberosityAdvancement::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                        const platform::Rect &display, const platform::Rect &image)
{
    // A figure still being created moves as a whole, whatever was selected before.
    if (Creating)
        SelectedPoint = kWhole;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](std::initializer_list<int> indices) {
        // Parts are listed by their index in the finished figure, so an index not stored yet has
        // to be skipped.
        for (const int i : indices)
            if (i < StoredCount())
                Points[size_t(i)] += d;
    };
    switch (SelectedPoint) {
    case kWhole:
        for (QPoint &p : Points)
            p += d;
        break;
    case kFirstCircle:
        move({0, 1, 2});
        break;
    case kSecondCircle:
        move({3, 4, 5});
        break;
    case kMeasuredLine:
        move({6, 7});
        break;
    case kCutLine:
        // The hinge goes along so that it stays three quarters down the cut, and the length label
        // so that it stays beside it.
        move({8, 9, 10, 12});
        break;
    case kAngleLabel:
        move({11});
        break;
    case kLengthLabel:
        move({12});
        break;
    default:
        break;
    }
    // Steps are relative to the previous event; without this update the next one would add the
    // distance already covered again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// --- drawing ---

int CAnnoTibialTuberosityAdvancement::FillAlpha() const
{
    // Turns a transparency in percent into an alpha value: 90 gives 10 * 2.55 = 25.5, cut to 25.
    // Values outside 0 to 100 would leave the alpha range.
    return geo::truncToInt((100 - FillTransparency) * 2.55);
}

bool CAnnoTibialTuberosityAdvancement::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                                   const platform::Rect &image) const
{
    // An unselected figure has no anchors to show, which counts as success, not failure.
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    auto *self = const_cast<CAnnoTibialTuberosityAdvancement *>(this);
    for (int i = 0; i < StoredCount(); ++i) {
        // Labels are dragged by their boxes and get no anchor. In the moved view the circle clicks
        // lose theirs, in step with hasHandle in HitTest.
        if (i == 11 || i == 12 || (Moved && i <= 5))
            continue;
        const QPoint s = Screen(i, display, image);
        // The hinge is marked differently because HitTest gives it no handle of its own.
        if (i == 9)
            self->DrawHandle(graphics, AnchorColor, s.x(), s.y());
        else
            DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

void CAnnoTibialTuberosityAdvancement::DrawReferenceCircle(platform::Graphics &graphics, const QRectF &box)
{
    QColor fill = platform::colorFromRef(SecondColor);
    // setAlpha replaces the alpha outright, so the fade has to be applied after it.
    fill.setAlpha(FillAlpha());
    ApplyFadeAlpha(fill);
    graphics.fillEllipse(platform::Brush::solid(fill), box);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), box);
    DrawHandleInRect(graphics, box, SecondColor);
}

// Draws the line from a to b with a perpendicular tick at a and a disc at b, and returns the
// rounded midpoint. The tick argument is half the tick's length: a = (50, 50), b = (150, 50) and
// tick = 7 give a tick from (50, 57) to (50, 43).
QPointF CAnnoTibialTuberosityAdvancement::DrawTickedSegment(platform::Graphics &graphics, QPointF a, QPointF b,
                                                            float tick)
{
    DrawStyledLineF(graphics, a, b, 0);
    double dx = b.x() - a.x(), dy = b.y() - a.y();
    // The slope below divides by dx, so a vertical line gets a tiny width instead of a division by
    // zero.
    if (dx == 0)
        dx = 1e-6;
    if (dy == 0)
        dy = -1e-6;
    const double theta = std::atan(dy / dx) + 90 * 3.141592 / 180;
    const auto round = [](double v) { return double(geo::truncToInt(v + 0.5)); };
    const QPointF n(std::cos(theta), std::sin(theta));
    DrawStyledLineF(graphics, QPointF(round(a.x() + tick * n.x()), round(a.y() + tick * n.y())),
                    QPointF(round(a.x() - tick * n.x()), round(a.y() - tick * n.y())), 0);
    const float d = float(Thickness + 5);
    graphics.fillEllipse(platform::Brush::solid(FadedColor(LineColor)), QRectF(b.x() - d / 2, b.y() - d / 2, d, d));
    return QPointF(round((a.x() + b.x()) / 2), round((a.y() + b.y()) / 2));
}

void CAnnoTibialTuberosityAdvancement::DrawCutLine(platform::Graphics &graphics, QPointF a, QPointF b)
{
    DrawLineF(graphics, a, b, LineColor, 127, 0.7f * float(Thickness), 2);
}

// Here a is the far end of the measured line on screen. It has to be point 7, or the pointer while
// just seven points are stored, because ComputeTangentAndFoot picks the same end by itself.
// Without two usable circles nothing is drawn and the label box keeps its last value.
void CAnnoTibialTuberosityAdvancement::DrawAngle(platform::Graphics &graphics, const platform::Rect &display,
                                                 const platform::Rect &image, QPointF a, QPoint labelAt,
                                                 bool construction)
{
    std::optional<QPointF> foot;
    QPointF segment[2];
    if (!ComputeTangentAndFoot(display, image, &foot, segment))
        return;
    const QPointF v6 = ScreenF(6, display, image);
    if (construction)
        DrawLineF(graphics, segment[0], segment[1], LineColor, 255, float(Thickness), 2);
    // The printed angle is measured on spacing-scaled points, not read off the arc, which is drawn
    // from screen positions.
    const double theta = MeasuredAngle(geo::MapScreenToImageF(a, display, image));
    // Without a foot there is no arc to attach the label to, so it points at point 6 instead.
    QPoint anchor = whole(v6);
    if (foot) {
        DrawLineF(graphics, v6, *foot, LineColor, 255, float(Thickness), 2);
        anchor = DrawAngleArc(graphics, geo::truncToInt(v6.x()), geo::truncToInt(v6.y()), geo::truncToInt(a.x()),
                              geo::truncToInt(a.y()), geo::truncToInt(foot->x()), geo::truncToInt(foot->y()), 0, 0);
    }
    AngleLabelBox = DrawLabelBox(graphics, anchor.x(), anchor.y(), labelAt.x(), labelAt.y(), angleText(theta));
}

// Cuts the picture under the outline, darkens the place it came from, searches for the turn about
// the hinge that brings the measured line closest to the line of centres, and paints the cut
// picture turned by that angle. It leaves FittedAngle, MovedPoint7 and MovedPoint8 behind for
// OnDraw.
void CAnnoTibialTuberosityAdvancement::FitAndDrawFragment(platform::Graphics &graphics, const platform::Rect &display,
                                                          const platform::Rect &image, const QPolygonF &outline)
{
    if (outline.isEmpty())
        return;
    QPolygon corners;
    for (const QPointF &p : outline)
        corners << whole(p);
    const QRect box = corners.boundingRect();
    if (box.width() > 1 && box.height() > 1) {
        CaptureBox = platform::Rect::fromQRect(box);
        // The picture has to be taken before the dark fill below, or the turned fragment would
        // carry the shadow with it.
        Fragment.take(graphics, box, display.toQRect());
    } else {
        Fragment.clear();
    }
    graphics.fillPolygon(platform::Brush::solid(QColor(0, 0, 0, 128)), QPolygonF(corners), platform::FillMode::Winding);

    // The hinge comes from the outline unrounded, so the trial turns do not inherit the truncation
    // of the corners.
    const QPointF hinge = outline.size() == 4 ? (FlipFlag ? outline[2] : outline[3]) : outline.last();
    const QPointF t8 = ScreenF(8, display, image), t9 = ScreenF(9, display, image), v7 = ScreenF(7, display, image);
    // Each trial turns points 7 and 8 on screen; its angle is measured in millimetres.
    double best = 360;
    FittedAngle = 0;
    MovedPoint7 = whole(v7);
    MovedPoint8 = whole(t8);
    for (int k = 0; k < 90; ++k) {
        // Half-degree trials towards one side: -45 to -0.5 with the flag set, 0 to 44.5 with it
        // clear.
        const double a = FlipFlag ? -45.0 + 0.5 * k : 0.5 * k;
        const QPointF w7 = pg::TurnedOnScreen(v7, hinge, a);
        const double theta = MeasuredAngle(geo::MapScreenToImageF(w7, display, image));
        // A strict comparison keeps the earlier of two equal trials. The start value of 360 lies
        // above anything MeasuredAngle returns, so the first trial is accepted.
        if (theta < best) {
            best = theta;
            FittedAngle = float(a);
            MovedPoint7 = whole(w7);
            MovedPoint8 = whole(pg::TurnedOnScreen(t8, hinge, a));
        }
    }
    Q_UNUSED(t9);
    // This check stands after the search because OnDraw needs the fitted angle and the turned
    // points even when there is no picture to paint.
    if (Fragment.isNull())
        return;
    QPolygonF turned;
    for (const QPoint &p : corners)
        turned << QPointF(whole(pg::TurnedOnScreen(QPointF(p), hinge, FittedAngle)));
    platform::Path clip(platform::FillMode::Winding);
    clip.addPolygon(turned);
    graphics.save();
    // The clip polygon is already turned, so it is set before the rotation, which is meant for the
    // picture alone. Intersecting keeps whatever clip was in force.
    graphics.setClip(clip, platform::ClipMode::Intersect);
    graphics.rotateAt(FittedAngle, hinge);
    graphics.drawImage(Fragment.image(), Fragment.placedIn(QRectF(box)), QRectF(Fragment.image().rect()));
    graphics.restore();
}

bool CAnnoTibialTuberosityAdvancement::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        // Either box may be empty, so each use below tests it first.
        const std::optional<QRectF> first = CircleBox(0, display, image), second = CircleBox(3, display, image);
        const int n = StoredCount();
        const float tick = float(Thickness) + 5.0f;
        const auto centres = [&] {
            if (first && second)
                DrawLineF(graphics, second->center(), first->center(), LineColor, 255, float(Thickness), 2);
        };
        if (n == 13) {
            const QPointF t8 = ScreenF(8, display, image), t9 = ScreenF(9, display, image),
                          t10 = ScreenF(10, display, image);
            // The fragment goes first: its picture is taken from what has been painted so far, and
            // the figure's own lines must not be in it yet.
            if (Moved)
                FitAndDrawFragment(graphics, display, image, BuildFragmentPolygon(display, image));
            if (Moved) {
                DrawCutLine(graphics, t9, t10);
                DrawTickedSegment(graphics, t8, t9, tick);
            } else {
                DrawCutLine(graphics, t8, t10);
                DrawTickedSegment(graphics, t8, t9, tick);
                if (first)
                    DrawReferenceCircle(graphics, *first);
                if (second)
                    DrawReferenceCircle(graphics, *second);
                centres();
            }
            const QPointF v6 = ScreenF(6, display, image), v7 = ScreenF(7, display, image);
            DrawStyledLineF(graphics, v6, v7, 0);
            DrawAngle(graphics, display, image, v7, Screen(11, display, image), !Moved);
            const QPoint anchor(geo::truncToInt((t8.x() + t10.x()) / 2), geo::truncToInt((t8.y() + t10.y()) / 2));
            const QPoint s12 = Screen(12, display, image);
            LengthLabelBox = DrawLabelBox(graphics, anchor.x(), anchor.y(), s12.x(), s12.y(),
                                          FormatDistance(Points[8].x(), Points[8].y(), Points[10].x(), Points[10].y()));
            if (Moved) {
                // Shows where the measured line would end after the turn; point 6 stays in place
                // because it is not part of the fragment.
                DrawLineF(graphics, v6, QPointF(MovedPoint7), 0x00FFFF, 255, float(Thickness) / 2, 2);
                const QPoint s9 = whole(t9), s8 = whole(t8);
                const QPoint a
                    = DrawAngleArc(graphics, s9.x(), s9.y(), s8.x(), s8.y(), MovedPoint8.x(), MovedPoint8.y(), 0, 0);
                const QPoint label = a + QPoint(FlipFlag ? -30 : 30, -30);
                // The turn is negative with the flag set, so the sign is dropped for the label:
                // -12.5 reads "12.5°".
                DrawLabelBox(graphics, a.x(), a.y(), label.x(), label.y(), angleText(std::fabs(FittedAngle)));
            }
        }
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < n) {
            const QPoint s = Screen(SelectedPoint, display, image);
            DrawAnchor(graphics, s.x(), s.y());
        }
        if (State == StateCollecting) {
            if (first)
                DrawReferenceCircle(graphics, *first);
            if (second) {
                DrawReferenceCircle(graphics, *second);
                centres();
            }
            if (n >= 7) {
                const QPointF v6 = ScreenF(6, display, image);
                const QPointF a = n == 7 ? AnchorPointF : ScreenF(7, display, image);
                // With the pointer still on point 6 the line has no direction. This return leaves
                // the whole drawing step, showing just the anchors.
                if (v6 == a)
                    return DrawNumberedAnchors(graphics, display, image);
                DrawStyledLineF(graphics, v6, a, 0);
                // Point 11 does not exist during normal placement, so the preview uses the
                // starting position AddPoint will give the label, before it is held inside the
                // bounds.
                const QPoint labelAt = n <= 11
                    ? geo::ImageToScreenPoint(Points[6].x() - 100, Points[6].y(), display, image)
                    : Screen(11, display, image);
                DrawAngle(graphics, display, image, a, labelAt, true);
            }
            // Previews what the tenth click will store: the cut, its hinge at three quarters and
            // the length.
            if (n == 9) {
                const QPointF t8 = ScreenF(8, display, image), pointer = AnchorPointF;
                DrawCutLine(graphics, t8, pointer);
                DrawTickedSegment(graphics, t8, ThreeQuarterPointF(t8, pointer), tick);
                const QPoint p = geo::ScreenToImagePoint(AnchorPoint.x(), AnchorPoint.y(), display, image);
                const QString text = FormatDistance(Points[8].x(), Points[8].y(), p.x(), p.y());
                const QPoint anchor(geo::truncToInt((t8.x() + pointer.x()) / 2),
                                    geo::truncToInt((t8.y() + pointer.y()) / 2));
                // The label offset of 100 image pixels converted to the screen: a display 500 wide
                // showing an image 1000 wide gives 50.
                const int left = geo::truncToInt((t8.x() + pointer.x()) / 2 - display.width() * 100.0 / image.width());
                LengthLabelBox = DrawLabelBox(graphics, anchor.x(), anchor.y(), left, anchor.y(), text);
            }
            DrawNumberedAnchors(graphics, display, image);
        }
        return true;
    });
}

// --- record ---

QString CAnnoTibialTuberosityAdvancement::FormatExtra() const
{
    // FromString reads these four fields in this order, between the record head and the points, so
    // the two must change together. MovedPoint8 and the fitted angle are left out because a moved
    // paint works them out again.
    return annorecord::field(Moved) + annorecord::field(MovedPoint7.x()) + annorecord::field(MovedPoint7.y())
        + annorecord::field(FlipFlag);
}

bool CAnnoTibialTuberosityAdvancement::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int moved = 0, x = 0, y = 0, flip = 1;
    std::vector<QPoint> points;
    // Everything is read into locals first, so a record that breaks off leaves the figure as it
    // was.
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&moved) || !reader.readInt(&x)
        || !reader.readInt(&y) || !reader.readInt(&flip) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    Moved = moved;
    MovedPoint7 = QPoint(x, y);
    FlipFlag = flip;
    // The old picture belongs to the previous position and must not be painted for the new one.
    Fragment.clear();
    return true;
}

// MovedPoint8 and FittedAngle are not copied here; the copy's next moved paint fits them itself.
void CAnnoTibialTuberosityAdvancement::CopyFrom(const CAnnoTibialTuberosityAdvancement &other)
{
    CAnno::CopyFrom(other);
    Moved = other.Moved;
    MovedPoint7 = other.MovedPoint7;
    FlipFlag = other.FlipFlag;
}

bool CAnnoTibialTuberosityAdvancement::AppendPaintKey(QByteArray &key) const
{
    // The record's extra fields are among the members below.
    AppendDrawingPaintKey(key);
    AppendRecordFieldsPaintKey(key);
    // A member added later that changes the painting belongs in this list too. The turned points
    // and the fitted angle are written by the moved paint itself, so the key can differ before and
    // after it.
    annokey::appendAll(key, Moved, MovedPoint7, MovedPoint8, FittedAngle, FlipFlag, FillTransparency);
    return true;
}
