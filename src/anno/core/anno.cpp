// Self
#include "anno/core/anno.h"

// std
#include <algorithm>
#include <utility>
#include <atomic>
#include <cmath>
#include <limits>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_graphic_utils.h"
#include "anno/core/anno_view_data.h"
#include "platform/ole_date.h"
#include "view/cell/anno_property_data.h"

namespace {

// Holds the state and default behaviour shared by annotations placed on an image: style, points,
// selection, orientation, and the tests that tell a figure from a stray click. A paint enters
// through Draw, which runs PaintView and lets CommitLayout move the layout into the record only
// when an edit has made it due. Points stay in image coordinates and are mapped to the screen for
// handles and click tests. Flips and turns change the points and the two orientation states
// together. CopyFrom carries the shared state to a clone, and RecordToWrite picks the saved text.
std::atomic<int> g_nextId {1};

// A name does not lead back to one id: 4 and 400 share "Cobb Angle".
struct TypeName {
    int type;
    const char *name;
};

// Types without a name (254, 354, 406-408 and the calibrations) are left out.
constexpr TypeName kTypeNames[] = {
    {0, "Rectangle"},
    {1, "Ellipse"},
    {2, "Distance"},
    {3, "Angle"},
    {4, "Cobb Angle"},
    {5, "Text"},
    {6, "Arrow"},
    {7, "Mark"},
    {8, "Free Line"},
    {9, "Curve Line"},
    {10, "Circle"},
    {11, "Extended Distance"},
    {100, "Rectangle Shutter"},
    {101, "Ellipse Shutter"},
    {102, "Polygon Shutter"},
    {103, "Free Draw Shutter"},
    {200, "Tibial Plateau Leveling Osteotomy"},
    {201, "Tibial Tuberosity Advancement"},
    {210, "Norberg Angle"},
    {211, "Percent Coverage"},
    {212, "Vertebral Heart Score"},
    {213, "Clock Face"},
    {214, "Distraction Index"},
    {250, "Line Fragment"},
    {251, "Ellipse Fragment"},
    {252, "Polygon Fragment"},
    {253, "Free Draw Fragment"},
    {300, "Point"},
    {301, "Center Point"},
    {350, "Line"},
    {351, "Horizontal Line"},
    {352, "Vertical Line"},
    {353, "Extended Line"},
    {355, "Grid Line"},
    {356, "ROI Grid Line"},
    {400, "Cobb Angle"},
    {401, "Horizontal Orthogonal Angle"},
    {402, "Vertical Orthogonal Angle"},
    {403, "Cross Angle"},
    {404, "Axis Angle"},
    {405, "Middle Angle"},
    {409, "Cross Angle with Unlimited"},
    {500, "Vertical Discrepancy"},
    {501, "Horizontal Level"},
    {502, "Vertical Level"},
    {503, "3 Points Ratio"},
    {504, "4 Points Ratio"},
    {505, "CT Ratio"},
    {550, "Circumscale"},
    {551, "Cephalometer"},
    {552, "Relatoscope"},
    {553, "Vertex Square"},
    {600, "Georges Line"},
    {601, "Vertebral Line"},
    {602, "Cervical Curve"},
    {603, "Spine Label"},
    {604, "Sagittal Spine Alignment Analysis"},
    {605, "Pelvic Parameters"},
    {606, "Spondylolisthesis"},
    {607, "Spine Analysis"},
    {608, "Lumbar Curve"},
    {609, "George's Line with Label"},
    {700, "Acetabular Angle"},
    {701, "Pelvis Analysis"},
    {702, "Center Edge Angle"},
    {703, "Leg Length Discrepancy"},
    {705, "Femoral Symmetry"},
    {706, "Head Shaft Angle"},
    {707, "Iliac Angle"},
    {708, "Tangential Angle"},
    {800, "Podiatry Analysis"},
    {801, "Hallux Valgus Angle"},
    {802, "Hallux Valgus Interphalangeus Angle"},
    {803, "Inter Metatarsal Angle"},
    {804, "Distal Metatarsal Articular Angle"},
    {805, "Proximal Metatarsal Articular Angle"},
    {806, "Tibial Sesamoid Position"},
    {901, "High Tibial Osteotomy"},
    {902, "Metaphyseal-Diaphyseal Angle"},
    {950, "Limb Deformity Analysis"},
};

// New values of a state field, indexed by the old one; the second table of each pair is for
// the flag set. Flip and turn act on the two fields together.
constexpr int kFlipStateOnFlip[2][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}};
// Each row undoes itself, as a repeated flip must: in the first, 4 goes to 6 and 6 back to 4; in
// the second, 4 goes to 5 and 5 back to 4.
constexpr int kRotateStateOnFlip[2][8] = {{1, 0, 3, 2, 6, 7, 4, 5}, {2, 3, 0, 1, 5, 4, 7, 6}};
// The rows are inverses. With the flag set the states run 0, 2, 1, 3 and back to 0; without it
// they run the other way, so a turn and its counter-turn cancel, as do four equal turns.
constexpr int kFlipStateOnTurn[2][4] = {{3, 2, 0, 1}, {2, 3, 1, 0}};
// Two separate rings of four: with the flag set, 0, 4, 3, 7 and 1, 5, 2, 6, each returning to its
// start. The first row walks both rings backwards.
constexpr int kRotateStateOnTurn[2][8] = {{7, 6, 5, 4, 0, 1, 2, 3}, {4, 5, 6, 7, 3, 2, 1, 0}};

} // namespace

