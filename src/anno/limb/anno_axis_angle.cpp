// Self
#include "anno/limb/anno_axis_angle.h"

// std
#include <algorithm>
// Local
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

namespace {

// The first two axes take points 0 to 7 and their label 8. A further axis adds four points and a
// label, which puts the next labels at 13, 18 and 23. Much of the code below has these positions
// written out as numbers, so a changed layout has to be carried through all of it.
constexpr int kLabelPoints[4] = {8, 13, 18, 23};
constexpr int kBaseRequired = 9;

} // namespace

// The axis count is stored as given. The drawing and hit code handles two to five axes, the range
// that FromString accepts.
CAnnoAxisAngle::CAnnoAxisAngle(int axisCount)
    : axisCount(axisCount)
{
    Type = AnnoAxisAngle;
    Mode = 0;
    RequiredPoints = kBaseRequired;
    IndexList = {8, 13, 18, 23};
}

CAnnoAxisAngle::~CAnnoAxisAngle() = default;

// Two axes need 9 points and another axis adds 5: three need 14, five need 24.
int CAnnoAxisAngle::GetRequiredPointCount() const
{
    return (axisCount - 2) * 5 + RequiredPoints;
}

bool CAnnoAxisAngle::IsComplete() const
{
    return GetPointCount() == GetRequiredPointCount();
}

// A k outside 0 ... 2 gives the fourth rectangle, so callers keep k within 0 ... 3.
platform::Rect &CAnnoAxisAngle::LabelRect(int k)
{
    switch (k) {
    case 0:
        return firstLabelRect;
    case 1:
        return secondLabelRect;
    case 2:
        return thirdLabelRect;
    default:
        return fourthLabelRect;
    }
}

// The cast only lets the shared lookup be used from a const method; the rectangle is copied out
// and nothing is written. An index out of range gives an empty rectangle.
platform::Rect CAnnoAxisAngle::GetAngleLabelRect(int k) const
{
    return k >= 0 && k < 4 ? const_cast<CAnnoAxisAngle *>(this)->LabelRect(k) : platform::Rect();
}

// The rectangles and the image size belong together: an axis is cut at the display's border for
// the screen and at the image's border for its image ends.
void CAnnoAxisAngle::UpdateViewGeometry(const platform::Rect &display, const platform::Rect &image, int imageWidth,
                                        int imageHeight)
{
    SetDisplayRect(display);
    SetImageRect(image);
    SetImageSize(imageWidth, imageHeight);
}

// Valid rectangles already held are kept, and those of the caller are taken only when there are
// none. Once set, a changed view has to arrive through UpdateViewGeometry, not through the paint
// parameters.
void CAnnoAxisAngle::AdoptViewGeometry(const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(displayRect, imageRect)) {
        displayRect = display;
        imageRect = image;
    }
}

// Besides the base fields the copy needs the axis count, which decides how many points are
// expected, the view geometry, from which the axis ends are computed, and the flag that changes
// the shown value.
void CAnnoAxisAngle::CopyFrom(const CAnnoAxisAngle &other)
{
    CAnno::CopyFrom(other);
    axisCount = other.axisCount;
    displayRect = other.displayRect;
    imageRect = other.imageRect;
    imageSize = other.imageSize;
    angleFromPerpendicular = other.angleFromPerpendicular;
}

// --- points ---

QPointF CAnnoAxisAngle::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    const QPoint &p = Points[size_t(i)];
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

QPointF CAnnoAxisAngle::ImageOf(int i) const
{
    return QPointF(Points[size_t(i)]);
}

QPointF CAnnoAxisAngle::ImageToMeasure(QPointF image) const
{
    return geo::ToMeasureSpaceF(image, SpacingX, SpacingY);
}

// The stored rectangles are used here, so they must be valid before an angle is measured.
QPointF CAnnoAxisAngle::ToMeasure(QPointF screen) const
{
    return ImageToMeasure(geo::MapScreenToImageF(screen, displayRect, imageRect));
}

double CAnnoAxisAngle::MeasureAxes(QPointF a0, QPointF a1, QPointF b0, QPointF b1) const
{
    return limbgeo::AngleTowards(ToMeasure(a0), ToMeasure(a1), ToMeasure(b0), ToMeasure(b1));
}

