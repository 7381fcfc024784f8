// Self
#include "anno/basic/anno_cobb_angle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Measures the angle between two lines and shows it in a movable label. A finished figure has
// eight image points: 0-1 the first line, 2-3 the second, 4-7 the corners of the label box.
// Tracking works on the copy Track8 and leaves Points alone until CommitTrackedPoints copies it
// back, so ResetTrackPoint has to load Track8 before a drag of a finished figure. While placing,
// the fourth click takes the label box from Track8, which DrawTrackingPoint fills once three
// points exist. HitTest chooses the part that the tracking methods then move.
CAnnoCobbAngle::CAnnoCobbAngle()
{
    Type = AnnoCobbAngle;
    RequiredPoints = 5;
}

double CAnnoCobbAngle::CobbOf(QPoint a1, QPoint a2, QPoint b1, QPoint b2) const
{
    // The points pass through the pixel spacing first, so the angle is taken in measured space and
    // not on the pixel grid.
    const auto m = [this](QPoint p) { return geo::ToMeasureSpaceF(QPointF(p), SpacingX, SpacingY); };
    // The angle between the lines' normals as it stands, 0-180 degrees: two lines at 80 and 100
    // degrees read 160, not the 20 a fold onto the acute angle would give.
    return geo::CalcCobbAngle(m(a1), m(a2), m(b1), m(b2));
}

// Two decimals and the degree sign: 23.456 becomes 23.46°.
QString CAnnoCobbAngle::CobbText(double degrees)
{
    return QString::asprintf("%4.2f", degrees) + QChar(0x00B0);
}

// Gives the point on the line from a through b that lies about 50 pixels past b. For (0, 0) and
// (30, 40) the length is 50 and the reach 100, which gives (60, 80).
QPoint CAnnoCobbAngle::ExtensionPoint(QPoint a, QPoint b)
{
    const QPoint d = b - a;
    const double length = std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
    // Coinciding points have no direction, and the division below would be by zero.
    if (length == 0)
        return b;
    // The 64-bit type keeps the products below from overflowing an int.
    const long long reach = geo::truncToInt(length) + 50;
    return QPoint(geo::truncToInt(double(d.x() * reach) / length + a.x()),
                  geo::truncToInt(double(d.y() * reach) / length + a.y()));
}

// Draws as much as count allows: from 2 the first line, from 4 the second as well, from 8 also the
// label. Of the label box only corner 4 is read.
void CAnnoCobbAngle::DrawFigure(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image, const std::array<QPoint, 8> &p, int count)
{
    const auto screen
        = [&](int i) { return geo::ImageToScreenPoint(p[size_t(i)].x(), p[size_t(i)].y(), display, image); };
    const QPoint S0 = screen(0), S1 = screen(1);
    DrawStyledLine(graphics, S0.x(), S0.y(), S1.x(), S1.y(), 0);
    DrawPerpendicular(graphics, S0.x(), S0.y(), S1.x(), S1.y(), true);
    if (count < 4)
        return;
    const QPoint S2 = screen(2), S3 = screen(3);
    DrawStyledLine(graphics, S2.x(), S2.y(), S3.x(), S3.y(), 0);
    DrawPerpendicular(graphics, S2.x(), S2.y(), S3.x(), S3.y(), false);
    if (count < 8)
        return;
    const QPointF S4 = geo::ImageToScreenPointF(p[4].x(), p[4].y(), display, image);
    // The rectangle actually drawn is kept, since HitTest looks for the label there.
    LabelRect = DrawLabelBoxF(graphics, S4, S4, CobbText(CobbOf(p[0], p[1], p[2], p[3])));
}

// Corner 4 is the fixed lower left one and the rest follow from the text size, with y growing
// downwards. From (100, 200) and a 60 by 20 label come (160, 200), (100, 180) and (160, 180).
void CAnnoCobbAngle::FillLabelBox(platform::Graphics &graphics, std::array<QPoint, 8> &p, const platform::Rect &display,
                                  const platform::Rect &image)
{
    const QSize s = LabelSizeInImage(graphics, CobbText(CobbOf(p[0], p[1], p[2], p[3])), display, image);
    p[5] = p[4] + QPoint(s.width(), 0);
    p[6] = p[4] + QPoint(0, -s.height());
    p[7] = p[4] + QPoint(s.width(), -s.height());
}

