// Self
#include "anno/basic/basic_geometry.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
// Qt
#include <QRegularExpression>
#include <QStringList>
// Local
#include "anno/core/anno_geometry.h"

namespace basicgeo {

namespace {

// Falls short of pi by about 6.5e-7, so the cosine of a quarter turn in TurnBox comes out near
// 3.3e-7 instead of nearly zero. A more exact value can move a turned box by one unit, see the
// truncation there.
constexpr double kPi = 3.141592; // the turns of stored annotations were made with it

// Cuts towards zero, so adding 0.5 first rounds to nearest only for values that are not negative:
// 7.6 gives 8, but -1.3 gives 0.
int trunc(double v)
{
    return int(v);
}

} // namespace

std::vector<QPoint> BoxFromCorners(QPoint first, QPoint second)
{
    // The order is a zigzag, not a walk round the box: corner i lies opposite corner 3 - i, which
    // FixedBoxCorner relies on. The two corners stay as given, so P0 may lie on any side of P3.
    return {first, QPoint(second.x(), first.y()), QPoint(first.x(), second.y()), second};
}

bool AddBoxPoint(std::vector<QPoint> &points, QPoint p)
{
    if (points.empty()) {
        points.push_back(p);
        return true;
    }
    if (points.size() == 1) {
        points = BoxFromCorners(points[0], p);
        return true;
    }
    // Reached with any count of two or more, so a list of unexpected length is emptied too and the
    // next point starts a new box.
    points.clear();
    return false;
}

bool IsBoxLargerThan(const std::vector<QPoint> &points, int toleranceX, int toleranceY)
{
    // P0 and P3 carry the whole size, the other two being made from their coordinates. A side of
    // exactly the tolerance fails: 10 wide against 10 is not larger.
    return points.size() == 4 && std::abs(points[0].x() - points[3].x()) > toleranceX
        && std::abs(points[0].y() - points[3].y()) > toleranceY;
}

std::optional<QPoint> FixedBoxCorner(const std::vector<QPoint> &points, int selected)
{
    if (points.size() == 1)
        return points[0];
    // With four points, dragging handle 1 keeps P2. With a single point the handle number is not
    // looked at.
    if (points.size() == 4 && selected >= 0 && selected <= 3)
        return points[size_t(3 - selected)];
    return std::nullopt;
}

void FlipBox(std::vector<QPoint> &points, bool vertical, int width, int height)
{
    if (points.size() != 4)
        return;
    // The mirror takes 0 to the full width or height, not to one less, so coordinates are edges
    // between pixels and flipping twice restores them.
    for (QPoint &p : points) {
        if (vertical)
            p.setY(height - p.y());
        else
            p.setX(width - p.x());
    }
    // Mirroring swaps the sides, so the corners are sorted again. In an image 100 wide, (10,
    // 40)-(30, 20) flipped across gives x 90 and 70, and is stored as P0 = (70, 40), P3 = (90,
    // 20).
    const int left = std::min(points[0].x(), points[3].x());
    const int right = std::max(points[0].x(), points[3].x());
    const int top = std::min(points[0].y(), points[3].y());
    const int bottom = std::max(points[0].y(), points[3].y());
    points = BoxFromCorners(QPoint(left, bottom), QPoint(right, top));
}

void TurnBox(std::vector<QPoint> &points, bool direction, int width, int height)
{
    if (points.size() != 4)
        return;
    // Only the centre turns; w stays across and h stays down. Image 200 x 100, box (20, 30)-(60,
    // 10), direction clear: the centre (40, 20) goes to (80, 40), and the box becomes (60,
    // 50)-(100, 30).
    const double t = (direction ? -90.0 : 90.0) * kPi / 180.0;
    const QPoint p0 = points[0];
    const QPoint p3 = points[3];
    const int w = std::abs(p3.x() - p0.x());
    const int h = std::abs(p3.y() - p0.y());
    // The offset is taken from the centre of the old image and added below to the centre of the
    // new one, whose half sizes are height / 2 across and width / 2 down.
    const double mx = (p0.x() + p3.x()) * 0.5 - width * 0.5;
    const double my = (p0.y() + p3.y()) * 0.5 - height * 0.5;
    // All terms are multiples of a half, so the sum often falls on a whole number; there the tiny
    // error from kPi decides which way the truncation goes.
    const int cx = trunc(std::cos(t) * mx - std::sin(t) * my + height * 0.5 + 0.5);
    const int cy = trunc(std::sin(t) * mx + std::cos(t) * my + width * 0.5 + 0.5);
    const QPoint first(cx - trunc(w * 0.5), cy + trunc(h * 0.5));
    // Doubling the truncated half makes a side even, 41 becoming 40, so further turns take nothing
    // more from it.
    const int w2 = 2 * std::abs(cx - first.x());
    const int h2 = 2 * std::abs(cy - first.y());
    points = BoxFromCorners(first, QPoint(first.x() + w2, first.y() - h2));
}

platform::Rect NormalizedBox(QPoint a, QPoint b)
{
    return platform::Rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                          std::max(a.y(), b.y()));
}