QPoint CAnnoAxisAngle::LabelPointOf(const platform::Rect &label, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    const QPoint c = label.center();
    return geo::ScreenToImagePoint(c.x(), c.y(), display, image);
}

// count is the number of points once the coming click is stored, which is also the index its label
// would take. With three axes, 14 points in all, the counts 8 and 13 bring a label; 18 does not,
// because it is past the end.
platform::Rect *CAnnoAxisAngle::LabelInsertedAt(int count)
{
    for (int k = 0; k < 4; ++k) {
        if (count == kLabelPoints[k] && count < GetRequiredPointCount())
            return &LabelRect(k);
    }
    return nullptr;
}

bool CAnnoAxisAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    // The lookup counts the coming click. With 7 points stored it finds 8, so the click becomes
    // point 7 and the label's centre point 8. That rectangle was stored by the last placing
    // preview, which therefore has to be painted before the click.
    if (platform::Rect *label = LabelInsertedAt(GetPointCount() + 1)) {
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
        Points.push_back(LabelPointOf(*label, display, image));
    } else {
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    }
    return true;
}

// When the last point is a label, the click that brought it goes as well: 9 points become 7 and 14
// become 12. The returned point is that of the last removal, not the label.
QPoint CAnnoAxisAngle::RemoveLastPoint()
{
    const int n = GetPointCount();
    for (int label : kLabelPoints) {
        if (n == label + 1) {
            CAnno::RemoveLastPoint();
            break;
        }
    }
    return CAnno::RemoveLastPoint();
}

// Label points are flipped with the clicked ones, so a label keeps its place beside its angle.
bool CAnnoAxisAngle::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    return true;
}

bool CAnnoAxisAngle::RotatePoints(bool direction, int width, int height)
{
    // A true direction turns the points by -90 degrees, a false one by 90, label points included.
    const double angle = direction ? -90.0 : 90.0;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}

// --- drawing ---

void CAnnoAxisAngle::DrawDotted(platform::Graphics &graphics, QPointF a, QPointF b)
{
    DrawLineARGB(graphics, a, b, LineColor, float(Thickness) / 2.0f, 2);
}

// An axis runs through the middles of two segments clicked across a bone: (0,0)-(10,0) gives the
// middle (5,0). The line through both middles is then extended each way and cut at a border, once
// on screen and once in the image. The input is in image coordinates.
void CAnnoAxisAngle::GetAxisEndPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF screenEnds[2],
                                      QPointF imageEnds[2]) const
{
    const QPointF m1 = geo::GetMidPointF(p0, p1), m2 = geo::GetMidPointF(p2, p3);
    const QPointF t1 = geo::MapImageToScreenF(m1, displayRect, imageRect);
    const QPointF t2 = geo::MapImageToScreenF(m2, displayRect, imageRect);
    if (m1 == m2) {
        // No direction: the axis shrinks to its middle rather than to a border chosen at random.
        screenEnds[0] = screenEnds[1] = t1;
        imageEnds[0] = imageEnds[1] = m1;
        return;
    }
    screenEnds[0] = geo::ClampPointOnLineXF(t2, t1, displayRect);
    screenEnds[1] = geo::ClampPointOnLineXF(t1, t2, displayRect);
    // The image ends depend on imageSize, which must have been set for them to mean anything.
    const platform::Rect whole(0, 0, imageSize.width(), imageSize.height());
    imageEnds[0] = geo::ClampPointOnLineXF(m2, m1, whole);
    imageEnds[1] = geo::ClampPointOnLineXF(m1, m2, whole);
}

// Of the two segments only the second is drawn here; callers draw the first one themselves. The
// screen points are taken back to the image because GetAxisEndPoints works from there. The
// returned ends serve as the next angle's lines.
_AXIS_LINE_ CAnnoAxisAngle::DrawAxis(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF s2, QPointF s3)
{
    DrawDotted(graphics, s2, s3);
    const auto image = [this](QPointF s) { return geo::MapScreenToImageF(s, displayRect, imageRect); };
    QPointF screenEnds[2], imageEnds[2];
    GetAxisEndPoints(image(s0), image(s1), image(s2), image(s3), screenEnds, imageEnds);
    // Equal ends mean that the two middles coincide and there is no line to draw.
    if (screenEnds[0] != screenEnds[1])
        DrawStyledLineF(graphics, screenEnds[0], screenEnds[1], 0);
    return {screenEnds[0], screenEnds[1], imageEnds[0], imageEnds[1]};
}

