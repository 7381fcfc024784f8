// Self
#include "anno/basic/anno_dist.h"

// std
#include <algorithm>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// Adds a half and truncates, so for positive values a half goes up: 10.5 becomes 11.
int rounded(double v)
{
    return geo::truncToInt(v + 0.5);
}

// For (3, 4) and (6, 4) the middle is (4.5, 4), which gives (5, 4).
QPoint roundedMiddle(QPoint a, QPoint b)
{
    return QPoint(rounded((a.x() + b.x()) * 0.5), rounded((a.y() + b.y()) * 0.5));
}

} // namespace

CAnnoDist::CAnnoDist()
    : CAnnoEx(AnnoDist)
{
    // The two ends of the line and the four corners of the label box. Only the ends are clicked;
    // AddPoint supplies the corners with the second click.
    RequiredPoints = 6;
    // The label's text starts at its corner point.
    TextAlignment = platform::StringAlignment::Near;
}

// Takes image points, not display points. Placing, tracking and painting all get the text here, so
// the box is measured for the same words that are drawn.
QString CAnnoDist::LengthText(QPoint a, QPoint b)
{
    return FormatDistanceF(QPointF(a), QPointF(b));
}

// Gives the line, two arrow arms at each end and three ticks, eight strokes in all.
// DrawMeasureLine paints this list and PlaceLabelCorner keeps the label off it, so a stroke added
// here is both drawn and avoided.
std::vector<QLineF> CAnnoDist::MeasureLineStrokes(QPointF a, QPointF b, double size, QPointF *middle) const
{
    const double theta = geo::ArrowDirection(a, b);
    // Thick lines get longer arms so that the heads stand out from the stroke: size 10 with
    // thickness 3 becomes 13, with thickness 2 it stays 10.
    if (Thickness > 2)
        size += Thickness;
    // The middle is rounded to a whole display pixel: ends at x 10 and 15 give 12.5, which becomes
    // 13.
    const QPointF m(float(geo::truncToInt(float((a.x() + b.x()) * 0.5) + 0.5f)),
                    float(geo::truncToInt(float((a.y() + b.y()) * 0.5) + 0.5f)));
    if (middle)
        *middle = m;
    const auto arm = [](QPointF from, double degrees, double length) {
        return QPointF(geo::PointBackAlong(from, degrees, length));
    };
    // 145 is 180 - 35, so the arms at a make the same angle with the line as those at b, mirrored:
    // the line carries a head at both ends.
    std::vector<QLineF> strokes = {{a, b},
                                   {a, arm(a, theta - 145, size)},
                                   {a, arm(a, theta + 145, size)},
                                   {b, arm(b, theta - 35, size)},
                                   {b, arm(b, theta + 35, size)}};
    // The length to each side of the line, so a size of 10 gives ticks about 16 long. It uses the
    // size already increased for thickness.
    const double tick = size * double(0.8f);
    for (const QPointF &p : {a, b, m})
        strokes.emplace_back(arm(p, theta + 90, tick), arm(p, theta - 90, tick));
    return strokes;
}

QPointF CAnnoDist::DrawMeasureLine(platform::Graphics &graphics, QPointF a, QPointF b, double size)
{
    QPointF middle;
    for (const QLineF &stroke : MeasureLineStrokes(a, b, size, &middle))
        DrawStyledLineF(graphics, stroke.p1(), stroke.p2(), 0);
    return middle;
}

// Works in display pixels, where text and arrowheads have their size, and converts only the result
// to the image frame. BesideLine is given the strokes for the same arrow size that DrawWith uses,
// so the room it finds matches the figure as painted.
QPoint CAnnoDist::PlaceLabelCorner(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image, QPoint a, QPoint b)
{
    const QPointF A = geo::ImageToScreenPointF(a.x(), a.y(), display, image);
    const QPointF B = geo::ImageToScreenPointF(b.x(), b.y(), display, image);
    const QString text = LengthText(a, b);
    // The letters' box about the corner they start at, and the box of the label drawn about them.
    const QRectF letters = TextBoundsAt(graphics, QPointF(0, 0), text);
    const QSizeF box = geo::LabelBoxSize(letters.size());
    const std::vector<QLineF> strokes
        = MeasureLineStrokes(A, B, geo::MeasureArrowSize(ArrowSize, display, image, A, B));
    const QPointF centre = labelroom::BesideLine(A, B, box, {.handles = {A, B}, .strokes = strokes});
    // BesideLine gives the centre of the box but the text starts at its corner, so the offset of
    // the letters' centre is taken off. Letters from (0, -12) to (40, 0) have their centre at (20,
    // -6); a box centre of (100, 50) then gives the corner (80, 56).
    const QPointF corner = centre - letters.center();
    return geo::ScreenToImagePoint(geo::truncToInt(corner.x() + 0.5), geo::truncToInt(corner.y() + 0.5), display,
                                   image);
}