bool CAnnoCobbAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // The count must be exactly eight, because the copy below fills a fixed array of that
        // size.
        if (GetPointCount() == 8) {
            std::array<QPoint, 8> p;
            std::copy(Points.begin(), Points.end(), p.begin());
            DrawFigure(graphics, display, image, p, 8);
            FillLabelBox(graphics, p, display, image);
            // The label's size in image pixels depends on its text and the display scale, so
            // corners 5 to 7 are renewed at each drawing; corner 4 stays where it was.
            std::copy(p.begin() + 5, p.end(), Points.begin() + 5);
        }
        DrawDraggedHandle(graphics, display, image);
        return true;
    });
}

bool CAnnoCobbAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint P = geo::ScreenToImagePoint(x, y, display, image);
    const int n = GetPointCount();
    // Starts from the last tracked state, so a label already shifted during this drag keeps its
    // place.
    std::array<QPoint, 8> t = Track8;
    int count = 0;
    if (n == 1) {
        t[0] = Points[0];
        t[1] = P;
        count = 2;
    } else if (n == 2) {
        // Between the second and third clicks the mouse has no line to stretch, so just the first
        // line is shown.
        t[0] = Points[0];
        t[1] = Points[1];
        count = 2;
    } else if (n == 3) {
        std::copy(Points.begin(), Points.end(), t.begin());
        t[3] = P;
        // Until the fourth click the label sits at the extension of the second line and follows
        // the mouse.
        t[4] = ExtensionPoint(t[2], t[3]);
        FillLabelBox(graphics, t, display, image);
        count = 8;
    } else if (n == 8 && SelectedPoint >= 0 && SelectedPoint <= 3) {
        // Taken before the points are replaced. If the extension goes from (60, 80) to (65, 80),
        // the label shifts by (5, 0); dragging the first line's ends leaves it in place.
        const QPoint before = ExtensionPoint(t[2], t[3]);
        for (int i = 0; i < 4; ++i)
            t[size_t(i)] = i == SelectedPoint ? P : Points[size_t(i)];
        // The label keeps its offset from the extension of the second line.
        if (SelectedPoint >= 2)
            t[4] += ExtensionPoint(t[2], t[3]) - before;
        FillLabelBox(graphics, t, display, image);
        count = 8;
    } else {
        return true;
    }
    // Stored for the next call, for the fourth click in AddPoint and for CommitTrackedPoints.
    Track8 = t;
    return WithOwnRendering(graphics, [&] {
        DrawFigure(graphics, display, image, t, count);
        return true;
    });
}

// Here x and y are the whole offset since the drag began, not a mouse position: Track8 is reloaded
// from Points on each call, so offsets do not add up.
bool CAnnoCobbAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (Creating)
        SelectedPoint = -4;
    if (GetPointCount() != 8)
        return true;
    std::copy(Points.begin(), Points.end(), Track8.begin());
    // The default range is the first line alone. A selection of -2 moves the label, -3 the second
    // line together with the label, and -4 the whole figure.
    size_t from = 0, to = 2;
    if (SelectedPoint == -2)
        from = 4, to = 8;
    else if (SelectedPoint == -3)
        from = 2, to = 8;
    else if (SelectedPoint == -4)
        from = 0, to = 8;
    for (size_t i = from; i < to; ++i)
        Track8[i] += QPoint(x, y);
    return WithOwnRendering(graphics, [&] {
        DrawFigure(graphics, display, image, Track8, 8);
        return true;
    });
}