// The two axes are treated as endless lines and the angle is drawn where they cross, even if that
// is outside both. A label position of (-1, -1) asks for automatic placing. shown is only printed,
// so the caller has to match it to the lines.
platform::Rect CAnnoAxisAngle::DrawAngleFigure(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0,
                                               QPointF b1, QPointF arcA, QPointF arcB, QPointF labelPos, double shown,
                                               bool boundsFallback)
{
    const QPointF ends[4] = {a0, a1, b0, b1};
    const QPointF middle = geo::GetBoundsF(ends, 4).center();
    const bool automatic = labelPos == QPointF(-1, -1);
    const QString text = limbgeo::AngleText(shown);
    QPointF X;
    if (!limbgeo::LineCrossing(a0, a1, b0, b1, &X)) {
        // Parallel (or a line without length): no vertex to draw the angle at.
        if (automatic)
            labelPos = middle;
        // Without a direction there is no angle to show. The result is a rectangle of no size at
        // the label position, and nothing is drawn.
        if (a0 == a1 || b0 == b1)
            return platform::Rect(geo::truncToInt(labelPos.x()), geo::truncToInt(labelPos.y()),
                                  geo::truncToInt(labelPos.x()), geo::truncToInt(labelPos.y()));
        // The label is its own anchor here, since there is no arc for a leader to start from.
        return DrawLabelBoxF(graphics, labelPos, labelPos, text);
    }
    // The dotted parts link the axes to their crossing, which may lie well away from the drawn
    // lines.
    DrawDotted(graphics, a1, X);
    DrawDotted(graphics, b1, X);
    const QPointF P = DrawAngleArcF(graphics, X, arcA, arcB, 0, 0);
    if (automatic) {
        const int w = MeasureText(graphics, text).width();
        // The first try is two text widths beyond the arc's middle, seen from the crossing: 60
        // pixels for a text 30 wide.
        labelPos = GetPointOnCircleF(float(GetLineAngleF(X, P)), float(P.x()), float(P.y()), float(2 * w));
        // A crossing outside either axis may be far off the view, so the search starts from the
        // middle of the four ends instead.
        if (boundsFallback && !(IsPointOnSegmentF(X, a0, a1) && IsPointOnSegmentF(X, b0, b1)))
            labelPos = middle;
        // The crossing and the dotted parts are passed as obstacles too. boundsFallback also
        // decides whether the label is held inside the view.
        labelPos = PlaceAngleLabel(graphics, text, labelPos, P - X, {a0, a1, b0, b1, X},
                                   {{a0, a1}, {b0, b1}, {a1, X}, {b1, X}}, X, arcA, arcB, boundsFallback);
    }
    return DrawLabelBoxF(graphics, P, labelPos, text);
}

