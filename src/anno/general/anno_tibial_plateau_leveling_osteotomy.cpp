// Self
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"
#include "anno/general/planning_geometry.h"
#include "platform/color_ref.h"

namespace geo = annogeometry;
namespace pg = planninggeo;

namespace {

constexpr double kPi = 3.141592653589793;
const QColor kGreenYellow = QColor::fromRgba(0xFFADFF2F);

// The field is four characters wide, so 25 gives "25.0" and 5 gives " 5.0" with a leading space,
// each followed by the degree sign.
QString angleText(double degrees)
{
    return QString::asprintf("%4.1f", degrees) + QChar(0x00B0);
}

// Drops the fraction instead of rounding, so a caller whose value may land a hair below a whole
// pixel has to nudge it first, as SnapToSawBladeSize does.
QPoint whole(QPointF p)
{
    return QPoint(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

// Takes whole pixels, so the result is 0 exactly when both points coincide. The callers compare
// with 0 for that reason.
double screenLength(QPoint a, QPoint b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

} // namespace

CAnnoTibialPlateauLevelingOsteotomy::CAnnoTibialPlateauLevelingOsteotomy()
    : CAnnoEx(AnnoTibialPlateauLevelingOsteotomy)
{
    RequiredPoints = 11;
    // FromString reads the circle flag and the two colours only from records of mode 1 and up.
    // FormatExtra writes them in every case, so a new figure must carry at least this mode.
    Mode = 1;
    Thickness = 2;
    SecondColor = 0x00FFFF;
    IndexList2 = {8, 9, 10};
}

CAnnoTibialPlateauLevelingOsteotomy::~CAnnoTibialPlateauLevelingOsteotomy() = default;

// --- flags ---

void CAnnoTibialPlateauLevelingOsteotomy::LockToCenter()
{
    // Setting the flag alone would leave the saw where it is until the next drag, so it is moved
    // to the crossing at once. Without a stored saw centre, or with parallel lines, only the flag
    // changes.
    LockedToCenter = 1;
    RecentreOnIntersection();
}

void CAnnoTibialPlateauLevelingOsteotomy::StopSawBladeRotation()
{
    // Ends the turn without applying it: the points were never changed by turning, so dropping the
    // picture and the angle brings back the plan as it was.
    Rotating = 0;
    Fragment.clear();
    PostTpa = 0;
}

// Keeps the flag and the sign of the 120 degree sweep paired: a set flag goes with -120, a clear
// one with 120. GetFragmentAngle reads both, so neither may be changed alone.
void CAnnoTibialPlateauLevelingOsteotomy::SetFlipFlag(int flag)
{
    FlipFlag = flag;
    Direction = flag ? -120.0 : 120.0;
}

void CAnnoTibialPlateauLevelingOsteotomy::ApplyToolSettings(const AnnoToolSettings &settings)
{
    SetTibialPlateauColor(settings.plateauColor);
    SetTibialAxisColor(settings.axisColor);
    SetUseCircleShape(settings.useCircleShape);
}

// Queries answer 0 or 1 and actions answer 1. A command not listed gives 0, which a caller cannot
// tell from a query answered with no.
int CAnnoTibialPlateauLevelingOsteotomy::RunCommand(AnnoCommand command, const AnnoCommandArgs &)
{
    switch (command) {
    case AnnoCommand::IsTploLockedToCenter:
        return IsLockedToCenter() ? 1 : 0;
    case AnnoCommand::LockTploToCenter:
        LockToCenter();
        return 1;
    case AnnoCommand::UnlockTploFromCenter:
        UnlockFromCenter();
        return 1;
    case AnnoCommand::IsTploSawSizeLocked:
        return IsSawSizeLocked() ? 1 : 0;
    case AnnoCommand::LockTploSawSize:
        LockSawSize();
        return 1;
    case AnnoCommand::UnlockTploSawSize:
        UnlockSawSize();
        return 1;
    case AnnoCommand::IsTploSawBladeShown:
        return IsSawBladeShown() ? 1 : 0;
    case AnnoCommand::ShowTploSawBlade:
        ShowSawBlade();
        return 1;
    case AnnoCommand::HideTploSawBlade:
        HideSawBlade();
        return 1;
    case AnnoCommand::IsTploRotating:
        return IsSawBladeRotating() ? 1 : 0;
    case AnnoCommand::StartTploRotation:
        StartSawBladeRotation();
        return 1;
    case AnnoCommand::StopTploRotation:
        StopSawBladeRotation();
        return 1;
    case AnnoCommand::IsTploRotationHandleActive:
        return IsDraggingRotationHandle() || IsDraggingRotationArrow() ? 1 : 0;
    default:
        return 0;
    }
}

// --- geometry ---

QPointF CAnnoTibialPlateauLevelingOsteotomy::Scaled(QPoint p) const
{
    // Angles are measured in millimetres where a spacing exists, because unequal spacings distort
    // them in pixels. With 0.1 by 0.2 mm pixels, a line over (10, 10) pixels spans (1, 2) mm:
    // about 63.4 degrees, not 45.
    return HasPixelSpacing() ? QPointF(p.x() * double(SpacingX), p.y() * double(SpacingY)) : QPointF(p);
}

QPoint CAnnoTibialPlateauLevelingOsteotomy::Screen(QPoint image, const platform::Rect &display,
                                                   const platform::Rect &rect) const
{
    return geo::ImageToScreenPoint(image.x(), image.y(), display, rect);
}

// Where the plateau line and the axis line cross, in whole image pixels; the crossing need not lie
// on either segment. Empty until both lines are stored and when there is no usable crossing, so
// callers must test it before use.
std::optional<QPoint> CAnnoTibialPlateauLevelingOsteotomy::GetPlateauAxisIntersection() const
{
    if (StoredCount() < 4)
        return std::nullopt;
    const std::optional<QPointF> x
        = pg::LineIntersection(QPointF(Points[0]), QPointF(Points[1]), QPointF(Points[2]), QPointF(Points[3]));
    // Nearly parallel lines cross extremely far away. The limit treats them like parallel ones and
    // keeps the conversion to int, and the pixel arithmetic on the result, in range.
    if (!x || std::fabs(x->x()) > 1e6 || std::fabs(x->y()) > 1e6)
        return std::nullopt;
    return whole(*x);
}

// In degrees, computed from the scaled points. Until both lines are stored it answers 90 as a
// placeholder, not a measurement.
double CAnnoTibialPlateauLevelingOsteotomy::GetTPA() const
{
    if (StoredCount() < 4)
        return 90;
    return pg::TibialPlateauAngle(Scaled(Points[0]), Scaled(Points[1]), Scaled(Points[2]), Scaled(Points[3]));
}

// The turn of the cut fragment about the saw centre, in degrees. Direction / 120 is only a sign, 1
// or -1. For a TPA of 25 and a post TPA of 5 the fragment turns by 25 - 5 = 20, and in the flipped
// case by -25 + 5 = -20.
double CAnnoTibialPlateauLevelingOsteotomy::GetFragmentAngle() const
{
    const double tpa = Direction / 120 * GetTPA();
    return FlipFlag ? tpa + PostTpaInRange() : tpa - PostTpaInRange();
}

QPoint CAnnoTibialPlateauLevelingOsteotomy::PerpendicularPoint(QPoint a, QPoint b, double d) const
{
    // The sign of s tells which way the plateau slopes: positive when x and y grow together along
    // it, negative when one grows as the other shrinks, 0 when it is level, upright or not stored
    // yet. The product is formed in 64 bits because two differences above about 46340 would
    // overflow an int.
    const qint64 s
        = StoredCount() >= 2 ? qint64(Points[0].x() - Points[1].x()) * qint64(Points[0].y() - Points[1].y()) : 0;
    return pg::PerpendicularOffsetPoint(a, b, d, s);
}

// Moves the pointer along its own direction from the saw centre to the distance of a blade size.
// Without a pixel spacing there are no millimetres to snap, and without a centre no distance, so
// the pointer comes back unchanged.
QPoint CAnnoTibialPlateauLevelingOsteotomy::SnapToSawBladeSize(QPoint mouse) const
{
    // Before the saw click the centre is not stored yet, and the crossing stands in for it.
    // Afterwards the stored centre counts, which a drag of the saw may have taken away from the
    // crossing.
    std::optional<QPoint> centre;
    if (StoredCount() > 5)
        centre = Points[5];
    else
        centre = GetPlateauAxisIntersection();
    if (!HasPixelSpacing() || !centre)
        return mouse;
    // The pointer's distance in millimetres, snapped, then that many millimetres from the centre
    // in the pointer's direction, also measured in millimetres.
    const QPointF d(double(mouse.x() - centre->x()) * SpacingX, double(mouse.y() - centre->y()) * SpacingY);
    const double length = std::hypot(d.x(), d.y());
    const int size = pg::SnapSawSize(length);
    // A pointer exactly on the centre has no direction, and dividing by its length of 0 would give
    // no number, so the edge point is put to the right.
    const QPointF unit = length > 0 ? d / length : QPointF(1, 0);
    // A hair past the exact value: 18 mm at 0.2 mm per pixel is 90 pixels, not the 89.99999 a
    // single-precision spacing gives.
    const auto at = [](double v) { return v + (v >= 0 ? 1e-4 : -1e-4); };
    // Each axis goes back to pixels with its own spacing. For a size of 20, a direction of (0.6,
    // 0.8) and spacings of 0.1 and 0.2 mm, the edge lies 12 / 0.1 = 120 pixels across and 16 / 0.2
    // = 80 pixels down.
    return whole(QPointF(at(centre->x() + size * unit.x() / SpacingX), at(centre->y() + size * unit.y() / SpacingY)));
}

// Moves the saw as a unit: edge point, centre and saw label take the same whole-pixel shift, so
// the blade keeps its size and the label its place beside it. Does nothing before the centre is
// stored.
void CAnnoTibialPlateauLevelingOsteotomy::RecentreOnIntersection()
{
    if (StoredCount() < 6)
        return;
    const std::optional<QPoint> x = GetPlateauAxisIntersection();
    if (!x)
        return; // parallel lines: the saw stays where it is
    // The shift has to be taken before point 5 is overwritten below, or it would be 0 and the edge
    // and label would stay behind.
    const QPoint d = *x - Points[5];
    Points[4] += d;
    if (StoredCount() > 7)
        Points[7] += d;
    Points[5] = *x;
}

// The two points are the saw's edge and centre, so the text is the radius. A radius of 18 mm reads
// "18 mm", "1.8 cm" or "0.7 in". Without a spacing it is whole pixels, and an unknown unit gives
// an empty text.
QString CAnnoTibialPlateauLevelingOsteotomy::FormatSawSize(QPoint a, QPoint b)
{
    const double d = GetDistance(a.x(), a.y(), b.x(), b.y());
    if (!HasPixelSpacing())
        return QString::asprintf("%d pt", geo::truncToInt(d));
    switch (LengthUnit) {
    case 0:
        // Rounded: a radius of 17.96 mm between whole pixels is the 18 mm blade.
        return QString::asprintf("%d mm", int(std::lround(d)));
    case 1:
        return QString::asprintf("%.1f cm", d / 10.0);
    case 2:
        return QString::asprintf("%.1f in", d * 0.0393701);
    default:
        return QString();
    }
}

// The saw's bounding square in display pixels. Until the centre is stored it is built from the
// crossing and SnappedSawPoint, so the preview must set that point first. Empty when the lines
// have no crossing, which the callers test before using it.
platform::Rect CAnnoTibialPlateauLevelingOsteotomy::GetSawCircleRect(const platform::Rect &display,
                                                                     const platform::Rect &image) const
{
    QPoint c;
    QPointF e, fc;
    if (StoredCount() <= 5) {
        const std::optional<QPoint> x = GetPlateauAxisIntersection();
        if (!x)
            return {};
        c = Screen(*x, display, image);
        fc = QPointF(c);
        e = geo::ImageToScreenPointF(SnappedSawPoint.x(), SnappedSawPoint.y(), display, image);
    } else {
        c = Screen(Points[5], display, image);
        e = geo::ImageToScreenPointF(Points[4].x(), Points[4].y(), display, image);
        fc = geo::ImageToScreenPointF(Points[5].x(), Points[5].y(), display, image);
    }
    // The radius is measured between unrounded edge positions. Going through float absorbs the
    // noise of the double arithmetic: 89.9999999 becomes 90 before the fraction is cut, where a
    // direct cast would give 89.
    const int r = int(float(std::hypot(e.x() - fc.x(), e.y() - fc.y())));
    return platform::Rect(c.x() - r, c.y() - r, c.x() + r, c.y() + r);
}

// AddPoint uses this count as the index of the next free slot. That holds only while the slots
// fill from 0 upwards without a gap, which is also why RemoveLastPoint clears them from 2
// downwards.
int CAnnoTibialPlateauLevelingOsteotomy::PlacedCircleClicks() const
{
    int placed = 0;
    for (int i = 0; i < 3; ++i)
        placed += CirclePlaced(i) ? 1 : 0;
    return placed;
}

// The centre of the circle through three display points, as an image point. Empty when they lie on
// a line or the circle has no extent.
std::optional<QPoint> CAnnoTibialPlateauLevelingOsteotomy::CircleCentre(QPoint s0, QPoint s1, QPoint s2,
                                                                        const platform::Rect &display,
                                                                        const platform::Rect &image)
{
    platform::Rect box;
    if (!GetCircumcircleRect(s0.x(), s0.y(), s1.x(), s1.y(), s2.x(), s2.y(), &box) || box.isEmpty())
        return std::nullopt;
    return geo::ScreenToImagePoint(box.left + box.width() / 2, box.top + box.height() / 2, display, image);
}

// --- points ---

int CAnnoTibialPlateauLevelingOsteotomy::GetPointCount() const
{
    // With the circle shape, 3 stored points are reported as 6 and 4 as 7. After the saw click the
    // circle points are in Points themselves, 11 in all, and the stored number is returned as it
    // is.
    const int stored = StoredCount();
    // While placing, the circle clicks, kept apart until the last click, count too.
    if (CircleShape && State == StateCollecting && stored >= 3 && stored + 3 < 11)
        return stored + 3;
    return stored;
}

QPoint *CAnnoTibialPlateauLevelingOsteotomy::GetPoint(int i)
{
    // While the circle is being placed, indices 4 to 6 stand for its three clicks, and a click not
    // made yet gives null. Index 3, the axis end, is null too because it is computed from the
    // circle and not clicked. Callers must therefore expect null below GetPointCount.
    if (CircleShape && State == StateCollecting && CirclePlaced(0)) {
        if (i == 3)
            return nullptr;
        if (i >= 4 && i <= 6)
            return CirclePlaced(i - 4) ? &CircleImage[i - 4] : nullptr;
    }
    return CAnnoEx::GetPoint(i);
}

QPoint CAnnoTibialPlateauLevelingOsteotomy::RemoveLastPoint()
{
    if (Points.empty())
        return QPoint(-1, -1);
    for (int i = 2; i >= 0; --i) {
        if (CirclePlaced(i)) {
            const QPoint removed = CircleImage[i];
            CircleImage[i] = CircleScreen[i] = QPoint(-1, -1);
            return removed;
        }
    }
    return CAnnoEx::RemoveLastPoint();
}

// Only the ends of plateau and axis are tested. The saw and the labels may lie outside the
// rectangle. Fewer than two points count as not inside.
bool CAnnoTibialPlateauLevelingOsteotomy::AllPointsInRect(platform::Rect r) const
{
    if (Points.size() < 2)
        return false;
    r.normalize();
    for (size_t i = 0; i < Points.size() && i < 4; ++i)
        if (!r.contains(Points[i]))
            return false;
    return true;
}

// Turns clicks into stored points. Plateau and axis clicks are stored as they come, the circle
// shape's three clicks are held apart and yield one point, and the saw click adds the remaining
// points in one go.
bool CAnnoTibialPlateauLevelingOsteotomy::AddPoint(QPoint screen, const platform::Rect &display,
                                                   const platform::Rect &image)
{
    // After points 0 to 2 the circle shape needs three clicks for the axis end. They wait in
    // CircleScreen and CircleImage, because in Points they would take the indices 3 to 5 that
    // belong to the axis end and the saw.
    if (CircleShape && StoredCount() > 2 && PlacedCircleClicks() < 3) {
        const int k = PlacedCircleClicks();
        if (k == 2) {
            // The axis end is the circle's centre; three clicks on a line make none.
            const std::optional<QPoint> centre = CircleCentre(CircleScreen[0], CircleScreen[1], screen, display, image);
            if (!centre)
                return RefuseClick(ClickRefusal::MeasuresNothing);
            Points.push_back(*centre);
        }
        CircleScreen[k] = screen;
        CircleImage[k] = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
        return true;
    }
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // With four points stored, this is the saw click. MousePoint and the anchor are set first
    // because the preview reads the pointer from them, the one in image and the other in display
    // coordinates.
    if (StoredCount() == 4) {
        // The saw point and the TPA label come from what the preview draws for this very click,
        // painted or not.
        MousePoint = p;
        SetAnchorPoint(screen.x(), screen.y());
        // The unseen preview runs as if placing were under way and State is put back afterwards,
        // so the caller finds its own state again. The run leaves SnappedSawPoint and TpaLabelBox,
        // both used below.
        const int state = State;
        State = StateCollecting;
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPreview(g, display, image); });
        State = state;
        Points.push_back(SnappedSawPoint);
    } else {
        Points.push_back(p);
    }
    // The order of these additions fixes the meaning of the indices for the rest of the class: 5
    // the saw centre, 6 the TPA label, 7 the saw label, then 8 to 10 the circle clicks. One click
    // thus takes the count from 5 to 8, or to 11 with the circle shape.
    if (StoredCount() == 5) {
        const std::optional<QPoint> x = GetPlateauAxisIntersection();
        // Without a crossing the centre falls on the edge point only to keep the indices in place.
        // IsComplete then rejects the figure.
        Points.push_back(x ? *x : Points[4]);
        Points.push_back(generalanno::LabelPointOf(TpaLabelBox, display, image));
        // The saw label starts beside the middle of the radius, as far off as the plateau is long
        // in pixels, and is then pulled inside the label bounds.
        const QPoint middle((Points[4].x() + Points[5].x()) / 2, (Points[4].y() + Points[5].y()) / 2);
        QPoint label = PerpendicularPoint(middle, Points[4],
                                          GetPixelDistance(Points[0].x(), Points[0].y(), Points[1].x(), Points[1].y()));
        KeepPointWithinRect(&label, generalanno::LabelBounds(*this, image));
        Points.push_back(label);
        if (CircleShape) {
            for (const QPoint &c : CircleImage)
                Points.push_back(c);
        }
    }
    return true;
}

bool CAnnoTibialPlateauLevelingOsteotomy::IsComplete() const
{
    const int n = StoredCount();
    if (n != GetRequiredPointCount() || n < 8)
        return false;
    // Plateau and axis must cross for the saw to have a centre.
    if (!GetPlateauAxisIntersection())
        return false;
    // Plateau, axis and saw radius each need a real length: an angle against a line of no length,
    // or a saw of no radius, means nothing. The test for 8 points above keeps index 5 valid.
    return IsBeyondStrayClick(&Points[0], &Points[1]) && IsBeyondStrayClick(&Points[2], &Points[3])
        && IsBeyondStrayClick(&Points[4], &Points[5]);
}

bool CAnnoTibialPlateauLevelingOsteotomy::ResetTrackPoint()
{
    if (SelectedPoint != 4)
        LastTrackPoint = QPoint(0, 0);
    return true;
}

bool CAnnoTibialPlateauLevelingOsteotomy::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    // Sweep sign and flag change as a pair. If only Direction were negated, a TPA of 25 and a post
    // TPA of 5 would turn the fragment by -25 - 5 = -30 instead of -20.
    if (!vertical) {
        Direction = -Direction;
        FlipFlag = FlipFlag ? 0 : 1;
    }
    return true;
}

