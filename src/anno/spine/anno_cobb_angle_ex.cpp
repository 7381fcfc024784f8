// Self
#include "anno/spine/anno_cobb_angle_ex.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// Measures the angles between neighbouring lines of a multi-line figure and keeps their value
// labels readable while the lines are placed, dragged and stored as a record. Clicks append to
// Points in groups of three, two ends and a label point, and SegmentCount grows when a line gets
// its second end. An unfaded paint copies Points to Laid, lets the placing code move labels there
// and then draws the values from Laid. The next click takes those label positions back into Points
// before it adds its own point. Painting also stores the label boxes, which HitTest and later
// placements read.
QString cobbText(double degrees)
{
    // Two decimals and a degree sign: 7.5 reads 7.50°. The width of 4 adds no padding to a finite
    // number, since even 0.00 fills it.
    return QString::asprintf("%4.2f", degrees) + QChar(0x00B0);
}

} // namespace

CAnnoCobbAngleEx::CAnnoCobbAngleEx(int lineCount)
    : CAnnoEx(AnnoCobbAngleEx)
    , LineCount(lineCount)
{
    // Mode 1 goes with the flip and rotate fields that FormatExtra writes. FromString reads the
    // two just when the mode is 1 or more, so a record with mode 0 would have them taken for the
    // first point.
    Mode = 1;
    RequiredPoints = 3;
}

CAnnoCobbAngleEx::~CAnnoCobbAngleEx() = default;

// The order of the ends counts, as the rays run to a2 and b2: swapping the ends of one line turns
// 30 degrees into 150.
double CAnnoCobbAngleEx::CobbOf(QPoint a1, QPoint a2, QPoint b1, QPoint b2) const
{
    const auto m = [this](QPoint p) { return geo::ToMeasureSpaceF(QPointF(p), SpacingX, SpacingY); };
    return geo::CrossingRayAngle(m(a1), m(a2), m(b1), m(b2));
}

platform::Rect CAnnoCobbAngleEx::GetAngleLabelBox(int k) const
{
    return k >= 0 && k < int(AngleLabelBoxes.size()) ? AngleLabelBoxes[size_t(k)] : platform::Rect();
}

void CAnnoCobbAngleEx::TakeLayout()
{
    // A different length means that points came or went since Laid was set, so its indices no
    // longer match and nothing is taken over.
    if (Laid.size() != Points.size())
        return;
    // Only the label points come over, at 2, 5, 8 and so on; the ends stay as clicked.
    for (size_t i = 2; i < Points.size(); i += 3)
        Points[i] = Laid[i];
}

// The commit has to come before the push: TakeLayout accepts Laid only while it is as long as
// Points, and the push ends that.
bool CAnnoCobbAngleEx::AppendImagePoint(QPoint p)
{
    // The click places the values where the placing showed them.
    CommitLayout();
    Points.push_back(p);
    // A count of 2, 5 or 8 after the push means that the line has both ends. Its label point
    // starts on the second end until a placement or a drag moves it.
    if (Points.size() % 3 == 2) {
        // The second end brings the line's label point.
        Points.push_back(p);
        AngleLabelBoxes.emplace_back();
        ++SegmentCount;
    }
    return true;
}

bool CAnnoCobbAngleEx::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    return AppendImagePoint(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
}

bool CAnnoCobbAngleEx::AddImagePoint(int x, int y)
{
    return AppendImagePoint(QPoint(x, y));
}

// Undoes one click rather than one point. A count divisible by three ends in a label point that
// came with the second end, so both go and the second end is returned: 6 points become 4 and
// SegmentCount drops from 2 to 1. Otherwise one point goes, 4 to 3.
QPoint CAnnoCobbAngleEx::RemoveLastPoint()
{
    if (!Points.empty() && Points.size() % 3 == 0) {
        CAnno::RemoveLastPoint();
        SegmentCount = std::max(0, SegmentCount - 1);
        return CAnno::RemoveLastPoint();
    }
    return CAnno::RemoveLastPoint();
}

bool CAnnoCobbAngleEx::IsIndexListed(int i) const
{
    return !Points.empty() && i % 3 == 2;
}

bool CAnnoCobbAngleEx::IsComplete() const
{
    const int n = GetPointCount();
    if (n != GetRequiredPointCount() || n % 3 != 0)
        return false;
    // Every line: each angle is taken between two of them.
    for (int k = 0; k < n; k += 3) {
        if (!IsBeyondStrayClick(GetPoint(k), GetPoint(k + 1)))
            return false;
    }
    return true;
}