// fetch_add returns the value before the increment, so the first annotation gets id 1, and two
// constructions cannot receive the same number from one counter value.
CAnno::CAnno(int type)
    : Type(type)
    , CreationTime(platform::currentOleDate())
    , m_id(g_nextId.fetch_add(1))
{ }

CAnno::~CAnno() = default;

// Overwrites the style fields only; points, spacing and creator stay, and no layout is marked due.
// The factor of ten belongs here alone: a record size of 6 becomes 60, while SetFont already takes
// tenths.
void CAnno::ApplyProperty(const _ANNO_PROPERTY_DATA_ &p)
{
    AnchorSize = p.AnchorSize;
    AnchorColor = p.AnchorColor;
    AnchorTransparency = p.AnchorTransparency;
    AnchorShape = p.AnchorShape;
    FontName = p.FontName;
    FontSize = p.FontSize * 10; // the record holds points
    FontColor = p.FontColor;
    Thickness = p.Thickness;
    LineColor = p.LineColor;
    ExtraColor = p.ExtraColor;
    DashStyle = p.DashStyle;
    OrientationAngle = p.Orientation;
    ShutterTransparency = p.Transparency;
    LengthUnit = p.LengthUnit;
}

bool CAnno::Draw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    const bool drawn = PaintView(graphics, display, image);
    // A failed paint leaves a due layout due, so the next paint that succeeds still takes it.
    if (!drawn)
        return false;
    // Has to be set before CommitLayout, which skips TakeLayout for a figure that has not been
    // laid out.
    LaidOut = true;
    if (LayoutDue)
        CommitLayout();
    return true;
}

void CAnno::CommitLayout()
{
    // Before the first successful paint the layout members hold nothing from a view, so there is
    // nothing to take. The due mark is cleared either way.
    if (LaidOut)
        TakeLayout();
    LayoutDue = false;
}

bool CAnno::SetFont(const QString &name, int size, platform::ColorRef color)
{
    // The labels of this view follow the new size at the next paint; the record keeps the label
    // places it was read or last edited with.
    FontName = name;
    FontSize = size;
    FontColor = color;
    return true;
}

bool CAnno::SetLine(platform::ColorRef color, int thickness)
{
    LineColor = color;
    Thickness = thickness;
    return true;
}

// The values are stored as given. A 0 on either axis makes HasPixelSpacing false, and IsCalibrated
// asks for more than 1e-6 on both.
bool CAnno::SetPixelSpacing(float x, float y)
{
    // A calibration changes what the labels read, not where the record holds them.
    SpacingX = x;
    SpacingY = y;
    return true;
}

bool CAnno::SetScale(float scale)
{
    Scale = scale;
    return true;
}

bool CAnno::SetCreator(const QString &creator)
{
    Creator = creator;
    return true;
}

bool CAnno::StampCreationTime()
{
    CreationTime = platform::currentOleDate();
    return true;
}

