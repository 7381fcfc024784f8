// Self
#include "anno/limb/anno_acetabular_angle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_cursor_placer.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"
#include "anno/limb/limb_record.h"

namespace geo = annogeometry;

// The two label points, 3 and 5, are listed here and not in the Identity constructor, so a
// subclass that builds on that one has to fill IndexList itself; HasHandle depends on the list.
CAnnoAcetabularAngle::CAnnoAcetabularAngle()
    : CAnnoAcetabularAngle(Identity {AnnoAcetabularAngle, 6, 1})
{
    IndexList = {3, 5};
}

CAnnoAcetabularAngle::CAnnoAcetabularAngle(const Identity &identity)
    : CAnnoEx(identity.type)
{
    RequiredPoints = identity.required;
    Mode = identity.mode;
}

CAnnoAcetabularAngle::~CAnnoAcetabularAngle() = default;

// --- space ---

QPointF CAnnoAcetabularAngle::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    // The index is not checked: callers compare it with the point count first.
    const QPoint &p = Points[size_t(i)];
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

QPointF CAnnoAcetabularAngle::ImageToMeasure(QPointF image) const
{
    return geo::ToMeasureSpaceF(image, SpacingX, SpacingY);
}

// The conversion uses the rectangles stored by OnDraw and HitTest, not ones passed in, so one of
// these has to run before a value is measured.
QPointF CAnnoAcetabularAngle::ToMeasure(QPointF screen) const
{
    return ImageToMeasure(geo::MapScreenToImageF(screen, viewDisplay, viewImage));
}

// All three points are converted before the angle is taken. With unequal pixel spacings the value
// can therefore differ from the angle that the drawn lines make on screen.
double CAnnoAcetabularAngle::MeasureAngle(QPointF vertex, QPointF reference, QPointF arm) const
{
    return limbgeo::VertexAngle(ToMeasure(vertex), ToMeasure(reference), ToMeasure(arm));
}

// The centre is kept in the image frame like a clicked point, so a stored label goes with the
// image when the view is zoomed or moved.
QPoint CAnnoAcetabularAngle::LabelPointOf(const platform::Rect &label, const platform::Rect &display,
                                          const platform::Rect &image) const
{
    const QPoint c = label.center();
    return geo::ScreenToImagePoint(c.x(), c.y(), display, image);
}

QPointF CAnnoAcetabularAngle::LeftReference(QPointF s0, QPointF s1, int e) const
{
    return geo::GetPointAtDistanceF(s0, s1, e, false);
}

QPointF CAnnoAcetabularAngle::RightReference(QPointF s0, QPointF s1, int e) const
{
    return geo::GetPointAtDistanceAltF(s0, s1, e, false);
}

// --- placing ---

void CAnnoAcetabularAngle::PlaceCursorOpposite(int k, QPoint click, const platform::Rect &display,
                                               const platform::Rect &image)
{
    // Without a view record or a cursor placer the pointer stays where it is. Callers pass a k of
    // 2 or more, so the count test also covers P0 and P1, which the mirroring reads.
    if (!ViewData || !ViewData->CursorPlacer || GetPointCount() <= k)
        return;
    const auto x = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image).x(); };
    // This mirrors the x of Pk about the middle of the reference line: with P0 at 100, P1 at 300
    // and Pk at 340 the pointer goes to 60.
    ViewData->CursorPlacer->PlaceAt(QPoint(x(0) + x(1) - x(k), click.y()));
}

// The count is tested after the click is stored. The third click makes 3 points and its label
// point a fourth; the fourth click makes 5 and its label point a sixth, so four clicks fill the
// six places. The label rectangles come from the last preview, which must have been painted before
// the click arrives.
bool CAnnoAcetabularAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 3) {
        Points.push_back(LabelPointOf(firstLabelRect, display, image));
        PlaceCursorOpposite(2, screen, display, image);
    } else if (GetPointCount() == 5) {
        Points.push_back(LabelPointOf(secondLabelRect, display, image));
    }
    return true;
}

// With 4 or 6 points the last one is a label point that came with a click. Both go together, so
// one undo takes back one click: 6 points become 4, and 4 become 2.
QPoint CAnnoAcetabularAngle::RemoveLastPoint()
{
    if (GetPointCount() == 4 || GetPointCount() == 6)
        CAnno::RemoveLastPoint();
    return CAnno::RemoveLastPoint();
}