// Collects the obstacles in screen pixels, has LabelPlaceAround choose a spot and clamps that into
// the image. It returns the centre of the label and leaves storing it to the caller.
QPoint CAnnoCobbAngleEx::PlaceLabel(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, int j, QPointF T, int k, platform::Rect *text)
{
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // Line i on the screen; line j ends at the cursor.
    const auto line = [&](int i) { return QLineF(screen(3 * i), i == j ? T : screen(3 * i + 1)); };
    const QLineF a = line(k), b = line(k + 1);
    // Line j has no second end in Points yet, so the cursor stands in for it. With k = 0 and j = 1
    // the angle uses points 0, 1, 3 and the cursor; with j = 2 it uses points 0, 1, 3 and 4.
    const QPoint bEnd = k + 1 == j ? CursorPoint : Points[size_t(3 * k + 4)];
    const QString value
        = cobbText(CobbOf(Points[size_t(3 * k)], Points[size_t(3 * k + 1)], Points[size_t(3 * k + 3)], bEnd));

    // The shown image on the screen: the label is kept inside it.
    QRectF shown;
    // Without view data or an image size, shown stays empty and the label is not held to any area.
    if (ViewData && ViewData->ImageWidth > 0 && ViewData->ImageHeight > 0)
        shown = QRectF(geo::ImageToScreenPointF(0, 0, display, image),
                       geo::ImageToScreenPointF(ViewData->ImageWidth, ViewData->ImageHeight, display, image))
                    .normalized();
    const QSizeF measured = MeasureTextF(graphics, value);
    const QSizeF size = geo::LabelBoxSize(measured);
    // Screen pixels of one image pixel: what the point may move when it is stored.
    const double pixel = std::max(double(display.width()) / std::max(1, image.width()),
                                  double(display.height()) / std::max(1, image.height()));

    // Between the two lines it measures, so that it reads as theirs and not as a neighbour's:
    // from halfway between their middles, first on away from their crossing (along parallel
    // lines, to the right).
    const QPointF from = ((a.p1() + a.p2()) / 2 + (b.p1() + b.p2()) / 2) / 2;
    const QPointF u = a.p2() - a.p1(), v = b.p2() - b.p1();
    QPointF prefer(1, 0);
    // The cross product is near zero for parallel lines and for a line without length. Neither has
    // a usable crossing, so they take the other branch.
    if (std::fabs(u.x() * v.y() - u.y() * v.x()) > 1e-9) {
        const QPointF away = from - geo::GetIntersectionF(a.p1(), a.p2(), b.p1(), b.p2());
        // If the crossing falls on from itself, no direction leads away from it and prefer keeps
        // (1, 0).
        if (std::hypot(away.x(), away.y()) > 1e-9)
            prefer = away;
    } else if (std::hypot(u.x(), u.y()) > 1e-9) {
        // Runs along the lines, turned so that x is not negative: (-8, 2) becomes (8, -2).
        prefer = u.x() < 0 ? -u : u;
    }
    const double spread = 30;

    // What the value must leave free: every line with its perpendiculars, every end, the cursor
    // and the other values as last drawn.
    std::vector<QLineF> lines;
    std::vector<QPointF> points = {T};
    const bool upright = RotateState == 0 || RotateState == 3 || RotateState == 4 || RotateState == 7;
    for (int i = 0; i <= j && 3 * i < GetPointCount(); ++i) {
        const QLineF l = line(i);
        lines.push_back(l);
        points.push_back(l.p1());
        points.push_back(l.p2());
        const double d = l.length();
        if (d < 1e-9)
            continue;
        // Its perpendiculars on the sides Draw gives them.
        const QPointF m = (l.p1() + l.p2()) / 2, w((l.p1().y() - l.p2().y()) / d, (l.p2().x() - l.p1().x()) / d);
        // Has to agree with OnDraw, which takes the side for the line at the cursor from its
        // left-to-right direction and for the placed lines from RotateState. Otherwise the value
        // would keep clear of a perpendicular that is drawn elsewhere.
        const bool side = i == j ? l.p1().x() < l.p2().x() : upright;
        // w is the unit normal: a line from (0, 0) to (10, 0) gives (0, 1). With side true the
        // first line takes +50 and the last -50, so the two point to opposite sides; with side
        // false both turn over. A line between them gets one stroke of 100 through its middle.
        if (i == 0 || i == LineCount - 1)
            lines.emplace_back(m, m + w * ((i == 0) == side ? 50 : -50));
        else
            lines.emplace_back(m - w * 50, m + w * 50);
    }
    std::vector<QRectF> others;
    // The value's own old box is left out, or it would count as an obstacle to itself. The others
    // grow by 6 pixels to leave room between values.
    for (int i = 0; i < j && i < int(AngleLabelBoxes.size()); ++i) {
        if (i != k && !AngleLabelBoxes[size_t(i)].isEmpty())
            others.push_back(QRectF(AngleLabelBoxes[size_t(i)].toQRect()).adjusted(-6, -6, 6, 6));
    }
    const double keep = pixel + 1;
    // If the image cannot hold the label with its margins, the search gets an empty area, and
    // clampedInto then centres the label on the axis that is too tight.
    const QRectF inside = shown.width() > size.width() + 2 * keep && shown.height() > size.height() + 2 * keep
        ? shown.adjusted(keep, keep, -keep, -keep)
        : QRectF();
    const geo::LabelScene scene {std::move(points), std::move(lines), std::move(others), inside};
    const QPointF place = geo::LabelPlaceAround(from, size, scene, {.prefer = prefer, .spread = spread});
    const QPoint at = clampedInto(shown, size, pixel, place);
    *text = geo::toRect(
        QRectF(at.x() - measured.width() / 2, at.y() - measured.height() / 2, measured.width(), measured.height()));
    return at;
}