QString CAnno::GetTypeName(int type) const
{
    for (const TypeName &entry : kTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

void CAnno::CopyPoints(const std::vector<QPoint> &points)
{
    // A copy of our own points must survive the clearing.
    std::vector<QPoint> copy = points;
    Points = std::move(copy);
}

QPoint CAnno::RemoveLastPoint()
{
    if (Points.empty())
        return QPoint(-1, -1);
    // Taken as a copy, because the reference from back() ends with pop_back.
    const QPoint last = Points.back();
    Points.pop_back();
    return last;
}

int CAnno::GetPointCountExcludingIndexList() const
{
    const int count = GetPointCount();
    // An entry is a zero-based index, so v + 1 <= count means that the point exists. With 5 points
    // and the list {3, 4, 9}, two entries count and the result is 3. An index listed twice is
    // subtracted twice.
    const int listed
        = int(std::count_if(IndexList.begin(), IndexList.end(), [count](int v) { return v + 1 <= count; }));
    return count - listed;
}

QPoint *CAnno::GetPoint(int i)
{
    // The stored points bound it, whatever GetPointCount counts besides them.
    return i >= 0 && i < int(Points.size()) ? &Points[size_t(i)] : nullptr;
}

const QPoint *CAnno::GetPoint(int i) const
{
    return i >= 0 && i < int(Points.size()) ? &Points[size_t(i)] : nullptr;
}

QPoint CAnno::PointAt(int i) const
{
    return i >= 0 && i < int(Points.size()) ? Points[size_t(i)] : QPoint();
}

CAnno::PointCountRange CAnno::RecordPointCounts() const
{
    // A class that requires 0 points still needs one in its record, so an empty point list is
    // refused. The step is left at its default of 1.
    return {std::max(GetRequiredPointCount(), 1), UnboundedPointCount};
}

// Reports the first failure found, in the order count, coordinates, pen, font. It has to run after
// the record is read, since the required count may depend on what was read.
QString CAnno::CheckRecord() const
{
    const PointCountRange range = RecordPointCounts();
    const int count = int(Points.size());
    // With least 4 and step 3, the counts 4, 7 and 10 pass, while 8 leaves a remainder of 1 and is
    // refused. Testing step > 1 first also keeps a step of 0 out of the division.
    if (count < range.least || count > range.most || (range.step > 1 && (count - range.least) % range.step != 0)) {
        if (range.least == range.most)
            return QStringLiteral("%1 points where the type needs %2").arg(count).arg(range.least);
        return QStringLiteral("%1 points where the type needs %2 to %3 in steps of %4")
            .arg(count)
            .arg(range.least)
            .arg(range.most)
            .arg(range.step);
    }
    if (std::any_of(Points.begin(), Points.end(),
                    [](const QPoint &p) { return !IsSaneCoordinate(p.x()) || !IsSaneCoordinate(p.y()); }))
        return QStringLiteral("a point beyond %1 image pixels").arg(MaxCoordinate);
    if (Thickness < 0 || Thickness > MaxThickness)
        return QStringLiteral("a line thickness of %1").arg(Thickness);
    if (FontSize < 0 || FontSize > MaxFontSize)
        return QStringLiteral("a font size of %1 tenths of a point").arg(FontSize);
    return QString();
}

bool CAnno::SetSelected(bool selected)
{
    Selected = selected;
    return true;
}

bool CAnno::AllPointsInRect(platform::Rect r) const
{
    if (Points.size() < 2)
        return false;
    // A rectangle with swapped edges would contain nothing. r is passed by value, so the caller's
    // rectangle keeps its order.
    r.normalize();
    return std::all_of(Points.begin(), Points.end(), [&r](const QPoint &p) { return r.contains(p); });
}

void CAnno::DrawAnchor(platform::Graphics &graphics, int x, int y) const
{
    // The size grows with the pen: 24 + 1 - 1 = 24 by default. A handle at (100, 50) then fills
    // the box from (88, 38), 24 wide and high. A shape other than 0 or 1 draws nothing.
    const float s = GetAnchorSize();
    const QRectF box(float(x) - s / 2, float(y) - s / 2, s, s);
    const int alpha = Faded ? FadeAlpha : CAnnoGraphicUtils::AlphaOfTransparencyF(AnchorTransparency);
    QColor color = platform::colorFromRef(AnchorColor);
    color.setAlpha(alpha);
    if (AnchorShape == 0)
        graphics.fillRectangle(platform::Brush::solid(color), box);
    else if (AnchorShape == 1)
        graphics.fillEllipse(platform::Brush::solid(color), box);
}

void CAnno::DrawAnchorOnDC(platform::Graphics &graphics, int x, int y) const
{
    graphics.save();
    graphics.setSmoothingMode(SmoothingMode);
    DrawAnchor(graphics, x, y);
    graphics.restore();
}

bool CAnno::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!annogeometry::IsValidRect(display) || !annogeometry::IsValidRect(image))
        return false;
    for (const QPoint &p : Points) {
        const QPoint s = annogeometry::ImageToScreenPoint(p.x(), p.y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnno::DrawAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) const
{
    graphics.save();
    graphics.setSmoothingMode(SmoothingMode);
    // The answer is kept until after restore(), so the saved graphics state is put back when
    // drawing fails too.
    const bool drawn = DrawAnchors(graphics, display, image);
    graphics.restore();
    return drawn;
}

// Both halves are needed: the points move to their mirrored places, and the state fields record
// that the figure has been flipped. width and height must be those of the image the points now lie
// in.
bool CAnno::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = annogeometry::FlipPoint(p, vertical, width, height);
    UpdateFlipState(vertical);
    return true;
}

void CAnno::UpdateFlipState(bool vertical)
{
    // A state outside the table is left as it is, since using it as an index would read past the
    // row. The other state is still updated.
    if (FlipState >= 0 && FlipState < 4)
        FlipState = kFlipStateOnFlip[vertical ? 1 : 0][FlipState];
    if (RotateState >= 0 && RotateState < 8)
        RotateState = kRotateStateOnFlip[vertical ? 1 : 0][RotateState];
}

bool CAnno::RotatePoints(bool direction, int width, int height)
{
    UpdateRotateState(direction);
    // The sign has to agree with the table row that UpdateRotateState picks for the same
    // direction; otherwise points and states would describe different turns.
    const double angle = direction ? -90.0 : 90.0;
    for (QPoint &p : Points)
        p = annogeometry::RotatePointInImage(p, angle, width, height);
    return true;
}

void CAnno::UpdateRotateState(bool direction)
{
    if (FlipState >= 0 && FlipState < 4)
        FlipState = kFlipStateOnTurn[direction ? 1 : 0][FlipState];
    if (RotateState >= 0 && RotateState < 8)
        RotateState = kRotateStateOnTurn[direction ? 1 : 0][RotateState];
}

// Compares points only, not type or style, and pairs them by index, so the same figure placed in
// another order is not equal. A difference of 2 passes and 3 fails; two annotations without points
// are equal.
bool CAnno::IsEqual(const CAnno &other) const
{
    if (Points.size() != other.Points.size())
        return false;
    for (size_t i = 0; i < Points.size(); ++i) {
        if (std::abs(Points[i].x() - other.Points[i].x()) > 2 || std::abs(Points[i].y() - other.Points[i].y()) > 2)
            return false;
    }
    return true;
}

void CAnno::MovePoint(int i, QPoint d)
{
    if (QPoint *p = GetPoint(i))
        *p += d;
}

void CAnno::MovePoints(std::initializer_list<int> indices, QPoint d)
{
    // An index listed twice is moved twice.
    for (const int i : indices)
        MovePoint(i, d);
}

int CAnno::OffsetPoints(int d)
{
    for (QPoint &p : Points)
        p += QPoint(d, -d);
    return GetPointCount();
}

void CAnno::MoveByDelta(QPoint point)
{
    // The caller has to advance LastTrackPoint after the move. With it at (10, 10), a call with
    // (15, 12) moves by (5, 2), and a second call with the same point would move by (5, 2) again.
    const QPoint delta = point - LastTrackPoint;
    for (QPoint &p : Points)
        p += delta;
}

// The base ignores the view and the percentage, leaves its points alone and still answers true.
bool CAnno::FitToRect(const platform::Rect &, const platform::Rect &, float)
{
    return true;
}

// The base takes the click whatever the points before it; a class whose construction can fail
// returns through RefuseClick instead.
bool CAnno::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    Points.push_back(annogeometry::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    return true;
}

bool CAnno::AddImagePoint(int x, int y)
{
    Points.emplace_back(x, y);
    return true;
}

bool CAnno::ResetTrackPoint()
{
    LastTrackPoint = QPoint(0, 0);
    return true;
}

void CAnno::SetCreatingFlag(bool creating)
{
    Creating = creating;
    // Only the start of creation resets the tracking. Clearing the flag leaves State as it stands,
    // so ending the creation does not by itself make the annotation idle.
    if (creating) {
        State = StateWhole;
        LastTrackPoint = QPoint(0, 0);
    }
}

void CAnno::SetAnchorPoint(int x, int y)
{
    // The integer and the floating anchor are set together so that readers of either see the same
    // place.
    AnchorPoint = QPoint(x, y);
    AnchorPointF = QPointF(float(x), float(y));
}

bool CAnno::IsOutsideSelectedHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image) const
{
    const QPoint *selected = GetPoint(SelectedPoint);
    if (!selected)
        return false;
    const QPoint p = annogeometry::ImageToScreenPoint(selected->x(), selected->y(), display, image);
    // The half size is cut to whole pixels: sizes 24 and 25 both give 12. A handle at (100, 100)
    // then covers 88 up to, but not including, 112.
    const int h = int(GetAnchorSize() / 2);
    platform::Rect square(p.x() - h, p.y() - h, p.x() + h, p.y() + h);
    square.normalize();
    return !square.contains(screen);
}