bool CAnnoAcetabularAngle::IsComplete() const
{
    // A reference line within the stray-click guard on both axes has no direction to measure from.
    return GetPointCount() == GetRequiredPointCount() && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

// --- drawing ---

int CAnnoAcetabularAngle::GetExtensionLength(const platform::Rect &display, const platform::Rect &)
{
    return geo::truncToInt(display.width() / 10.0);
}

// The lines drawn here are also added to drawnStrokes, so this has to run before an automatic
// label is placed in the same pass; otherwise the label could land on them.
void CAnnoAcetabularAngle::DrawExtendedLine(platform::Graphics &graphics, const platform::Rect &display,
                                            const platform::Rect &image, QPointF a, QPointF b)
{
    // Both steps truncate: a display 805 wide has an extension length of 80, and the dashed part
    // is 120 long.
    const int d = int(float(GetExtensionLength(display, image)) * 1.5f);
    const QPointF L = geo::GetPointAtDistanceF(a, b, d, false);
    const QPointF R = geo::GetPointAtDistanceAltF(a, b, d, false);
    // Each extension runs from its own end of the line.
    const bool aFirst = a.x() < b.x() || (a.x() == b.x() && a.y() <= b.y());
    // low and high have to pair up with the ends that L and R extend. Swapped, the dashed parts
    // would run back over the solid line.
    const QPointF low = aFirst ? a : b, high = aFirst ? b : a;
    // Two equal ends give no direction to extend, as when the pointer still rests on the first
    // point.
    if (a != b) {
        DrawLineARGB(graphics, L, low, LineColor, float(Thickness) / 2.0f, 1);
        DrawLineARGB(graphics, high, R, LineColor, float(Thickness) / 2.0f, 1);
        drawnStrokes.insert(drawnStrokes.end(), {{L, low}, {high, R}});
    }
    DrawStyledLineF(graphics, a, b, 0);
    drawnStrokes.emplace_back(a, b);
}

platform::Rect CAnnoAcetabularAngle::DrawLabelAt(platform::Graphics &graphics, QPointF anchor, QPointF labelPos,
                                                 const QString &text)
{
    if (text.isEmpty())
        return platform::Rect(geo::truncToInt(labelPos.x()), geo::truncToInt(labelPos.y()),
                              geo::truncToInt(labelPos.x()), geo::truncToInt(labelPos.y()));
    return DrawLabelBoxF(graphics, anchor, labelPos, text);
}

// The value is passed in apart from the points, so a caller can show a number other than the angle
// between the drawn rays. A stored label position is used as it is; an automatic one is only a
// starting spot for a search for free room.
platform::Rect CAnnoAcetabularAngle::DrawAngleWithValue(platform::Graphics &graphics, QPointF vertex,
                                                        QPointF reference, QPointF arm, QPointF labelPos, double value,
                                                        bool drawArm)
{
    if (drawArm)
        DrawStyledLineF(graphics, vertex, arm, 0);
    QPointF middle = DrawAngleArcF(graphics, vertex, reference, arm, 0, 0);
    // A result of (0, 0) is taken to mean that there is no arc middle, and the label's leader then
    // starts at the vertex.
    if (middle == QPointF(0, 0))
        middle = vertex;
    const QString text = limbgeo::AngleText(value);
    if (labelPos != QPointF(-1, -1)) {
        const platform::Rect drawn = DrawLabelBoxF(graphics, middle, labelPos, text);
        // Recording the box lets a label placed automatically later in this pass keep clear of it.
        placedLabels.push_back(QRectF(drawn.toQRect()));
        return drawn;
    }
    const QSizeF measured = MeasureTextF(graphics, text);
    double a = GetLineAngleF(vertex, arm);
    if (a == 0.0)
        a = 1.0;
    // The search starts two text widths from the arc's middle in the arm's direction, 80 pixels
    // for a text 40 wide.
    labelPos = GetPointOnCircleF(float(a), float(middle.x()), float(middle.y()), float(int(measured.width())) * 2.0f);
    // Moved off every placed point, the pointer, the arm, the reference line and the labels
    // already placed: a short arm put the label on its end.
    std::vector<QPointF> points = {AnchorPointF, vertex, arm};
    for (int i = 0; i < GetPointCount(); ++i)
        points.push_back(ScreenOf(i, viewDisplay, viewImage));
    // This is a copy: the arm and the reference ray added below count as obstacles for this label
    // without staying in drawnStrokes for the next one.
    std::vector<QLineF> lines = drawnStrokes;
    lines.insert(lines.end(), {{vertex, arm}, {vertex, reference}});
    if (GetPointCount() >= 2)
        lines.emplace_back(ScreenOf(0, viewDisplay, viewImage), ScreenOf(1, viewDisplay, viewImage));
    const QSizeF size = geo::LabelBoxSize(measured);
    const QRectF bounds = geo::LabelBounds(ViewData ? ViewData->ImageWidth : 0, ViewData ? ViewData->ImageHeight : 0,
                                           viewDisplay, viewImage, size);
    const geo::LabelScene scene {std::move(points), std::move(lines), placedLabels, bounds};
    // The preferred direction is worked out from the starting spot before the result replaces it
    // in labelPos.
    labelPos = geo::LabelPlaceAround(labelPos, size, scene, {.prefer = labelPos - middle, .spread = 90});
    return DrawLabelBoxF(graphics, middle, labelPos, text);
}

// The value is measured from the same three screen points that are drawn, so the number and the
// figure change together during a drag.
platform::Rect CAnnoAcetabularAngle::DrawAngleWithLabel(platform::Graphics &graphics, QPointF vertex,
                                                        QPointF reference, QPointF arm, QPointF labelPos)
{
    return DrawAngleWithValue(graphics, vertex, reference, arm, labelPos, MeasureAngle(vertex, reference, arm), true);
}

// The pointer stands in for the point still to be clicked: the line's second end at 1 point, the
// first arm at 2 and the second arm at 4. A count of 3 is not met between clicks, because AddPoint
// adds the label point at once. The rectangles stored here are what AddPoint turns into label
// points.
void CAnnoAcetabularAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const int n = GetPointCount();
    const int e = GetExtensionLength(display, image);
    const QPointF T = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawExtendedLine(graphics, display, image, s(0), T);
    if (n >= 2) {
        DrawExtendedLine(graphics, display, image, s(0), s(1));
        const QPointF R = RightReference(s(0), s(1), e);
        firstLabelRect = DrawAngleWithLabel(graphics, s(1), R, n == 2 ? T : s(2), QPointF(-1, -1));
    }
    if (n == 4)
        secondLabelRect = DrawAngleWithLabel(graphics, s(0), LeftReference(s(0), s(1), e), T, QPointF(-1, -1));
}