// Value j - 1 goes first because the earlier values are tested against its fresh box. A value that
// moves stores its new box at once, so those handled after it see the new position.
void CAnnoCobbAngleEx::PlaceLabelsWhilePlacing(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image, int j, QPointF T)
{
    // The box stands where the value will be drawn, so that the next placements keep off it.
    const auto store = [&](int k) {
        // The point goes to Laid and not to Points, so moving the cursor alone does not change the
        // stored figure.
        const QPoint at = PlaceLabel(graphics, display, image, j, T, k, &AngleLabelBoxes[size_t(k)]);
        Laid[size_t(3 * k + 2)] = geo::ScreenToImagePoint(at.x(), at.y(), display, image);
    };
    if (j < 1 || j - 1 >= int(AngleLabelBoxes.size()))
        return;
    store(j - 1);
    // An earlier value that the line being placed, or the new value, now covers moves aside.
    const QRectF placed = QRectF(AngleLabelBoxes[size_t(j - 1)].toQRect());
    for (int k = 0; k + 1 < j; ++k) {
        const QRectF box = QRectF(AngleLabelBoxes[size_t(k)].toQRect()).adjusted(-4, -4, 4, 4);
        if (box.isEmpty())
            continue;
        const QLineF rubber(geo::ImageToScreenPointF(Points[size_t(3 * j)].x(), Points[size_t(3 * j)].y(), display,
                                                     image),
                            T);
        QPointF hit;
        // A segment that passes through the box with both ends outside must cross a diagonal, and
        // one with an end inside is caught by contains, so these four tests are enough.
        const bool crossed = box.contains(rubber.p1()) || box.contains(rubber.p2())
            || rubber.intersects(QLineF(box.topLeft(), box.bottomRight()), &hit) == QLineF::BoundedIntersection
            || rubber.intersects(QLineF(box.topRight(), box.bottomLeft()), &hit) == QLineF::BoundedIntersection;
        if (crossed || box.intersects(placed))
            store(k);
    }
}

// Treats each axis on its own. With the image 0 to 400 wide on the screen, a label 40 wide and
// pixel = 2, the margin is 20 + 2 + 1 = 23, so a centre at 395 moves to 377. At a width of 46 or
// less the label is centred, as std::clamp needs a lower bound that is not above the upper one.
QPoint CAnnoCobbAngleEx::clampedInto(const QRectF &shown, QSizeF size, double pixel, QPointF centre)
{
    if (!shown.isEmpty()) {
        // The extra pixel + 1 makes up for rounding to a whole screen pixel here and to an image
        // pixel when the point is stored.
        const double mx = size.width() / 2 + pixel + 1, my = size.height() / 2 + pixel + 1;
        if (shown.width() > 2 * mx)
            centre.setX(std::clamp(centre.x(), shown.left() + mx, shown.right() - mx));
        else
            centre.setX(shown.center().x());
        if (shown.height() > 2 * my)
            centre.setY(std::clamp(centre.y(), shown.top() + my, shown.bottom() - my));
        else
            centre.setY(shown.center().y());
    }
    return QPoint(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()));
}