QRect NoteBoxAcross(const QRect &placed, int line, int word, const QRect &room)
{
    QRect box = placed;
    if (room.isEmpty()) {
        box.setWidth(std::max({placed.width(), line, word}));
        return box;
    }
    const int toRight = std::max(0, room.right() + 1 - placed.left());
    int width = std::max(placed.width(), std::min(line, toRight));
    width = std::max(width, std::min(word, room.width()));
    box.setWidth(width);
    // What it grew by stays in the room: the box moves left, never past the room's left edge nor
    // further than it grew.
    if (box.right() > room.right() && box.right() > placed.right()) {
        // A box placed partly beyond the room gives back only its growth, not its placed overhang.
        // One that starts left of the room gets a negative value here and is not moved.
        const int back = std::min(box.right() - std::max(room.right(), placed.right()), box.left() - room.left());
        if (back > 0)
            box.translate(-back, 0);
    }
    return box;
}

std::pair<int, int> NoteTextWidths(const QString &text, const std::function<qreal(const QString &)> &advance)
{
    // Widths are rounded up, so that a box of that many pixels is never narrower than the text
    // measured. Only the blank separates words; blanks at the start of a paragraph count towards
    // its line.
    int line = 0, word = 0;
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString &paragraph : text.split(kBreaks)) {
        qsizetype end = paragraph.size();
        while (end > 0 && paragraph.at(end - 1) == u' ')
            --end;
        line = std::max(line, int(std::ceil(advance(paragraph.left(end)))));
        for (const QString &w : paragraph.split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, int(std::ceil(advance(w))));
    }
    return {line, word};
}

QPolygon BoxSides(const platform::Rect &r)
{
    return QPolygon({QPoint(r.left, r.top), QPoint(r.right, r.top), QPoint(r.right, r.bottom), QPoint(r.left, r.bottom),
                     QPoint(r.left, r.top)});
}

double ArrowHeadSize(const platform::Rect &display, const platform::Rect &image, int base)
{
    double size = base;
    // A rectangle without area has no usable zoom and leaves the base. With base 10, zooms 2 and 3
    // give 20, and zooms below 1 still give 10.
    if (image.width() > 0 && image.height() > 0) {
        const double zx = double(display.width()) / image.width();
        const double zy = double(display.height()) / image.height();
        size = std::max(double(base), base * std::min(zx, zy));
    }
    return size;
}

std::pair<QPoint, QPoint> ArrowHeadTips(int x0, int y0, int x1, int y1, double size)
{
    const double a = annogeometry::ArrowDirection(QPointF(x0, y0), QPointF(x1, y1));
    const QPointF head(x1, y1);
    return {annogeometry::PointBackAlong(head, a - 25, size), annogeometry::PointBackAlong(head, a + 25, size)};
}

std::vector<QPoint> ShutterRectPoints(QPoint first, QPoint second)
{
    // The corners are numbered as in BoxFromCorners, so 3 - i is opposite here as well. The halves
    // cut towards zero: 0 and 5 have their middle at 2.
    const int x0 = first.x(), y0 = first.y(), x1 = second.x(), y1 = second.y();
    return {first,
            QPoint(x1, y0),
            QPoint(x0, y1),
            second,
            QPoint((x1 + x0) / 2, y0),
            QPoint(x0, (y0 + y1) / 2),
            QPoint(x1, (y0 + y1) / 2),
            QPoint((x0 + x1) / 2, y1)};
}