// The search works with the centre of the box, while the result is the point the text is drawn at.
// The offset between them is added before the search and taken off after it: with an offset of -3
// in y, a start at 100 is searched from 97, and a find at 97 is returned as 100.
QPointF CAnnoAxisAngle::PlaceAngleLabel(platform::Graphics &graphics, const QString &text, QPointF from, QPointF prefer,
                                        const std::vector<QPointF> &points, std::vector<QLineF> lines, QPointF X,
                                        QPointF arcA, QPointF arcB, bool inView)
{
    // The letters are drawn centred on the label point; the box is the label's about them.
    const QRectF letters = TextBoundsAt(graphics, QPointF(0, 0), text);
    const QSizeF size = geo::LabelBoxSize(letters.size());
    // The arc is turned into short straight pieces because the search takes lines as obstacles.
    const std::vector<QLineF> arc = labelroom::AngleArcChords(X, arcA, arcB);
    lines.insert(lines.end(), arc.begin(), arc.end());
    // And off every segment clicked across a bone, with its handles.
    std::vector<QPointF> handles = points;
    if (geo::AreValidRects(displayRect, imageRect)) {
        std::vector<QPointF> clicked;
        // Leaving out the label points keeps the clicked points in pairs. Points 0 to 7 stay where
        // they are and point 9 moves to place 8, so steps of two give 8-9 for the points 9 and 10.
        // With the labels left in, later pairs would join points of different segments.
        for (int i = 0; i < GetPointCount(); ++i)
            if (HasHandle(i))
                clicked.push_back(ScreenOf(i, displayRect, imageRect));
        // During placing a last point may have no partner yet; it adds no line but still counts as
        // a handle to avoid.
        for (size_t i = 0; i + 1 < clicked.size(); i += 2)
            lines.emplace_back(clicked[i], clicked[i + 1]);
        handles.insert(handles.end(), clicked.begin(), clicked.end());
    }
    // A label placed off the view could not be seen or dragged back: it stays inside, where it fits.
    QRectF bounds;
    if (inView && ViewData && geo::IsValidRect(ViewData->DisplayRect)) {
        const QRectF d = ViewData->DisplayRect.toQRect();
        // One pixel is kept free on each side, hence the 2. In a view too small for the box the
        // bounds stay empty.
        if (d.width() > size.width() + 2 && d.height() > size.height() + 2)
            bounds = d.adjusted(1, 1, -1, -1);
    }
    const QPointF centre = geo::LabelPlaceAround(from + letters.center(), size,
                                                 {.handles = handles, .strokes = lines, .within = bounds},
                                                 {.prefer = prefer, .spread = 90});
    return centre - letters.center();
}

// The value comes from the measuring space and the figure from the screen. The arc opens towards
// the second end of each axis, a1 and b1, so swapping an axis's ends would draw another angle at
// the crossing.
platform::Rect CAnnoAxisAngle::DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0,
                                              QPointF b1, QPointF labelPos)
{
    const double shown = limbgeo::ShownAngle(MeasureAxes(a0, a1, b0, b1), angleFromPerpendicular);
    return DrawAngleFigure(graphics, a0, a1, b0, b1, a1, b1, labelPos, shown, true);
}

// The first axis is only computed, because the placing preview has drawn it already, either by
// itself or as the second axis of the pair before. The last of the eight points may be the
// pointer.
platform::Rect CAnnoAxisAngle::DrawAxisPairAngle(platform::Graphics &graphics, const std::array<QPointF, 8> &s)
{
    const auto image = [this](QPointF p) { return geo::MapScreenToImageF(p, displayRect, imageRect); };
    QPointF first[2], firstImage[2];
    GetAxisEndPoints(image(s[0]), image(s[1]), image(s[2]), image(s[3]), first, firstImage);
    const _AXIS_LINE_ second = DrawAxis(graphics, s[4], s[5], s[6], s[7]);
    return DrawAngleLabel(graphics, first[0], first[1], second.screenStart, second.screenEnd, QPointF(-1, -1));
}

// first and second are the indexes where the two axes start, four points each. Neighbouring angles
// share an axis, so drawFirst is set for the first angle alone; set elsewhere, the shared axis
// would be drawn twice.
platform::Rect CAnnoAxisAngle::DrawAngleOf(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image, int first, int second, int label,
                                           bool drawFirst)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    QPointF a[2], aImage[2];
    if (drawFirst) {
        DrawDotted(graphics, s(first), s(first + 1));
        const _AXIS_LINE_ axis = DrawAxis(graphics, s(first), s(first + 1), s(first + 2), s(first + 3));
        a[0] = axis.screenStart;
        a[1] = axis.screenEnd;
    } else {
        GetAxisEndPoints(ImageOf(first), ImageOf(first + 1), ImageOf(first + 2), ImageOf(first + 3), a, aImage);
    }
    DrawDotted(graphics, s(second), s(second + 1));
    const _AXIS_LINE_ b = DrawAxis(graphics, s(second), s(second + 1), s(second + 2), s(second + 3));
    return DrawAngleLabel(graphics, a[0], a[1], b.screenStart, b.screenEnd, s(label));
}

void CAnnoAxisAngle::DrawFirstAngle(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image)
{
    firstLabelRect = DrawAngleOf(graphics, display, image, 0, 4, 8, true);
}