void CAnnoCobbAngleEx::DrawLabel(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image, int k, QPoint a1, QPoint a2, QPoint b1, QPoint b2)
{
    // Read from Laid, since a value moved aside during placing is not yet in Points.
    const QPoint at = Laid[size_t(3 * k + 2)];
    const QPointF s = geo::ImageToScreenPointF(at.x(), at.y(), display, image);
    const platform::Rect box = DrawLabelBoxF(graphics, s, s, cobbText(CobbOf(a1, a2, b1, b2)));
    if (k >= 0 && k < int(AngleLabelBoxes.size()))
        AngleLabelBoxes[size_t(k)] = box;
}

// Placing runs before any value is drawn because it may move earlier ones; drawn first, they would
// show at their old position in this paint.
bool CAnnoCobbAngleEx::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const auto screen = [&](int i) {
            return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        // Starts again from the stored points, so a shift made for an earlier cursor position is
        // not carried on in Laid.
        Laid = Points;
        if (State == StateCollecting && GetPointCount() % 3 == 1 && SegmentCount > 0)
            PlaceLabelsWhilePlacing(graphics, display, image, SegmentCount, QPointF(AnchorPoint));
        // A turn or a flip of the image turns the first and last perpendiculars over.
        const bool upright = RotateState == 0 || RotateState == 3 || RotateState == 4 || RotateState == 7;
        // The second condition keeps the loop inside Points if SegmentCount is larger than the
        // points allow.
        for (int k = 0; k < SegmentCount && 3 * k + 1 < GetPointCount(); ++k) {
            const QPoint A = screen(3 * k), B = screen(3 * k + 1);
            DrawStyledLine(graphics, A.x(), A.y(), B.x(), B.y(), 0);
            if (k == 0) {
                DrawPerpendicular(graphics, A.x(), A.y(), B.x(), B.y(), upright);
            } else if (k == LineCount - 1) {
                DrawPerpendicular(graphics, A.x(), A.y(), B.x(), B.y(), !upright);
            } else {
                DrawPerpendicular(graphics, A.x(), A.y(), B.x(), B.y(), true);
                DrawPerpendicular(graphics, A.x(), A.y(), B.x(), B.y(), false);
            }
            // Line k closes the angle with line k - 1: k = 1 reads points 0, 1, 3 and 4 and draws
            // value 0.
            if (k > 0)
                DrawLabel(graphics, display, image, k - 1, Points[size_t(3 * k - 3)], Points[size_t(3 * k - 2)],
                          Points[size_t(3 * k)], Points[size_t(3 * k + 1)]);
        }
        if (State == StateCollecting && GetPointCount() % 3 == 1) {
            // The line being placed follows the cursor.
            const int j = SegmentCount;
            const QPoint R = screen(3 * j), T = AnchorPoint;
            DrawStyledLine(graphics, R.x(), R.y(), T.x(), T.y(), 0);
            const bool rightward = R.x() < T.x();
            if (j == 0) {
                DrawPerpendicular(graphics, R.x(), R.y(), T.x(), T.y(), rightward);
            } else if (j == LineCount - 1) {
                DrawPerpendicular(graphics, R.x(), R.y(), T.x(), T.y(), !rightward);
            } else {
                DrawPerpendicular(graphics, R.x(), R.y(), T.x(), T.y(), true);
                DrawPerpendicular(graphics, R.x(), R.y(), T.x(), T.y(), false);
            }
            if (j > 0)
                DrawLabel(graphics, display, image, j - 1, Points[size_t(3 * j - 3)], Points[size_t(3 * j - 2)],
                          Points[size_t(3 * j)], CursorPoint);
        }
        if (State == StateCollecting)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateHandle && SelectedPoint != -1) {
            if (const QPoint *dragged = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

bool CAnnoCobbAngleEx::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image) const
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (!Selected)
        return true;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (i % 3 == 2)
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// Both forms of the cursor must be set before Draw: the open line is drawn to AnchorPoint on the
// screen, while its angle is measured to CursorPoint in the image.
bool CAnnoCobbAngleEx::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    if (State == StateHandle) {
        if (QPoint *dragged = GetPoint(SelectedPoint))
            *dragged = p;
    }
    SetAnchorPoint(x, y);
    CursorPoint = p;
    return Draw(graphics, display, image);
}