std::optional<std::pair<QPoint, QPoint>> ShutterRectDrag(const std::vector<QPoint> &points, int selected,
                                                         QPoint current)
{
    // One point and no handle is the first drag, which spans the rectangle from that point.
    if (points.size() == 1 && selected < 0)
        return std::make_pair(points[0], current);
    if (points.size() != 8 || selected < 0 || selected > 7)
        return std::nullopt;
    // An edge handle pairs a corner of the opposite edge with a point that takes one coordinate
    // from the drag. For (10, 10)-(50, 40), handle 6 dragged to (70, 99) gives (10, 10) and (70,
    // 40): the y of the drag is dropped.
    switch (selected) {
    case 4:
        return std::make_pair(points[2], QPoint(points[1].x(), current.y()));
    case 5:
        return std::make_pair(points[3], QPoint(current.x(), points[0].y()));
    case 6:
        return std::make_pair(points[0], QPoint(current.x(), points[3].y()));
    case 7:
        return std::make_pair(points[1], QPoint(points[2].x(), current.y()));
    default:
        return std::make_pair(points[size_t(3 - selected)], current);
    }
}

platform::Path ShutterMask(const platform::Rect &display, const platform::Path &shape)
{
    // Under the alternate rule, what lies in both the rectangle and a figure is covered twice and
    // stays unfilled, which cuts the opening. Another fill mode could fill it.
    platform::Path mask(platform::FillMode::Alternate);
    mask.addRectangle(QRectF(display.left, display.top, display.width(), display.height()));
    for (const QPolygonF &figure : shape.flatten()) {
        if (figure.size() >= 3)
            mask.addPolygon(figure);
    }
    return mask;
}

void RotateAboutImageCentre(std::vector<QPoint> &points, double angle, int width, int height)
{
    for (QPoint &p : points)
        p = annogeometry::RotatePointInImage(p, angle, width, height);
}

platform::Rect PointsBounds(const QPolygon &points)
{
    if (points.isEmpty())
        return {};
    // An integer polygon's bounding rectangle has the largest coordinates as its right and bottom,
    // so they are passed on without a + 1. A single point (5, 7) gives 5, 7, 5, 7.
    const QRect r = points.boundingRect();
    return platform::Rect(r.left(), r.top(), r.right(), r.bottom());
}

} // namespace basicgeo

// --- lines, grids and curves -------------------------------------------------------------
namespace linegeometry {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Lines on an edge of the rectangle count as inside it despite rounding.
constexpr double kEdgeSlack = 1e-6;

double validStep(double step)
{
    // addFamily divides by the step, so it must never be zero or negative.
    return step >= 1.0 ? step : 1.0; // also catches NaN
}

// One family: lines in direction dir at offsets phase + j x step along normal, from the
// centre c, for every j whose line meets the band of half width extent.
void addFamily(std::vector<QLineF> &out, const QRectF &r, QPointF c, QPointF dir, QPointF normal, double phase,
               double step, double extent, int maxLines, const QRectF &visible)
{
    const double slack = kEdgeSlack * std::max(1.0, extent);
    // With extent 50, phase -50 and step 30, j runs from 0 to 3, for offsets -50, -20, 10 and 40.
    // The slack keeps the line at -50, which lies right on the edge.
    double first = std::ceil((-extent - slack - phase) / step);
    double last = std::floor((extent + slack - phase) / step);
    if (!visible.isEmpty()) {
        // Only the lines that can cross what is seen: a grid stored far larger than the view
        // gives as many lines as the view holds, not as the grid does.
        double low = HUGE_VAL, high = -HUGE_VAL;
        // Distance along the normal is linear, so its extremes over the rectangle are at the
        // corners.
        for (const QPointF q : {visible.topLeft(), visible.topRight(), visible.bottomLeft(), visible.bottomRight()}) {
            const double o = QPointF::dotProduct(q - c, normal);
            low = std::min(low, o);
            high = std::max(high, o);
        }
        // One pixel of margin each side keeps lines that graze the view.
        first = std::max(first, std::ceil((low - 1 - phase) / step));
        last = std::min(last, std::floor((high + 1 - phase) / step));
    }
    // Written as a negation so that a NaN bound ends here too.
    if (!(first <= last))
        return;
    if (last - first + 1 > maxLines) {
        const double middle = std::round(-phase / step);
        first = std::max(first, middle - maxLines / 2);
        last = std::min(last, first + maxLines - 1);
    }
    // The index stays a double, as the range before the cut may exceed an int.
    for (double j = first; j <= last; ++j) {
        const double o = phase + j * step;
        QLineF line;
        if (ClipLineToRect(c + normal * o, dir, r, &line))
            out.push_back(line);
    }
}

} // namespace