int CAnno::PointToSegmentDistance(int px, int py, int ax, int ay, int bx, int by, bool skipBoxTest) const
{
    // float holds whole numbers exactly up to 16,777,216, far above MaxCoordinate, so coordinates
    // within that bound are converted without rounding.
    return PointToSegmentDistanceF(px, py, QPointF(float(ax), float(ay)), QPointF(float(bx), float(by)), skipBoxTest);
}

int CAnno::PointToSegmentDistanceF(int px, int py, QPointF a, QPointF b, bool skipBoxTest) const
{
    return annogeometry::PointToSegmentDistanceF(px, py, a, b, skipBoxTest, GetAnchorSize());
}

int CAnno::DistanceToCircle(int px, int py, int cx, int cy, int qx, int qy) const
{
    return DistanceToCircleF(px, py, QPointF(float(cx), float(cy)), QPointF(float(qx), float(qy)));
}

int CAnno::DistanceToCircleF(int px, int py, QPointF c, QPointF q) const
{
    return annogeometry::DistanceToCircleF(px, py, c, q);
}

bool CAnno::IsBeyondTolerance(const QPoint *a, const QPoint *b) const
{
    if (!a || !b)
        return false;
    // Measured in whatever units the points have, with no mapping to the screen and no regard to
    // StrayClickGuardsLifted. A difference equal to Tolerance is not beyond it.
    return std::abs(a->x() - b->x()) > Tolerance || std::abs(a->y() - b->y()) > Tolerance;
}