// Draws from the first three points only: the two ends and the label corner. OnDraw passes the
// stored points, the tracking methods their moved copy. Without a label LabelRect keeps its
// earlier value.
void CAnnoDist::DrawWith(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         const std::array<QPoint, 6> &p, bool label)
{
    const QPointF A = geo::ImageToScreenPointF(p[0].x(), p[0].y(), display, image);
    const QPointF B = geo::ImageToScreenPointF(p[1].x(), p[1].y(), display, image);
    const QPointF L = geo::ImageToScreenPointF(p[2].x(), p[2].y(), display, image);
    // The line comes first because it yields the middle that the label box is drawn with.
    const QPointF M = DrawMeasureLine(graphics, A, B, geo::MeasureArrowSize(ArrowSize, display, image, A, B));
    if (label)
        LabelRect = DrawLabelBoxF(graphics, M, L, LengthText(p[0], p[1]));
}

bool CAnnoDist::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (GetPointCount() == 6) {
            std::array<QPoint, 6> p;
            std::copy(Points.begin(), Points.end(), p.begin());
            DrawWith(graphics, display, image, p, true);
            // Must follow DrawWith, which has just set the LabelRect whose size is used here.
            Corners.LayOut(Points, LabelRect.size(), display, image);
        }
        if (State == StateHandle && SelectedPoint != -1) {
            if (const QPoint *dragged = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

// Works out the figure for the mouse position and leaves it in Track; Points stays as it was until
// AddPoint or CommitTrackedPoints takes the result over.
bool CAnnoDist::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint P = geo::ScreenToImagePoint(x, y, display, image);
    const int n = GetPointCount();
    std::array<QPoint, 6> m = Track;
    if (n == 1) {
        m[0] = Points[0];
        m[1] = P;
        // Beside the line's middle, off the line, its arrowheads and ticks.
        m[2] = PlaceLabelCorner(graphics, display, image, m[0], m[1]);
    } else if (n == 6 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        // The label keeps its distance from the line's middle. With ends (0, 0) and (100, 0) and
        // the label at (60, -20) the offset is (10, -20); dragging the second end to (200, 0)
        // moves the middle to (100, 0) and the label to (110, -20).
        const QPoint offset = Points[2] - roundedMiddle(Points[0], Points[1]);
        m[0] = SelectedPoint == 0 ? P : Points[0];
        m[1] = SelectedPoint == 1 ? P : Points[1];
        m[2] = roundedMiddle(m[0], m[1]) + offset;
    } else {
        // Nothing to track: Track keeps its value and nothing is drawn.
        return true;
    }
    const QSize text = MeasureText(graphics, LengthText(m[0], m[1]));
    // Display pixels per image pixel. Text is measured on the display while the corners are image
    // points, so 80 pixels of text at a ratio of 2 make a box 40 wide.
    const double rx = double(display.width()) / image.width();
    const double ry = double(display.height()) / image.height();
    const int w = geo::truncToInt(text.width() / rx), h = geo::truncToInt(text.height() / ry);
    // Point 2 is the lower left corner: y grows downwards, so the other two rows of the box lie h
    // above it. The order is lower right, upper left, upper right.
    m[3] = m[2] + QPoint(w, 0);
    m[4] = m[2] + QPoint(0, -h);
    m[5] = m[2] + QPoint(w, -h);
    Track = m;
    return WithOwnRendering(graphics, [&] {
        // While both ends fall on one display pixel the label is left out and only the line is
        // drawn.
        const bool apart = geo::ImageToScreenPoint(m[0].x(), m[0].y(), display, image)
            != geo::ImageToScreenPoint(m[1].x(), m[1].y(), display, image);
        DrawWith(graphics, display, image, m, apart);
        if (IsIncomplete())
            DrawNumberedAnchors(graphics, display, image);
        return true;
    });
}

// Starts again from Points at each call, so x and y are the whole displacement since the drag
// began, not the step since the last call.
bool CAnnoDist::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                 const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (GetPointCount() != 6)
        return true;
    std::copy(Points.begin(), Points.end(), Track.begin());
    // A hit on the label (-2) moves only its four corners; otherwise the ends move as well, and
    // with them the label.
    for (size_t i = SelectedPoint == -2 ? 2 : 0; i < 6; ++i)
        Track[i] += QPoint(x, y);
    return WithOwnRendering(graphics, [&] {
        DrawWith(graphics, display, image, Track, true);
        return true;
    });
}