bool ClipLineToRect(QPointF p, QPointF d, const QRectF &r, QLineF *out)
{
    // The line is p + d * t; each axis narrows the range of t that lies inside r, and an empty
    // range means a miss.
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    const double slack = kEdgeSlack * std::max({1.0, r.width(), r.height()});
    const auto clip = [&](double origin, double delta, double low, double high) {
        // A line parallel to this pair of edges never crosses them: it is inside or outside for
        // every t, and dividing by delta would blow up.
        if (std::fabs(delta) < 1e-12)
            return origin >= low - slack && origin <= high + slack;
        double a = (low - origin) / delta, b = (high - origin) / delta;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (d.isNull() || !clip(p.x(), d.x(), r.left(), r.right()) || !clip(p.y(), d.y(), r.top(), r.bottom()))
        return false;
    // A direction too small on both axes passes the null test yet narrows nothing, leaving t
    // infinite.
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return false;
    // A line accepted through the slack may lie a hair outside, so its ends are pulled onto r. The
    // output is written only on success.
    const auto inside = [&](QPointF q) {
        return QPointF(std::clamp(q.x(), r.left(), r.right()), std::clamp(q.y(), r.top(), r.bottom()));
    };
    *out = QLineF(inside(p + d * t0), inside(p + d * t1));
    return true;
}

QPointF GridSteps(float mm, float spacingX, float spacingY, float zoomX, float zoomY)
{
    const bool spaced = spacingX != 0 && spacingY != 0;
    if (!spaced || spacingX == spacingY) {
        // For 10 mm at spacing 0.5 both ways and zooms 2 and 3, s is 20 and both steps are 60.
        // With spacings 0.5 and 0.25 the steps are 40 and 120.
        const double s = spaced ? double(mm / spacingX) : double(mm);
        const double step = validStep(s * double(std::max(zoomX, zoomY)));
        return QPointF(step, step);
    }
    return QPointF(validStep(double(mm / spacingX) * zoomX), validStep(double(mm / spacingY) * zoomY));
}

std::vector<QLineF> GridLines(const QRectF &r, double angle, double stepX, double stepY, int maxLines,
                              const QRectF &visible)
{
    std::vector<QLineF> lines;
    if (r.width() < 0 || r.height() < 0)
        return lines;
    stepX = validStep(stepX);
    stepY = validStep(stepY);
    if (!std::isfinite(angle))
        angle = 0;
    const double a = std::fmod(angle, 360.0) * kDegToRad;
    const double cs = std::cos(a), sn = std::sin(a);
    // Rows run along u and are spaced along v; columns the other way round.
    const QPointF u(cs, sn), v(-sn, cs); // the turned x and y directions
    const double W = r.width(), H = r.height();
    const QPointF c = r.center();
    // Half the extent of r along each family's normal.
    const double alongV = (W * std::fabs(sn) + H * std::fabs(cs)) / 2;
    // These are the reach of r's corners from its centre: a 100 x 100 square turned by 45 degrees
    // reaches 70.7 both ways, against 50 unturned.
    const double alongU = (W * std::fabs(cs) + H * std::fabs(sn)) / 2;
    addFamily(lines, r, c, u, v, -H / 2, stepY, alongV, maxLines, visible);
    addFamily(lines, r, c, v, u, -W / 2, stepX, alongU, maxLines, visible);
    return lines;
}

int SegmentOfPiece(const std::vector<int> &counts, int k)
{
    long long sum = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        // With counts 3, 0, 2, piece 2 is in segment 0 and piece 3 in segment 2, the empty segment
        // being passed over. The wide sum cannot overflow where an int might.
        sum += counts[s];
        if (sum > k)
            return int(s);
    }
    return -1;
}

bool IsStrokeComplete(const std::vector<QPoint> &points, int second,
                      const std::function<bool(QPoint first, QPoint other)> &beyond)
{
    const int n = int(points.size());
    if (n < 3 || second < 0 || second >= n)
        return false;
    // Either point is enough, so a stroke that returns to its start still counts through its
    // middle point.
    return beyond(points[0], points[size_t(n / 2)]) || beyond(points[0], points[size_t(second)]);
}

} // namespace linegeometry