// The axis starting at point 4 is shared with the first angle, which has drawn it. The third and
// fourth angles lean in the same way on the axes from 9 and 14.
void CAnnoAxisAngle::DrawSecondAngle(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image)
{
    secondLabelRect = DrawAngleOf(graphics, display, image, 4, 9, 13, false);
}

void CAnnoAxisAngle::DrawThirdAngle(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image)
{
    thirdLabelRect = DrawAngleOf(graphics, display, image, 9, 14, 18, false);
}

void CAnnoAxisAngle::DrawFourthAngle(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image)
{
    fourthLabelRect = DrawAngleOf(graphics, display, image, 14, 19, 23, false);
}

// The preview is rebuilt from the point count at each paint. The pointer closes an open segment:
// with 1 point it ends the first segment, and with 3 it ends the second and already gives the
// first axis.
void CAnnoAxisAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image)
{
    const int n = GetPointCount();
    const QPointF M = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawDotted(graphics, s(0), M);
    if (n >= 2)
        DrawDotted(graphics, s(0), s(1));
    if (n == 3)
        DrawAxis(graphics, s(0), s(1), s(2), M);
    if (n >= 4)
        DrawAxis(graphics, s(0), s(1), s(2), s(3));
    // Axis k + 2 (k = 0 .. 3) starts at point 4 for the second axis, then after each label.
    static constexpr int kStart[4] = {4, 9, 14, 19};
    // The partner of an axis is the one just before it, so this is kStart moved along by one
    // place.
    static constexpr int kPrevious[4] = {0, 4, 9, 14};
    // With 7 points the first round has a = 4: segment 4-5 is dotted and the angle is drawn with
    // the pointer as the eighth point. The second round has a = 9 and finds nothing to draw.
    for (int k = 0; k < 4; ++k) {
        const int a = kStart[k];
        if (n == a + 1)
            DrawDotted(graphics, s(a), M);
        if (n >= a + 2)
            DrawDotted(graphics, s(a), s(a + 1));
        if (n < a + 3)
            continue;
        const int p = kPrevious[k];
        // At a + 3 points the last end is not placed yet, and reading it would go past the stored
        // points.
        const std::array<QPointF, 8> pair
            = {s(p), s(p + 1), s(p + 2), s(p + 3), s(a), s(a + 1), s(a + 2), n == a + 3 ? M : s(a + 3)};
        // AddPoint takes the centre of this rectangle as the label point at the click that
        // completes the axis.
        LabelRect(k) = DrawAxisPairAngle(graphics, pair);
    }
}

// The first angle draws two axes and each later one adds a single axis, so n axes give n - 1
// angles.
void CAnnoAxisAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image)
{
    if (axisCount >= 2)
        DrawFirstAngle(graphics, display, image);
    if (axisCount >= 3)
        DrawSecondAngle(graphics, display, image);
    if (axisCount >= 4)
        DrawThirdAngle(graphics, display, image);
    if (axisCount >= 5)
        DrawFourthAngle(graphics, display, image);
}

bool CAnnoAxisAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // This comes before the drawing because the axis ends are cut at the stored display rectangle,
    // not at the one passed in.
    AdoptViewGeometry(display, image);
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        // While points are collected the numbered anchors go on top of the preview. A finished
        // annotation whose count does not match draws no figure, which keeps the fixed indexes
        // below within the stored points.
        if (State == StateCollecting) {
            DrawPlacingFigure(graphics, display, image);
            DrawNumberedAnchors(graphics, display, image);
        } else if (GetPointCount() == GetRequiredPointCount()) {
            DrawCompleteFigure(graphics, display, image);
        }
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPointF s = ScreenOf(SelectedPoint, display, image);
            DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
        }
        return true;
    });
}

// The test goes by position alone: 8, 13, 18 and 23 are label points, whatever the number of axes.
bool CAnnoAxisAngle::HasHandle(int i) const
{
    return std::find(std::begin(kLabelPoints), std::end(kLabelPoints), i) == std::end(kLabelPoints);
}

bool CAnnoAxisAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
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

int CAnnoAxisAngle::LabelFollowing(int handle) const
{
    // The handles of the first two axes carry label 8, and those of a later axis carry the label
    // stored right after them. Moving point 5 thus leaves label 13 in place, although its angle
    // uses that axis too. A label index gives -1.
    if (handle >= 0 && handle <= 7)
        return 8;
    if (handle >= 9 && handle <= 12)
        return 13;
    if (handle >= 14 && handle <= 17)
        return 18;
    if (handle >= 19 && handle <= 22)
        return 23;
    return -1;
}