bool CAnnoDist::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    const int n = GetPointCount();
    if (n == 0) {
        Points.push_back(p);
        return true;
    }
    if (n == 1) {
        Points.push_back(p);
        // The corners come from the last DrawTrackingPoint, so tracking must have run between the
        // two clicks. The second end itself is the clicked point, not the tracked one.
        Points.insert(Points.end(), Track.begin() + 2, Track.end());
        MarkLayoutDue();
        return true;
    }
    // With two points or more already there, a further click empties the list and is refused.
    Points.clear();
    return false;
}

bool CAnnoDist::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (GetPointCount() != 6)
        return false;
    // Starting from the stored points lets CommitTrackedPoints see by comparison whether the drag
    // moved anything.
    std::copy(Points.begin(), Points.end(), Track.begin());
    return true;
}

bool CAnnoDist::CommitTrackedPoints()
{
    // The count is checked first because the comparison and the copy below run over all six places
    // of Track.
    if (GetPointCount() != 6)
        return false;
    // A press that moved nothing is no edit: the box stays as the record has it.
    if (std::equal(Track.begin(), Track.end(), Points.begin()))
        return true;
    std::copy(Track.begin(), Track.end(), Points.begin());
    MarkLayoutDue();
    return true;
}

void CAnnoDist::TakeLayout()
{
    Corners.Take(Points);
}

bool CAnnoDist::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                            const platform::Rect &image) const
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (!Selected)
        return true;
    // Only the two ends have anchors, though HitTest answers at the label's corners too. The
    // smaller count covers a line with one end placed.
    for (int i = 0; i < std::min(2, GetPointCount()); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoDist::FlipPoints(bool vertical, int width, int height)
{
    if (GetPointCount() == 6) {
        // The box turns as it shows; the next paint lays it out anew.
        CommitLayout();
        for (QPoint &p : Points)
            p = geo::FlipPoint(p, vertical, width, height);
        MarkLayoutDue();
    }
    return true;
}

// The order matters as for a flip: take the box as shown, turn it, then ask for a new layout. A
// quarter turn swaps the box's sides, 40 by 10 becoming 10 by 40, which no longer fits the text.
bool CAnnoDist::RotatePoints(bool direction, int width, int height)
{
    if (GetPointCount() == 6) {
        CommitLayout();
        for (QPoint &p : Points)
            p = geo::RotatePointInImage(p, direction ? -90.0 : 90.0, width, height);
        MarkLayoutDue();
    }
    return true;
}

// Tries the ends, then the label's corners, the label box and last the line, so an end can still
// be grabbed where the label covers it. Answers 2 for an end and 1 for a move, with SelectedPoint
// -2 for the label and -1 for the line; the tracking methods go by these values.
int CAnnoDist::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const auto answer = [this](int state, int point, int result) {
        State = state;
        // A miss resets State but leaves SelectedPoint as it was.
        if (result)
            SelectedPoint = point;
        return result;
    };
    if (GetPointCount() != 6 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return answer(StateIdle, 0, 0);
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    std::array<QPoint, 6> s;
    for (size_t i = 0; i < 6; ++i) {
        // Tests the corners as they are shown, which after a new layout may differ from those in
        // Points.
        const QPoint p = Corners.Shown(Points, int(i));
        s[i] = geo::ImageToScreenPoint(p.x(), p.y(), display, image);
    }
    for (int i = 0; i < 6; ++i) {
        platform::Rect box(s[size_t(i)].x() - r, s[size_t(i)].y() - r, s[size_t(i)].x() + r, s[size_t(i)].y() + r);
        box.normalize();
        if (HitTestHandle(box, screen))
            return i < 2 ? answer(StateHandle, i, 2) : answer(StateWhole, -2, 1);
    }
    // LabelRect is in display pixels and dates from the last time the label was drawn.
    if (LabelRect.contains(screen))
        return answer(StateWhole, -2, 1);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), s[0].x(), s[0].y(), s[1].x(), s[1].y(), false) <= tolerance)
        return answer(StateWhole, -1, 1);
    return answer(StateIdle, 0, 0);
}

bool CAnnoDist::AllPointsInRect(platform::Rect r) const
{
    // Goes by the corners as shown, like HitTest, not by those stored in Points.
    return Corners.AllShownInRect(Points, r);
}

QString CAnnoDist::ToString() const
{
    // The arrow size stands just before the points, and FromString must read it at that place.
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + annorecord::field(ArrowSize) + FormatPoints();
}

// Reads everything into local variables and applies it only when the last point has been read, so
// a broken record leaves the object unchanged.
bool CAnnoDist::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int arrowSize = 0;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, false, &head) || !reader.readInt(&arrowSize)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    ArrowSize = arrowSize;
    return true;
}

bool CAnnoDist::IsComplete() const
{
    // The count goes first, so both ends exist when their distance is tested.
    return GetPointCount() == 6 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}