QPointF CAnno::StrayClickSpan(QPointF a, QPointF b) const
{
    // This branch serves the second question of IsRefusedForSize: infinity passes a guard of any
    // length, and zero keeps coinciding points failing.
    if (StrayClickGuardsLifted) {
        // Drawn larger or zoomed in, a part of some length passes its guard; one of no length
        // never does.
        if (a == b)
            return QPointF(0, 0);
        return QPointF(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    }
    // The same image distance can pass or fail by zoom: 20 image pixels shown at a quarter are 5
    // on the display, within the default 6, while 4 shown at double size are 8 and pass.
    if (ViewData && annogeometry::AreValidRects(ViewData->DisplayRect, ViewData->ImageRect)) {
        a = annogeometry::MapImageToScreenF(a, ViewData->DisplayRect, ViewData->ImageRect);
        b = annogeometry::MapImageToScreenF(b, ViewData->DisplayRect, ViewData->ImageRect);
    }
    return QPointF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

bool CAnno::IsBeyondStrayClick(const QPoint *a, const QPoint *b) const
{
    if (!a || !b)
        return false;
    const QPointF span = StrayClickSpan(QPointF(*a), QPointF(*b));
    // One axis is enough: with Tolerance 6 a span of (0, 7) passes and (6, 6) does not.
    return span.x() > Tolerance || span.y() > Tolerance;
}

CAnno::ClickRefusal CAnno::PartRefusal(const QPoint &a, const QPoint &b) const
{
    if (IsBeyondStrayClick(&a, &b))
        return ClickRefusal::None;
    return a == b ? ClickRefusal::MeasuresNothing : ClickRefusal::TooSmall;
}

bool CAnno::IsRefusedForSize() const
{
    if (IsComplete())
        return false;
    // IsComplete is asked again with the size guards open; a yes now means that size alone stood
    // in the way. The flag must be cleared before returning, or later completeness tests would
    // accept stray clicks.
    StrayClickGuardsLifted = true;
    const bool complete = IsComplete();
    StrayClickGuardsLifted = false;
    return complete;
}

namespace {

// The least and greatest corners of the box about the points (at least one).
std::pair<QPoint, QPoint> cornersOf(const std::vector<QPoint> &points)
{
    // Each axis is taken by itself, so a corner need not be one of the points: (3, 9) and (7, 2)
    // give (3, 2) and (7, 9).
    QPoint low = points.front(), high = points.front();
    for (const QPoint &p : points) {
        low = QPoint(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPoint(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return {low, high};
}

} // namespace

bool CAnno::LiesWithinStrayClick() const
{
    if (Points.size() < 2)
        return false;
    // No two points lie further apart on an axis than these corners, so one span answers for every
    // pair. The mapping may reverse the order on y, which the absolute values in StrayClickSpan
    // absorb.
    const auto [low, high] = cornersOf(Points);
    const QPointF span = StrayClickSpan(QPointF(low), QPointF(high));
    return span.x() <= Tolerance && span.y() <= Tolerance;
}

bool CAnno::ScreenPointsWithinStrayClick(const std::vector<QPoint> &screen) const
{
    if (screen.size() < 2)
        return false;
    const auto [low, high] = cornersOf(screen);
    // These points are display pixels already, so they are compared directly; StrayClickSpan would
    // map them a second time.
    return WithinClickSpan(low, high, Tolerance);
}

QString CAnno::RecordToWrite() const
{
    QString record = ToString();
    // The text itself is compared, not a changed mark, so an edit that is undone exactly gives
    // back the record as read. A null RecordRead means that none was read.
    if (!RecordRead.isNull() && record == RecordReadWritten)
        return RecordRead;
    return record;
}

// Fields are listed by hand because copying is deleted: a new shared member reaches clones only
// when it is added here. ViewData is copied as a pointer, so both annotations refer to the same
// view record.
void CAnno::CopyFrom(const CAnno &other)
{
    // Copying onto itself would lose the points, since ClearPoints runs before they are read.
    if (&other == this)
        return;
    ClearPoints();
    ViewData = other.ViewData;
    ListIndex = other.ListIndex;
    Type = other.Type;
    FlipState = other.FlipState;
    RotateState = other.RotateState;
    Selected = other.Selected;
    CarriedFlag = other.CarriedFlag;
    AnchorSize = other.AnchorSize;
    AnchorColor = other.AnchorColor;
    AnchorTransparency = other.AnchorTransparency;
    AnchorShape = other.AnchorShape;
    Scale = other.Scale;
    FontName = other.FontName;
    FontSize = other.FontSize;
    FontColor = other.FontColor;
    Thickness = other.Thickness;
    DashStyle = other.DashStyle;
    LineColor = other.LineColor;
    ExtraColor = other.ExtraColor;
    SecondColor = other.SecondColor;
    CopyPoints(other.Points);
    RequiredPoints = other.RequiredPoints;
    SpacingX = other.SpacingX;
    SpacingY = other.SpacingY;
    Creator = other.Creator;
    CreationTime = other.CreationTime;
    RecordRead = other.RecordRead;
    RecordReadWritten = other.RecordReadWritten;
    OrientationAngle = other.OrientationAngle;
    ShutterTransparency = other.ShutterTransparency;
    LengthUnit = other.LengthUnit;
    // A copy of a figure whose edit no paint has laid out yet lays out on its own first paint;
    // it has laid nothing out itself.
    LayoutDue = other.LayoutDue;
    // With this false, CommitLayout on the copy takes nothing until the copy has been painted,
    // even where the source was laid out.
    LaidOut = false;
    Tolerance = other.Tolerance;
    Faded = other.Faded;
    IndexList = other.IndexList;
    IndexList2 = other.IndexList2;
}