void CAnnoAxisAngle::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    const int label = LabelFollowing(handle);
    // The shift is the difference to the old position, so it has to be taken before the handle is
    // overwritten.
    if (label >= 0)
        MovePoint(label, p - *dragged);
    *dragged = p;
}

// The handle moves first and the redraw follows, so axis, angle and value are computed from the
// new point in the same paint.
bool CAnnoAxisAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        DragHandle(SelectedPoint, geo::ScreenToImagePoint(x, y, display, image));
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// d is the step since the last tracking position, and the codes are those of HitPart. An axis has
// three: one for each clicked segment and one for the line itself, which moves all four points.
// The labels of the angles it takes part in go along.
void CAnnoAxisAngle::MovePart(int code, QPoint d)
{
    const auto range = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            MovePoint(i, d);
    };
    // A label point named here moves only where the annotation has it (MovePoint).
    switch (code) {
    case -2:
        // The old tracking position plus the step is the current pointer position.
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
    case -4:
    case -5:
        // The conditions pick the range: -3 moves points 0 and 1, -4 moves 2 and 3, and -5 moves 0
        // to 3.
        range(code == -4 ? 2 : 0, code == -3 ? 1 : 3);
        MovePoint(8, d);
        return;
    case -6:
    case -7:
    case -8:
        // This axis belongs to two angles, so the labels at 8 and 13 both follow it.
        range(code == -7 ? 6 : 4, code == -6 ? 5 : 7);
        MovePoint(8, d);
        MovePoint(13, d);
        return;
    case -9:
        MovePoint(8, d);
        MovePoint(13, d);
        return;
    case -10:
    case -11:
    case -12:
        range(code == -11 ? 11 : 9, code == -10 ? 10 : 12);
        MovePoint(13, d);
        MovePoint(18, d);
        return;
    case -13:
        MovePoint(13, d);
        MovePoint(18, d);
        return;
    case -14:
    case -15:
    case -16:
        range(code == -15 ? 16 : 14, code == -14 ? 15 : 17);
        MovePoint(18, d);
        MovePoint(23, d);
        return;
    case -17:
        MovePoint(18, d);
        MovePoint(23, d);
        return;
    case -18:
    case -19:
    case -20:
        // Nothing comes after the fifth axis, so a single label follows it.
        range(code == -19 ? 21 : 19, code == -18 ? 20 : 22);
        MovePoint(23, d);
        return;
    case -21:
        MovePoint(23, d);
        return;
    default:
        return;
    }
}

// This table is for a layout of seven points, in which point 6 goes with the segment 4-5 under -6
// and moves alone under -7. The codes mean something else than in MovePart, so the two must not be
// mixed.
void CAnnoAxisAngle::MoveSevenPointPart(int code, QPoint d)
{
    switch (code) {
    case -2:
    case -5:
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
        MovePoint(0, d);
        MovePoint(1, d);
        return;
    case -4:
        MovePoint(2, d);
        MovePoint(3, d);
        return;
    case -6:
        MovePoint(4, d);
        MovePoint(5, d);
        MovePoint(6, d);
        return;
    case -7:
        MovePoint(6, d);
        return;
    default:
        return;
    }
}

bool CAnnoAxisAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    // While the annotation is being created a move takes the whole of it, whatever was selected
    // before.
    if (Creating)
        SelectedPoint = -2;
    const QPoint P(x, y);
    MovePart(SelectedPoint, P - LastTrackPoint);
    // Stored after MovePart, which adds the step to the old position.
    LastTrackPoint = P;
    return Draw(graphics, display, image);
}