// The first angle has its vertex at P1 and its label at P3, the second its vertex at P0 and its
// label at P5. They take opposite continuations, so one flag settles both.
void CAnnoAcetabularAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    const int e = GetExtensionLength(display, image);
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawExtendedLine(graphics, display, image, s(0), s(1));
    const QPointF L = LeftReference(s(0), s(1), e), R = RightReference(s(0), s(1), e);
    // Which continuation is outward at each vertex, for an image flipped or turned since.
    bool firstTakesRight = true;
    // States 0 to 3 fix the side by themselves, while 4 to 7 compare the heights of the two
    // continuations. With L.y 300 and R.y 100, state 4 gives the first angle L and state 5 gives
    // it R.
    switch (RotateState) {
    case 0:
    case 2:
        firstTakesRight = true;
        break;
    case 1:
    case 3:
        firstTakesRight = false;
        break;
    case 4:
    case 6:
        firstTakesRight = !(L.y() > R.y());
        break;
    case 5:
    case 7:
        firstTakesRight = L.y() > R.y();
        break;
    default:
        return; // an unknown state: the reference line only
    }
    firstLabelRect = DrawAngleWithLabel(graphics, s(1), firstTakesRight ? R : L, s(2), s(3));
    secondLabelRect = DrawAngleWithLabel(graphics, s(0), firstTakesRight ? L : R, s(4), s(5));
}