bool CAnnoCobbAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    const int n = GetPointCount();
    if (n < 3) {
        Points.push_back(p);
        return true;
    }
    if (n == 3) {
        Points.push_back(p);
        // Adds the four label corners, bringing the count from 4 to 8. They are those of the last
        // tracking call, so DrawTrackingPoint must have run since the third click.
        Points.insert(Points.end(), Track8.begin() + 4, Track8.end());
        return true;
    }
    // A click on a figure that already has more than three points discards them all, and false
    // tells the caller that nothing was added.
    Points.clear();
    return false;
}

bool CAnnoCobbAngle::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (GetPointCount() != 8)
        return false;
    // Makes the working copy equal to the stored points, the state a new drag must start from.
    std::copy(Points.begin(), Points.end(), Track8.begin());
    return true;
}

bool CAnnoCobbAngle::CommitTrackedPoints()
{
    if (GetPointCount() != 8)
        return false;
    // Copies all eight points, so a Track8 not loaded beforehand would overwrite the figure with
    // old positions.
    std::copy(Track8.begin(), Track8.end(), Points.begin());
    return true;
}

bool CAnnoCobbAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image) const
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (!Selected)
        return true;
    // Only the line ends get anchors; the label corners do not.
    for (int i = 0; i < std::min(4, GetPointCount()); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoCobbAngle::FlipPoints(bool vertical, int width, int height)
{
    if (GetPointCount() != 8)
        return true;
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    // Mirroring swaps the box's sides, while drawing treats corner 4 as the lower left, so the
    // corners have to be put back in order.
    SortLabelBox(4);
    return true;
}

bool CAnnoCobbAngle::RotatePoints(bool direction, int width, int height)
{
    if (GetPointCount() != 8)
        return true;
    const double angle = direction ? -90.0 : 90.0;
    for (int i = 0; i < 4; ++i)
        Points[size_t(i)] = geo::RotatePointInImage(Points[size_t(i)], angle, width, height);
    // The box is handled apart from the lines: the text stays level, and corners turned one by one
    // would leave a box standing on its short side.
    RotateLabelBox(4, angle, width, height);
    return true;
}

int CAnnoCobbAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Set first, so the early returns and a miss leave the figure idle.
    State = StateIdle;
    if (GetPointCount() != 8 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    std::array<QPoint, 8> s;
    for (size_t i = 0; i < 8; ++i)
        s[i] = geo::ImageToScreenPoint(Points[i].x(), Points[i].y(), display, image);
    for (int i = 0; i < 8; ++i) {
        platform::Rect box(s[size_t(i)].x() - r, s[size_t(i)].y() - r, s[size_t(i)].x() + r, s[size_t(i)].y() + r);
        box.normalize();
        if (!HitTestHandle(box, screen))
            continue;
        // The four line ends are handles of their own, whereas a label corner picks up the whole
        // label.
        SelectedPoint = i < 4 ? i : -2;
        State = i < 4 ? StateHandle : StateWhole;
        return i < 4 ? 2 : 1;
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto onLine = [&](int a, int b) {
        return PointToSegmentDistance(screen.x(), screen.y(), s[size_t(a)].x(), s[size_t(a)].y(), s[size_t(b)].x(),
                                      s[size_t(b)].y(), false)
            <= tolerance;
    };
    int part = 0;
    // The label wins over a line beneath it. The codes are those DrawTrackingMove turns into
    // ranges of points, and 0 means nothing was hit.
    if (LabelRect.contains(screen))
        part = -2;
    else if (onLine(0, 1))
        part = -1;
    else if (onLine(2, 3))
        part = -3;
    if (!part)
        return 0;
    SelectedPoint = part;
    State = StateWhole;
    return 1;
}

QString CAnnoCobbAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoCobbAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int extra = 0;
    std::vector<QPoint> points;
    // An extra integer stands between the head and the points. Everything goes into locals first,
    // so a record that fails to parse changes nothing.
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&extra)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RecordExtra = extra;
    return true;
}

bool CAnnoCobbAngle::IsComplete() const
{
    // Both lines: a line of a few screen pixels has the direction of its pixels' snapping.
    return GetPointCount() == 8 && IsBeyondStrayClick(GetPoint(0), GetPoint(1))
        && IsBeyondStrayClick(GetPoint(2), GetPoint(3));
}