// x and y are a running position whose change is added to the image points without conversion: 5
// and then 8 moves by 3 the second time. Moving a line leaves the label points where they are.
bool CAnnoCobbAngleEx::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (Creating) {
        for (QPoint &p : Points)
            p += d;
    } else {
        const int k = SelectedSegmentIndex;
        const auto move = [this, d](int i) {
            if (QPoint *p = GetPoint(i))
                *p += d;
        };
        if (SelectedPoint == -2) {
            move(3 * k + 2);
        } else if (SelectedPoint == -1) {
            move(3 * k);
            move(3 * k + 1);
        }
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// Tests handles, then lines, then labels, and the first match wins, so an end can be gripped even
// under a label. The hit is kept in State, SelectedPoint and SelectedSegmentIndex, which the
// tracking methods read. An unfinished group of three means that points are still being collected,
// so nothing is tested.
int CAnnoCobbAngleEx::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() % 3 != 0) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    std::vector<QPoint> s;
    s.reserve(Points.size());
    for (const QPoint &p : Points)
        s.push_back(geo::ImageToScreenPoint(p.x(), p.y(), display, image));
    for (int i = 0; i < int(s.size()); ++i) {
        if (i % 3 == 2)
            continue;
        platform::Rect box(s[size_t(i)].x() - h, s[size_t(i)].y() - h, s[size_t(i)].x() + h, s[size_t(i)].y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return 2;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const int lines = std::min(SegmentCount, int(s.size()) / 3);
    for (int k = 0; k < lines; ++k) {
        const QPoint a = s[size_t(3 * k)], b = s[size_t(3 * k + 1)];
        if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
            SelectedPoint = -1;
            SelectedSegmentIndex = k;
            State = StateWhole;
            return 1;
        }
    }
    for (int k = 0; k < std::min(lines, int(AngleLabelBoxes.size())); ++k) {
        if (AngleLabelBoxes[size_t(k)].contains(screen)) {
            SelectedPoint = -2;
            SelectedSegmentIndex = k;
            State = StateWhole;
            return 1;
        }
    }
    State = StateIdle;
    return 0;
}

// Flip comes before rotate, the order in which FromString reads them after the style fields.
QString CAnnoCobbAngleEx::FormatExtra() const
{
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

QString CAnnoCobbAngleEx::ToString() const
{
    return FormatHeader() + FormatStamp() + annorecord::field(LineCount) + annorecord::field(SegmentCount)
        + FormatStyle() + FormatExtra() + FormatPoints();
}

bool CAnnoCobbAngleEx::FromString(const QString &record)
{
    constexpr int kMaxLines = 1000;
    annorecord::Reader reader(record);
    int type = 0, mode = 0, lines = 0, placed = 0, count = 0, fontSize = 0, thickness = 0, flip = 0, rotate = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&lines) || !reader.readInt(&placed) || !reader.readInt(&count) || !reader.readInt(&fontSize)
        || !reader.readText(&fontName) || !reader.readColor(&fontColor) || !reader.readInt(&thickness)
        || !reader.readColor(&lineColor))
        return false;
    if (mode >= 1 && (!reader.readInt(&flip) || !reader.readInt(&rotate)))
        return false;
    // A point takes two fields, so 6 points need 12 still unread. With mode 0 flip and rotate keep
    // their initial 0 and pass.
    if (lines < 1 || lines > kMaxLines || placed < 0 || placed > lines || count < 0 || count > 3 * kMaxLines
        || count > reader.remaining() / 2 || flip < 0 || flip > 3 || rotate < 0 || rotate > 7)
        return false;
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        points.emplace_back(x, y);
    }
    SetCreationTime(time);
    SetCreator(creator);
    SetFont(fontName, fontSize, fontColor);
    SetLine(lineColor, thickness);
    CopyPoints(points);
    // The placed count is capped below by (count + 1) / 3, which counts a line whose label point
    // is absent: 5 points hold two lines, 4 hold one.
    LineCount = lines;
    // No more placed lines than the points hold.
    SegmentCount = std::min(placed, (count + 1) / 3);
    FlipState = flip;
    RotateState = rotate;
    // Boxes of the former figure would give false hits, so they start empty until a paint fills
    // them.
    AngleLabelBoxes.assign(size_t(LineCount), platform::Rect());
    return true;
}

// Laid is not copied; the next unfaded paint sets it from Points.
void CAnnoCobbAngleEx::CopyFrom(const CAnnoCobbAngleEx &other)
{
    CAnno::CopyFrom(other);
    SegmentCount = other.SegmentCount;
    LineCount = other.LineCount;
    SelectedSegmentIndex = other.SelectedSegmentIndex;
    AngleLabelBoxes = other.AngleLabelBoxes;
}