bool CAnnoAcetabularAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // These are set before anything is drawn because ToMeasure and the label search read them in
    // place of the parameters.
    viewDisplay = display;
    viewImage = image;
    // Both lists describe a single pass. Left over from the last paint, they would push labels
    // away from lines and boxes that are no longer there.
    placedLabels.clear();
    drawnStrokes.clear();
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacingFigure(graphics, display, image);
            DrawNumberedAnchors(graphics, display, image);
        } else if (GetPointCount() == GetRequiredPointCount()) {
            DrawCompleteFigure(graphics, display, image);
        }
        // The handle being dragged is drawn last, over the figure.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPointF s = ScreenOf(SelectedPoint, display, image);
            DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
        }
        return true;
    });
}

// An unselected annotation has nothing to draw and reports success; unusable rectangles count as
// failure.
bool CAnnoAcetabularAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (!HasHandle(i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- editing ---

void CAnnoAcetabularAngle::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    // A label follows the handles of its own angle: P0 and P4 carry P5, P1 and P2 carry P3. The
    // shift has to be taken before the handle is overwritten; a handle going from (10,10) to
    // (14,7) moves its label by (4,-3).
    if (handle == 0 || handle == 4)
        MovePoint(5, p - *dragged);
    else if (handle == 1 || handle == 2)
        MovePoint(3, p - *dragged);
    *dragged = p;
}

// This serves both placing and editing. A selected handle is moved first, and the pointer is
// stored in either case, since the placing preview draws its open end there.
bool CAnnoAcetabularAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                             const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        DragHandle(SelectedPoint, geo::ScreenToImagePoint(x, y, display, image));
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// The codes are those HitPart returns. For -2, LastTrackPoint + d rebuilds the current pointer
// position, so LastTrackPoint must still hold the previous one.
void CAnnoAcetabularAngle::MovePart(int code, QPoint d)
{
    if (code == -2)
        MoveByDelta(LastTrackPoint + d);
    else if (code == -3)
        MovePoint(3, d);
    else if (code == -4)
        MovePoint(5, d);
}

bool CAnnoAcetabularAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                            const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    MovePart(SelectedPoint, P - LastTrackPoint);
    // This comes after MovePart, which still needs the old position.
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

// Labels are tested before lines, so a label lying over an arm can still be grabbed. The reference
// line and both arms move the whole figure. Points up to P4 are read without a check, which
// HitTest's count test makes possible.
int CAnnoAcetabularAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    if (firstLabelRect.contains(screen))
        return -3;
    if (secondLabelRect.contains(screen))
        return -4;
    if (near(s(0), s(1)) || near(s(0), s(4)) || near(s(1), s(2)))
        return -2;
    return 0;
}

int CAnnoAcetabularAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != GetRequiredPointCount()) {
        State = StateCollecting;
        return StateCollecting;
    }
    viewDisplay = display;
    viewImage = image;
    // Handles go before parts because they sit on the ends of the lines. Handle indexes start at 0
    // and part codes are negative, so one selection value can hold either.
    const int handle = HitHandleIndex(screen, display, image, GetPointCount(), [this](int i) { return HasHandle(i); });
    if (handle >= 0)
        return SetHitResult(handle, StateHandle);
    const int code = HitPart(screen, display, image);
    if (code != 0) {
        return SetHitResult(code, StateWhole);
    }
    State = StateIdle;
    return StateIdle;
}

// --- record ---

QString CAnnoAcetabularAngle::FormatExtra() const
{
    if (!HasOrientationFields())
        return QString();
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

QString CAnnoAcetabularAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoAcetabularAngle::FromString(const QString &record)
{
    const bool oriented = HasOrientationFields();
    limbrecord::Fields f;
    // The callback tells the reader how many extra fields to expect for the record's mode. The
    // fields are gathered in f and applied after a successful read, so a refused record changes
    // nothing here.
    if (!limbrecord::Read(record, [oriented](int mode) { return oriented && mode >= 1 ? 2 : 0; }, &f))
        return false;
    limbrecord::Apply(f, *this);
    // A record without the two extras leaves the present flip and rotate states as they are.
    if (f.extras.size() == 2) {
        // Kept as written: a state no table knows draws the reference line only, and the flip and
        // turn tables leave it alone.
        FlipState = f.extras[0];
        RotateState = f.extras[1];
    }
    return true;
}