// A quarter turn does not mirror anything, and the sweep starts at the saw point, which turns
// along with the rest, so Direction and FlipFlag stay as they are.
bool CAnnoTibialPlateauLevelingOsteotomy::RotatePoints(bool direction, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
    return true;
}

// --- the mouse ---

int CAnnoTibialPlateauLevelingOsteotomy::HitTest(QPoint screen, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    // The saw's edge point (4, held by its own handle below), the two labels (6, 7) and, with
    // the circle shape, the axis end (3) have no handle; while the proximal part is turned,
    // only the saw centre's (5), which holds the saw group.
    const auto hasHandle
        = [this](int i) { return i != 4 && i != 6 && i != 7 && !(i == 3 && CircleShape) && (!Rotating || i == 5); };
    const int n = GetRequiredPointCount();
    const int decided = HitFigureStart(screen, display, image, n, n, hasHandle);
    if (decided >= 0 && decided != StateHandle)
        return decided; // still being placed, or no view
    // Cleared on every test that gets this far, so a rotation drag lasts only if this press hits
    // the rotation handle again.
    DragMode = 0;
    const auto result = [this](int target, int state) {
        SelectedPoint = target;
        State = state;
        return state;
    };
    // The saw centre is never dragged alone. Its handle becomes the saw group, which also moves
    // the edge point and the saw label and so keeps the blade size.
    if (decided == StateHandle)
        return SelectedPoint == 5 ? result(kSawGroup, StateWhole) : decided;
    // From here on the order decides. Labels and handles can lie on the saw disc, and the disc on
    // the circle and the lines, so the smaller targets are tested first; tested earlier, the disc
    // would swallow them.
    if (TpaLabelBox.contains(screen))
        return result(kTpaLabel, StateWhole);
    if (SawShown && SawLabelBox.contains(screen))
        return result(kSawLabel, StateWhole);
    // Both handle boxes come from the last drawing and keep their old values when the saw is
    // hidden or its size locked, since DrawSawHandles then does not reach them. The two flags must
    // therefore be tested before the boxes.
    if (SawShown && !SawSizeLocked) {
        if (!Rotating && !SawHandleBox.isEmpty() && PtInEllipse(SawHandleBox, screen.x(), screen.y()))
            return result(4, StateHandle);
        if (!RotationHandleBox.isEmpty() && PtInEllipse(RotationHandleBox, screen.x(), screen.y())) {
            DragMode = kDragRotationHandle;
            State = StateHandle;
            return State;
        }
    }
    if (SawShown) {
        const platform::Rect saw = GetSawCircleRect(display, image);
        if (!saw.isEmpty() && PtInEllipse(saw, screen.x(), screen.y()))
            return result(kSawGroup, StateWhole);
    }
    // While the fragment is turned, the plateau, the axis and the guide circle are not drawn in
    // place, so they cannot be grabbed either.
    if (Rotating)
        return result(0, StateIdle);
    if (CircleShape && n >= 11) {
        const QPoint s8 = Screen(Points[8], display, image), s9 = Screen(Points[9], display, image),
                     s10 = Screen(Points[10], display, image);
        if (PtInCircleThrough3Points(s8.x(), s8.y(), s9.x(), s9.y(), s10.x(), s10.y(), screen.x(), screen.y()))
            return result(kGuideCircle, StateWhole);
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // A hit on the plateau or the axis away from its ends takes hold of the whole figure, not of
    // that one line.
    for (const auto &[a, b] : {std::pair {0, 1}, std::pair {2, 3}}) {
        const QPoint sa = Screen(Points[size_t(a)], display, image), sb = Screen(Points[size_t(b)], display, image);
        if (PointToSegmentDistance(screen.x(), screen.y(), sa.x(), sa.y(), sb.x(), sb.y(), false) <= tolerance)
            return result(kWhole, StateWhole);
    }
    return result(0, StateIdle);
}

// Applies one step of a point or handle drag, then redraws. While points are still being collected
// it changes none of them and only records the pointer, from which the preview is drawn.
bool CAnnoTibialPlateauLevelingOsteotomy::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    const QPoint mouse = geo::ScreenToImagePoint(x, y, display, image);
    if (State != StateCollecting) {
        const int s = SelectedPoint;
        const int n = StoredCount();
        // The rotation handle's hit leaves the selected index as it was: its drag must not
        // depend on what the pointer passed over before.
        const bool turning = DragMode == kDragRotationHandle && Rotating;
        if (!turning && (s < 0 || s > n))
            return true;
        if (turning) {
            const QPoint centre = Screen(Points[5], display, image);
            // The inverse of the handle angle in DrawSawHandles. Unflipped, the handle stands at r
            // + 45 + TPA - post. With r = 0, TPA = 25 and post = 5 that is 65, and 0 - 65 + 45 +
            // 25 gives 5 back. Flipped, it stands at r - 45 - TPA + post, here -65 or 295; 295 +
            // 45 + 25 = 365, which the short turn brings to 5. A change to either formula needs
            // the same change in the other.
            const double a = GetLineAngle(centre.x(), centre.y(), x, y);
            const double r = SawPointAngle;
            // Both directions run 0 ... 360: taken the short way round, a small turn across
            // the seam reads a small post-TPA, not one near 360 or a jump to 0.
            PostTpa = pg::ShortTurn(FlipFlag ? (a - r) + 45 + GetTPA() : (r - a) + 45 + GetTPA());
        } else if (s == 4 && Rotating) {
            // Each move steps the angle by one degree, down the image for more and up for less,
            // however far the pointer went. MousePoint still holds the previous position here,
            // because it is updated only after these branches.
            if (mouse.y() > MousePoint.y())
                PostTpa += 1.0;
            else if (mouse.y() < MousePoint.y())
                PostTpa -= 1.0;
            if (PostTpa < -360 || PostTpa > 360)
                PostTpa = 0;
        } else if (s == 4 && n > 7) {
            // The centre stays and the edge snaps to a blade size around it. The saw label takes
            // the edge's shift, so it keeps its place relative to the edge.
            const QPoint old = Points[4];
            Points[4] = SnapToSawBladeSize(mouse);
            Points[7] += Points[4] - old;
        } else if (s >= 8 && s <= 10 && n > 10) {
            // Moving one of the circle's points changes the circle, and the axis end is its
            // centre, so point 3 has to be computed again from all three.
            Points[size_t(s)] = mouse;
            const auto centre = [&] {
                platform::Rect box;
                if (!GetCircumcircleRect(Points[8].x(), Points[8].y(), Points[9].x(), Points[9].y(), Points[10].x(),
                                         Points[10].y(), &box)
                    || box.isEmpty())
                    return std::optional<QPoint>();
                return std::optional<QPoint>(QPoint(box.left + box.width() / 2, box.top + box.height() / 2));
            }();
            if (centre)
                Points[3] = *centre; // three points on a line leave the axis end where it was
        } else if (s < n) {
            Points[size_t(s)] = mouse;
        }
        // Moving an end of the plateau or the axis moves their crossing, and a locked saw has to
        // follow. Resizing and turning leave the lines alone and need no recentring.
        if (s != 4 && LockedToCenter && !(DragMode == kDragRotationHandle && Rotating))
            RecentreOnIntersection();
    }
    MousePoint = mouse;
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// Moves whole parts of the figure, chosen by SelectedPoint, by the distance from the last call. A
// figure still being created moves as a whole whatever was selected.
bool CAnnoTibialPlateauLevelingOsteotomy::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                           const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = kWhole;
    // The difference is added to the stored points unscaled, so x and y count as image coordinates
    // here. DrawTrackingPoint, by contrast, converts its x and y from the display.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const int n = StoredCount();
    const auto move = [&](std::initializer_list<int> indices) {
        for (const int i : indices)
            if (i < n)
                Points[size_t(i)] += d;
    };
    switch (SelectedPoint) {
    case kWhole:
        for (QPoint &p : Points)
            p += d;
        if (LockedToCenter)
            RecentreOnIntersection();
        break;
    case kSawGroup:
        move({4, 5, 7});
        // Dragging the saw by hand releases the lock. Otherwise the next drag of a line end would
        // pull it back to the crossing.
        LockedToCenter = 0;
        break;
    case kTpaLabel:
        move({6});
        break;
    case kSawLabel:
        move({7});
        break;
    case kGuideCircle:
        // The three circle points move together and the axis end is set to the new centre, so the
        // axis turns about its other end, point 2, which stays.
        move({8, 9, 10});
        if (n > 10) {
            platform::Rect box;
            if (GetCircumcircleRect(Points[8].x(), Points[8].y(), Points[9].x(), Points[9].y(), Points[10].x(),
                                    Points[10].y(), &box)
                && !box.isEmpty())
                Points[3] = QPoint(box.left + box.width() / 2, box.top + box.height() / 2);
        }
        break;
    default:
        break;
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// --- drawing ---

int CAnnoTibialPlateauLevelingOsteotomy::FillAlpha() const
{
    // Turns a transparency in percent into an alpha value: 100 gives 0, fully clear, and 50 gives
    // 127.
    return geo::truncToInt((100 - FillTransparency) * 2.55);
}

bool CAnnoTibialPlateauLevelingOsteotomy::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    if (Rotating)
        return true;
    const int n = StoredCount();
    for (int i = 0; i < n; ++i) {
        // Points 4 to 7 get no anchor here: the saw edge has its own handle and the labels are
        // grabbed by their boxes. With the circle shape the axis end is computed, so the three
        // circle points show anchors in its place.
        const bool shown = i <= 2 || (i == 3 && !CircleShape) || (i >= 8 && i <= 10 && CircleShape);
        if (!shown)
            continue;
        const QPoint s = Screen(Points[size_t(i)], display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    // Circle clicks not yet in Points are kept in display coordinates as well and are drawn from
    // those without conversion.
    if (State == StateCollecting)
        for (int i = 0; i < 3; ++i)
            if (CirclePlaced(i))
                DrawAnchor(graphics, CircleScreen[i].x(), CircleScreen[i].y());
    return true;
}

void CAnnoTibialPlateauLevelingOsteotomy::DrawGuideCircle(platform::Graphics &graphics, const QRectF &box)
{
    QColor fill = platform::colorFromRef(AxisColor);
    fill.setAlpha(FillAlpha());
    ApplyFadeAlpha(fill);
    graphics.fillEllipse(platform::Brush::solid(fill), box);
    graphics.drawEllipse(platform::Pen::of(FadedColor(AxisColor), float(Thickness)), box);
    FillDotF(graphics, float(box.center().x()), float(box.center().y()), AxisColor, float(Thickness - 1 + 5));
}

// The far end of the line from which the TPA is drawn, in display coordinates. The line starts at
// the crossing and stands perpendicular to the axis.
QPoint CAnnoTibialPlateauLevelingOsteotomy::ReferencePoint(const platform::Rect &display, const platform::Rect &image,
                                                           QPoint intersection) const
{
    const double l01 = std::hypot(double(Points[0].x() - Points[1].x()), double(Points[0].y() - Points[1].y()));
    const QPoint x = Screen(intersection, display, image), s2 = Screen(Points[2], display, image);
    // The axis direction is taken from the crossing to point 2. If both fall on the same pixel
    // there is no direction, and point 3 is used instead, with the full plateau length rather than
    // half of it.
    if (screenLength(x, s2) != 0)
        return Screen(PerpendicularPoint(intersection, Points[2], l01 / 2), display, image);
    return Screen(PerpendicularPoint(intersection, Points[3], l01), display, image);
}

QPoint CAnnoTibialPlateauLevelingOsteotomy::DrawTpaArc(platform::Graphics &graphics, const platform::Rect &display,
                                                       const platform::Rect &image, QPoint x, bool line)
{
    const std::optional<QPoint> intersection = GetPlateauAxisIntersection();
    const QPoint s0 = Screen(Points[0], display, image), s1 = Screen(Points[1], display, image);
    // The crossing is used without a test, so this method may be called only when
    // GetPlateauAxisIntersection has a value. Both callers check that first.
    const QPoint q = ReferencePoint(display, image, *intersection);
    if (line && screenLength(s0, s1) / 2 != 0)
        DrawLineARGBInt(graphics, x.x(), x.y(), q.x(), q.y(), LineColor, float(Thickness), 2);
    // The arc goes to the plateau end within 90 degrees of the reference line. If the crossing
    // lies between the ends and s1 stands at 155 degrees, s0 stands at 25 and the arc is drawn to
    // s0.
    const double theta = pg::AngleBetweenSegments(QPointF(x), QPointF(q), QPointF(x), QPointF(s1)) * 180 / kPi;
    const QPoint ray = theta < 90 ? s1 : s0;
    return DrawAngleArc(graphics, x.x(), x.y(), q.x(), q.y(), ray.x(), ray.y(), 0, 0);
}

// Draws the figure as far as it is placed, with the next part following the pointer. It also
// leaves SnappedSawPoint and TpaLabelBox behind, and AddPoint stores points 4 and 6 from them, so
// a change to the layout here also changes what is stored.
void CAnnoTibialPlateauLevelingOsteotomy::DrawPreview(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image)
{
    const int n = StoredCount();
    if (n == 0)
        return;
    const QPoint s0 = Screen(Points[0], display, image);
    const QPoint pointer = AnchorPoint;
    if (n == 1)
        DrawLineARGBInt(graphics, s0.x(), s0.y(), pointer.x(), pointer.y(), PlateauColor, float(Thickness), 0);
    else {
        const QPoint s1 = Screen(Points[1], display, image);
        DrawLineARGBInt(graphics, s0.x(), s0.y(), s1.x(), s1.y(), PlateauColor, float(Thickness), 0);
    }
    // From the second circle click on, the pointer plays the third point until that is placed.
    // While it rests on the second click, two of the three points coincide and give no circle, so
    // only the anchors are drawn.
    if (CircleShape && CirclePlaced(1)) {
        const QPoint c2 = CirclePlaced(2) ? CircleScreen[2] : pointer;
        if (!IsPointMoved(&CircleScreen[1], &c2)) {
            DrawNumberedAnchors(graphics, display, image);
            return;
        }
        platform::Rect box;
        if (GetCircumcircleRect(CircleScreen[0].x(), CircleScreen[0].y(), CircleScreen[1].x(), CircleScreen[1].y(),
                                c2.x(), c2.y(), &box)
            && !box.isEmpty()) {
            DrawGuideCircle(graphics, QRectF(box.toQRect()));
            const QPoint s2 = Screen(Points[2], display, image);
            DrawLineARGBInt(graphics, s2.x(), s2.y(), box.left + box.width() / 2, box.top + box.height() / 2, AxisColor,
                            float(Thickness), 0);
        }
    } else if (!CircleShape && n == 3) {
        const QPoint s2 = Screen(Points[2], display, image);
        DrawLineARGBInt(graphics, s2.x(), s2.y(), pointer.x(), pointer.y(), AxisColor, float(Thickness), 0);
    }
    const std::optional<QPoint> intersection = GetPlateauAxisIntersection();
    if (n > 3 && intersection) {
        // With the circle shape the axis was already drawn above, from point 2 to the circle's
        // centre.
        if (!CircleShape) {
            const QPoint s2 = Screen(Points[2], display, image), s3 = Screen(Points[3], display, image);
            DrawLineARGBInt(graphics, s2.x(), s2.y(), s3.x(), s3.y(), AxisColor, float(Thickness), 0);
        }
        // Has to come before GetSawCircleRect and DrawSawBlade: with no saw point stored yet, both
        // read the edge from SnappedSawPoint.
        SnappedSawPoint = SnapToSawBladeSize(MousePoint);
        const platform::Rect saw = GetSawCircleRect(display, image);
        DrawSawBlade(graphics, display, image, saw);
        const QPoint ss = Screen(SnappedSawPoint, display, image);
        const QPoint x = Screen(*intersection, display, image);
        const QString size = FormatSawSize(SnappedSawPoint, *intersection);
        DrawLineARGBInt(graphics, x.x(), x.y(), ss.x(), ss.y(), LineColor, float(Thickness) / 2, 2);
        const double l01 = std::hypot(double(Points[0].x() - Points[1].x()), double(Points[0].y() - Points[1].y()));
        const QPoint m = GetMidPoint(ss, x);
        QPoint label = PerpendicularPoint(m, ss, l01);
        // The size label may lie up to a third of the saw's size outside its box, so 30 pixels on
        // each side for a saw 90 wide. The display limit is applied last and therefore wins where
        // the two conflict.
        platform::Rect around = saw;
        around.left -= saw.width() / 3;
        around.right += saw.width() / 3;
        around.top -= saw.height() / 3;
        around.bottom += saw.height() / 3;
        KeepPointWithinRect(&label, around);
        KeepPointWithinRect(&label, display);
        DrawLabelBox(graphics, m.x(), m.y(), label.x(), label.y(), size);

        const QPoint anchor = DrawTpaArc(graphics, display, image, x, true);
        // The TPA label goes halfway between the end of the perpendicular and one plateau end,
        // that is, into the opening of the angle. The sign of the plateau's slope picks that end,
        // the same value PerpendicularPoint uses for its side.
        const QPoint qImage = PerpendicularPoint(*intersection, Points[2], l01);
        const qint64 s = qint64(Points[0].x() - Points[1].x()) * qint64(Points[0].y() - Points[1].y());
        const QPoint e = s > 0 ? Points[0] : Points[1];
        QPoint tpaLabel((qImage.x() + e.x()) / 2, (qImage.y() + e.y()) / 2);
        KeepPointWithinRect(&tpaLabel, generalanno::LabelBounds(*this, image));
        const QPoint at = Screen(tpaLabel, display, image);
        TpaLabelBox = DrawLabelBox(graphics, anchor.x(), anchor.y(), at.x(), at.y(), angleText(GetTPA()));
    }
    DrawNumberedAnchors(graphics, display, image);
}

void CAnnoTibialPlateauLevelingOsteotomy::DrawSawBlade(platform::Graphics &graphics, const platform::Rect &display,
                                                       const platform::Rect &image, const platform::Rect &saw)
{
    if (!SawShown || saw.isEmpty())
        return;
    const QRectF rf(saw.toQRect());
    const QPointF c = rf.center();
    // Point 4 exists only after the saw click. Until then the snapped pointer takes its place.
    const QPoint sImage = StoredCount() > 4 ? Points[4] : SnappedSawPoint;
    const QPointF s = QPointF(Screen(sImage, display, image));
    // Both arcs start at the saw point, given as its clockwise angle from the right-hand end of
    // the horizontal radius.
    const double alpha = pg::ClockwiseAngle(c, QPointF(rf.right(), c.y()), s);
    // The rest of the circle, swept the other way from the same start: -240 for a Direction of
    // 120, and 240 for -120. The two arcs therefore meet and close the circle.
    const double complement = Direction < 0 ? 360 + Direction : Direction - 360;
    // No fill and no second arc while turning: the blade is drawn after the turned fragment and
    // the fill would tint it.
    if (!Rotating) {
        QColor fill = platform::colorFromRef(SecondColor);
        fill.setAlpha(FillAlpha());
        ApplyFadeAlpha(fill);
        graphics.fillEllipse(platform::Brush::solid(fill), rf);
    }
    QColor yellow(255, 255, 0), cyan(0, 255, 255);
    ApplyFadeAlpha(yellow);
    ApplyFadeAlpha(cyan);
    graphics.drawArc(platform::Pen::of(yellow, float(Thickness), platform::DashStyle::Dash), rf, alpha, Direction);
    if (!Rotating)
        graphics.drawArc(platform::Pen::of(cyan, float(Thickness) / 2, platform::DashStyle::Dash), rf, alpha,
                         complement);
    DrawHandleInRect(graphics, rf, SecondColor);
    DrawSawHandles(graphics, c, s);
}

void CAnnoTibialPlateauLevelingOsteotomy::DrawSawHandles(platform::Graphics &graphics, QPointF centre, QPointF sawPoint)
{
    if (SawSizeLocked)
        return;
    // The handle is at least 12 pixels wide, so it can still be grabbed when the anchors are set
    // small.
    const float hs = std::max(GetAnchorSize(), 12.0f);
    const QRectF box(sawPoint.x() - hs / 2, sawPoint.y() - hs / 2, hs, hs);
    QColor brush = IsDraggingRotationHandle() ? platform::colorFromRef(AnchorColor) : kGreenYellow;
    ApplyFadeAlpha(brush);
    if (!Rotating)
        graphics.fillEllipse(platform::Brush::solid(brush), box);
    // Set even while turning, when the handle itself is not painted, because its width gives the
    // gap between the rotation handle and the arrows below.
    SawHandleBox = platform::Rect::fromQRect(box.toRect());
    if (!Rotating) {
        // Emptied so that HitTest cannot find a rotation handle left from an earlier turn.
        RotationHandleBox = platform::Rect();
        return;
    }
    // Half the handle's width in pixels is used as a number of degrees: a 12 pixel handle leaves 6
    // degrees on either side before an arrow starts.
    const double delta = SawHandleBox.width() / 2.0;
    const double phi = GetFragmentAngle();
    // The handle starts 45 degrees from the saw point, inside the 120 degree sector, and moves
    // with the fragment. DrawTrackingPoint solves this same formula for the post TPA.
    const double beta = FlipFlag ? SawPointAngle - 45 + phi : geo::NormalizeAngle(SawPointAngle + 45 + phi);
    const auto arrowPen = [&](int mode) {
        QColor color = DragMode == mode ? platform::colorFromRef(AnchorColor) : kGreenYellow;
        ApplyFadeAlpha(color);
        platform::Pen pen = platform::Pen::of(color, 2.0f * float(Thickness));
        pen.endArrow = platform::ArrowCap {2.0f, 2.0f, true};
        return pen;
    };
    const auto start = [&](double a) { return FlipFlag ? a : geo::NormalizeAngle(a); };
    // InflatedSaw and SawPointAngle are set by DrawFinished just before the blade is drawn, so the
    // turning handles are right only when drawn through it. Modes 21 and 22 tell the two arrows
    // apart for highlighting.
    graphics.drawArc(arrowPen(21), InflatedSaw, start(beta + delta), 10);
    graphics.drawArc(arrowPen(22), InflatedSaw, start(beta - delta), -10);
    // The 15 pixels match the margin of InflatedSaw, which puts the handle on the same circle as
    // the two arrows.
    const double d = std::hypot(sawPoint.x() - centre.x(), sawPoint.y() - centre.y()) + 15;
    const QPoint h(geo::truncToInt(centre.x() + d * std::cos(beta * 3.141592 / 180) + 0.5),
                   geo::truncToInt(centre.y() + d * std::sin(beta * 3.141592 / 180) + 0.5));
    RotationHandleBox = platform::Rect(h.x() - 5, h.y() - 5, h.x() + 5, h.y() + 5);
    graphics.fillEllipse(platform::Brush::solid(brush), RotationHandleBox.toQRect());
}

// Copies what has been drawn so far under the saw's box. It must run before the blade and its
// handles are drawn, or they would be in the picture and turn with it.
void CAnnoTibialPlateauLevelingOsteotomy::CaptureFragmentBitmap(platform::Graphics &graphics,
                                                                const platform::Rect &display, const platform::Rect &saw)
{
    if (saw.isEmpty()) {
        Fragment.clear();
        return;
    }
    // The whole box as far as it is shown: the turned copy is clipped to its sector, so what
    // lies outside the saw never shows.
    Fragment.take(graphics, saw.toQRect(), display.toQRect());
    CaptureRect = saw;
}

void CAnnoTibialPlateauLevelingOsteotomy::DrawRotatedFragment(platform::Graphics &graphics,
                                                              const platform::Rect &display,
                                                              const platform::Rect &image, const platform::Rect &saw)
{
    if (Fragment.isNull() || StoredCount() < 5)
        return;
    const QRectF rf(saw.toQRect());
    const QPointF c = rf.center();
    const QPointF s = QPointF(Screen(Points[4], display, image));
    const double alpha = pg::ClockwiseAngle(c, QPointF(rf.right(), c.y()), s);
    // The clip sector is 30 degrees wider than the cut on the side of the saw point and ends where
    // the cut ends. For a Direction of 120 it runs from alpha - 30 over 150 degrees to alpha +
    // 120. Flipped, it runs from alpha + 30 over -150 to alpha - 120.
    const double w = FlipFlag ? 30 : -30;
    platform::Path cut(platform::FillMode::Winding);
    cut.addPie(rf, alpha, Direction);
    // Darkens the place the fragment came from. It has to come before the turned copy, which
    // overlaps it and would otherwise be darkened too.
    graphics.fillPath(platform::Brush::solid(QColor(0, 0, 0, 180)), cut);
    platform::Path outline(platform::FillMode::Winding);
    outline.addPie(rf, alpha + w, Direction - w);
    graphics.save();
    graphics.rotateAt(GetFragmentAngle(), c);
    graphics.setClip(outline, platform::ClipMode::Intersect); // turns with the picture
    graphics.drawImage(Fragment.image(), Fragment.placedIn(rf), QRectF(Fragment.image().rect()));
    graphics.restore();
}

// Draws a complete figure, and needs points 0 to 7 stored, since they are read without a test. It
// also refreshes the label boxes and the saw angle that the next hit test and drag depend on.
void CAnnoTibialPlateauLevelingOsteotomy::DrawFinished(platform::Graphics &graphics, const platform::Rect &display,
                                                       const platform::Rect &image)
{
    const auto s = [&](int i) { return Screen(Points[size_t(i)], display, image); };
    if (CircleShape && !Rotating && StoredCount() > 10) {
        platform::Rect box;
        const QPoint s8 = s(8), s9 = s(9), s10 = s(10);
        if (GetCircumcircleRect(s8.x(), s8.y(), s9.x(), s9.y(), s10.x(), s10.y(), &box) && !box.isEmpty())
            DrawGuideCircle(graphics, QRectF(box.toQRect()));
    }
    const platform::Rect saw = GetSawCircleRect(display, image);
    InflatedSaw = QRectF(saw.toQRect()).adjusted(-15, -15, 15, 15);
    const QPoint sawCentre = saw.center(), s4 = s(4);
    SawPointAngle = GetLineAngle(sawCentre.x(), sawCentre.y(), s4.x(), s4.y());
    // The picture is taken anew at every draw, so it follows the current zoom and image. Taking it
    // here, before any line, keeps the plan's own strokes out of it.
    if (SawShown && Rotating) {
        CaptureFragmentBitmap(graphics, display, saw);
        DrawRotatedFragment(graphics, display, image, saw);
    }
    const QPoint s0 = s(0), s1 = s(1);
    if (!Rotating) {
        DrawLineARGBInt(graphics, s0.x(), s0.y(), s1.x(), s1.y(), PlateauColor, float(Thickness), 0);
        const QPoint s2 = s(2), s3 = s(3);
        DrawLineARGBInt(graphics, s2.x(), s2.y(), s3.x(), s3.y(), AxisColor, float(Thickness), 0);
    }
    DrawSawBlade(graphics, display, image, saw);
    const std::optional<QPoint> intersection = GetPlateauAxisIntersection();
    QPoint anchor(0, 0);
    if (intersection) {
        const QPoint x = Screen(*intersection, display, image);
        // While turning, the plateau is drawn dashed in its new position, turned by the fragment's
        // angle about the crossing, in place of the arc.
        if (Rotating) {
            if (screenLength(s0, s1) / 2 != 0) {
                graphics.save();
                graphics.rotateAt(GetFragmentAngle(), QPointF(x));
                DrawLineARGBInt(graphics, s0.x(), s0.y(), s1.x(), s1.y(), 0x00FFFF, float(Thickness) / 2, 2);
                graphics.restore();
            }
        } else {
            anchor = DrawTpaArc(graphics, display, image, x, true);
        }
    }
    const QString text = Rotating ? TranslateAnnoText(QStringLiteral("Pre TPA")) + QStringLiteral(": ")
            + angleText(GetTPA()) + QStringLiteral("\r\n") + TranslateAnnoText(QStringLiteral("Post TPA"))
            + QStringLiteral(": ") + angleText(PostTpaInRange())
                                  : angleText(GetTPA());
    const QPoint s6 = s(6);
    TpaLabelBox = DrawLabelBox(graphics, anchor.x(), anchor.y(), s6.x(), s6.y(), text);
    if (SawShown) {
        const QString size = FormatSawSize(Points[4], Points[5]);
        const QPoint s5 = s(5), s7 = s(7);
        DrawLineARGBInt(graphics, s5.x(), s5.y(), s4.x(), s4.y(), LineColor, float(Thickness) / 2, 2);
        const QPoint m = GetMidPoint(s4, s5);
        SawLabelBox = DrawLabelBox(graphics, m.x(), m.y(), s7.x(), s7.y(), size);
    } else {
        // A hidden saw has no label, and an empty box keeps HitTest from finding the old one.
        SawLabelBox = platform::Rect();
    }
}

bool CAnnoTibialPlateauLevelingOsteotomy::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = StoredCount();
        if (State == StateCollecting)
            DrawPreview(graphics, display, image);
        else if (n == GetRequiredPointCount() && n >= 8)
            DrawFinished(graphics, display, image);
        // The point being dragged gets its anchor on top. The saw edge and the rotation handle are
        // left out, since DrawSawHandles paints those itself.
        if (State == StateHandle && SelectedPoint != 4 && DragMode != kDragRotationHandle && DragMode != 21
            && DragMode != 22 && SelectedPoint >= 0 && SelectedPoint < n) {
            const QPoint p = Screen(Points[size_t(SelectedPoint)], display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}

// --- record ---

QString CAnnoTibialPlateauLevelingOsteotomy::FormatExtra() const
{
    // The order is the record format. FromString reads the fields in just this sequence, so a
    // field added or moved here has to be changed there too.
    return annorecord::field(LockedToCenter) + annorecord::field(SawSizeLocked) + annorecord::field(SawShown)
        + annorecord::field(Rotating) + annorecord::field(PostTpa) + annorecord::field(Direction)
        + annorecord::field(FlipFlag) + annorecord::field(CircleShape) + annorecord::colorField(PlateauColor)
        + annorecord::colorField(AxisColor);
}

bool CAnnoTibialPlateauLevelingOsteotomy::FromString(const QString &record)
{
    // Everything is read into locals and the members are set only after the points have been read,
    // so a record that fails halfway leaves the figure as it was.
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int locked = 1, sizeLocked = 0, shown = 1, rotating = 0, flip = 1, circle = 0;
    double post = 0, direction = -120;
    platform::ColorRef plateau = 0, axis = 0;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&locked) || !reader.readInt(&sizeLocked)
        || !reader.readInt(&shown) || !reader.readInt(&rotating) || !reader.readDouble(&post)
        || !reader.readDouble(&direction) || !reader.readInt(&flip))
        return false;
    if (head.mode >= 1) {
        if (!reader.readInt(&circle) || !reader.readColor(&plateau) || !reader.readColor(&axis))
            return false;
    } else {
        // Records of mode 0 have neither circle flag nor own colours: both lines take the record's
        // line colour, and the axis end counts as clicked.
        plateau = axis = head.lineColor;
        circle = 0;
    }
    // Mode 0 records hold their points as they are: nothing is appended to them.
    if (!annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    LockedToCenter = locked;
    SawSizeLocked = sizeLocked;
    SawShown = shown;
    Rotating = rotating;
    PostTpa = post;
    Direction = direction;
    FlipFlag = flip;
    CircleShape = circle;
    PlateauColor = plateau;
    AxisColor = axis;
    // Clicks waiting from an unfinished placing belong to the old figure. Left in place, they
    // would still be counted, drawn and removed as part of the new one.
    for (int i = 0; i < 3; ++i)
        CircleImage[i] = CircleScreen[i] = QPoint(-1, -1);
    Fragment.clear();
    return true;
}

void CAnnoTibialPlateauLevelingOsteotomy::CopyFrom(const CAnnoTibialPlateauLevelingOsteotomy &other)
{
    CAnno::CopyFrom(other);
    // The captured picture is not copied: a clone that is turning takes its own at its first draw.
    SawSizeLocked = other.SawSizeLocked;
    SawShown = other.SawShown;
    Rotating = other.Rotating;
    PostTpa = other.PostTpa;
    Direction = other.Direction;
    CircleShape = other.CircleShape;
    PlateauColor = other.PlateauColor;
    AxisColor = other.AxisColor;
    // A clone of a mirrored or unlocked plan stays so: it cuts the way its original does.
    LockedToCenter = other.LockedToCenter;
    FlipFlag = other.FlipFlag;
}

bool CAnnoTibialPlateauLevelingOsteotomy::AppendPaintKey(QByteArray &key) const
{
    // The record's extra fields are among the members below.
    AppendDrawingPaintKey(key);
    AppendRecordFieldsPaintKey(key);
    // Holds what the drawing depends on beyond the common fields, including the pointer and the
    // pending circle clicks that shape the preview. SawPointAngle and InflatedSaw are left out
    // because DrawFinished computes them from the points at each draw.
    annokey::appendAll(key, MousePoint, SnappedSawPoint, LockedToCenter, SawSizeLocked, SawShown, Rotating, PostTpa, Direction,
                       DragMode, FlipFlag, CircleShape, PlateauColor, AxisColor, CircleScreen, CircleImage, FillTransparency);
    return true;
}