// The order settles overlaps: labels first, then the clicked segments, then the axis lines. An
// axis crosses its own segments, so tested earlier it would take clicks meant for them. Eight
// points are read without a check; HitTest calls this for complete annotations only.
int CAnnoAxisAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    static constexpr int kLabelCodes[4] = {-9, -13, -17, -21};
    for (int k = 0; k < 4; ++k) {
        if (LabelRect(k).contains(screen))
            return kLabelCodes[k];
    }
    // The ends are computed again, so an axis can be hit along its full drawn length. An axis
    // without direction has no line to hit.
    const auto axisNear = [&](int first) {
        QPointF ends[2], imageEnds[2];
        GetAxisEndPoints(ImageOf(first), ImageOf(first + 1), ImageOf(first + 2), ImageOf(first + 3), ends, imageEnds);
        return ends[0] != ends[1] && near(ends[0], ends[1]);
    };
    const int n = GetPointCount();
    if (near(s(0), s(1)))
        return -3;
    if (near(s(2), s(3)))
        return -4;
    if (near(s(4), s(5)))
        return -6;
    if (near(s(6), s(7)))
        return -7;
    if (axisNear(0))
        return -5;
    if (axisNear(4))
        return -8;
    // Axes 3 to 5, each after the label point before it.
    static constexpr int kStart[3] = {9, 14, 19};
    static constexpr int kCodes[3] = {-10, -14, -18};
    for (int k = 0; k < 3; ++k) {
        const int a = kStart[k];
        // An axis is tested only when its label point exists as well. With 14 points the axis from
        // 9 passes, since 14 is more than 13, and the one from 14 ends the loop.
        if (n <= a + 4)
            break;
        // An axis has three codes in a row, counting down: -10 and -11 for the segments of the
        // third axis and -12 for its line, as MovePart expects them.
        if (near(s(a), s(a + 1)))
            return kCodes[k];
        if (near(s(a + 2), s(a + 3)))
            return kCodes[k] - 1;
        if (axisNear(a))
            return kCodes[k] - 2;
    }
    return 0;
}

// A count that does not match means that placing is still going on, and returning here protects
// the fixed indexes in HitPart. Handles are tried before parts because they lie on the ends of the
// segments.
int CAnnoAxisAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != GetRequiredPointCount()) {
        State = StateCollecting;
        return StateCollecting;
    }
    AdoptViewGeometry(display, image);
    const int handle
        = HitHandleIndex(screen, display, image, GetPointCount(), [this](int i) { return HasHitHandle(i); });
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

QString CAnnoAxisAngle::ToString() const
{
    // FromString reads the fields in exactly this order, so a change here needs the same change
    // there. The axis count precedes the point count, and the label points are written among the
    // others.
    return FormatHeader() + FormatStamp() + annorecord::field(axisCount) + annorecord::field(GetPointCount())
        + annorecord::field(FontSize) + annorecord::field(FontName) + annorecord::colorField(FontColor)
        + annorecord::field(Thickness) + annorecord::colorField(LineColor) + FormatPoints();
}

// The record is read into local variables and the members are set at the very end, so a refused
// record leaves the annotation as it was. Type and mode are read to step over them and are not
// compared.
bool CAnnoAxisAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    int type = 0, mode = 0, axes = 0, count = 0, fontSize = 0, thickness = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&axes) || !reader.readInt(&count) || !reader.readInt(&fontSize)
        || !reader.readText(&fontName) || !reader.readColor(&fontColor) || !reader.readInt(&thickness)
        || !reader.readColor(&lineColor))
        return false;
    // Only two to five axes are drawn and hit; another count would read points that are not there.
    if (axes < 2 || axes > 5 || count != (axes - 2) * 5 + RequiredPoints || count > reader.remaining() / 2)
        return false;
    // By now count matches the axis count and is at most half of the fields left, two for a point:
    // three axes need 14 points and so 28 fields.
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        points.emplace_back(x, y);
    }
    axisCount = axes;
    CreationTime = time;
    Creator = creator;
    FontSize = fontSize;
    FontName = fontName;
    FontColor = fontColor;
    Thickness = thickness;
    LineColor = lineColor;
    Points = std::move(points);
    return true;
}

bool CAnnoAxisAngle::ReadCommonRecord(const QString &record)
{
    // The point count stands after the header and the stamp; a record of another count is
    // refused before anything changes.
    annorecord::Reader reader(record);
    // This reader is used only to look ahead. ParseRecord gets the whole record again and starts
    // from its beginning.
    int type = 0, mode = 0, count = 0;
    double time = 0;
    QString creator;
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&count) || count != GetRequiredPointCount())
        return false;
    return ParseRecord(record);
}
