// Self
#include "anno/general/general_geometry.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace generalgeo {

namespace {

// Turns clicked points, pixel spacings and zooms into the angles, lengths and figure points of the
// geometric tools, keeping no state between calls. For display points the per-axis scales come
// first, from MeasureFactors, and go into MeasuredAngle or OrthogonalAngle. Image points are
// scaled one by one with ToMillimetres before angles and distances are taken from them. Ring
// diameters likewise start from the step RingStep gives. Degenerate input ends in a fixed value,
// an empty list or false.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Rings this wide or wider are not drawn, as lines longer than 20000 pixels are not.
constexpr double kWidestRing = 40000;
constexpr int kMostRings = 1000;

bool differentSpacings(float x, float y)
{
    return x > 0 && y > 0 && x != y;
}

} // namespace

QString LevelAngleText(double degrees)
{
    QString text = QString::asprintf("%.2f", degrees);
    text.back() = QChar(0x00B0);
    return text;
}

QPointF MeasureFactors(const platform::Rect &display, const platform::Rect &image, float spacingX, float spacingY)
{
    if (!annogeometry::AreValidRects(display, image))
        return QPointF(1, 1);
    double kx = double(image.width()) / display.width();
    double ky = double(image.height()) / display.height();
    // Equal spacings would scale both axes alike, which changes no angle, so they are left out. An
    // image 1000 wide shown 500 wide gives kx = 2, and an x spacing of 0.5 against 0.8 in y makes
    // it 1.
    if (differentSpacings(spacingX, spacingY)) {
        kx *= spacingX;
        ky *= spacingY;
    }
    return QPointF(kx, ky);
}

double MeasuredAngle(QPointF v, QPointF p1, QPointF p2, QPointF factors)
{
    const double ax = (p1.x() - v.x()) * factors.x(), ay = (p1.y() - v.y()) * factors.y();
    const double bx = (p2.x() - v.x()) * factors.x(), by = (p2.y() - v.y()) * factors.y();
    // Without this test a ray of no length could read 180, since atan2 gives pi for a zero cross
    // product over a negative zero dot product.
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return 0;
    const double angle = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * kDegreesPerRadian;
    return std::isfinite(angle) ? angle : 0;
}

// A ring spacing of 10 with pixel spacings of 0.5 and zooms of 1 and 2 gives 20 / 0.5 x 2 = 80.
double RingStep(double ringSpacing, float spacingX, float spacingY, float zoomX, float zoomY)
{
    double step = 2 * ringSpacing;
    if (spacingX != 0 && spacingY != 0)
        step /= spacingX;
    return step * std::max(zoomX, zoomY);
}

std::vector<double> RingDiameters(double step, double circleWidth)
{
    std::vector<double> diameters;
    if (!std::isfinite(step) || step < 2)
        return diameters;
    int wider = 0;
    for (int n = 0; wider < 3 && n < kMostRings; ++n) {
        // Multiplied out, not summed, so rounding does not build up. Step 50 and width 120 give
        // 50, 100, 150, 200, 250.
        const double d = (n + 1) * step;
        if (d >= kWidestRing)
            break;
        diameters.push_back(d);
        if (d > circleWidth)
            ++wider;
    }
    return diameters;
}

double LevelAngle(QPoint i0, QPoint pi, bool vertical, bool sameViewAxis, float spacingX, float spacingY)
{
    if (sameViewAxis)
        return 90;
    const QPointF p = annogeometry::ToMeasureSpaceF(QPointF(pi - i0), spacingX, spacingY);
    const double along = std::fabs(vertical ? p.y() : p.x());
    const double across = std::fabs(vertical ? p.x() : p.y());
    if (along == 0 && across == 0)
        return 0;
    // Both parts are absolute, so the result stays within 0 to 90. An offset of (30, 40) reads
    // 53.1 against the horizontal and 36.9 against the vertical.
    return std::atan2(across, along) * kDegreesPerRadian;
}

// Only the lowest bit of rotationFlag counts. From (10, 20) to (40, 80), flag 0 gives E (25, 20)
// and F (25, 80); flag 1 gives (10, 50) and (40, 50).
DiscrepancyFigure DiscrepancyFigureOf(QPoint p0, QPoint p1, int rotationFlag)
{
    const int xm = (p0.x() + p1.x()) / 2;
    const int ym = (p0.y() + p1.y()) / 2;
    if (rotationFlag & 1)
        return {QPoint(p0.x(), ym), QPoint(p1.x(), ym), QPoint(xm, ym)};
    return {QPoint(xm, p0.y()), QPoint(xm, p1.y()), QPoint(xm, ym)};
}

double ReferenceHalfLength(const platform::Rect &view, int variant)
{
    return (variant == 1 ? view.width() : view.height()) / 3.0;
}

double PerpendicularHalfLength(double referenceHalfLength)
{
    return std::max(0.75 * referenceHalfLength, 50.0);
}

double OrthogonalAngle(QPointF a, QPointF b, int variant, QPointF factors)
{
    // Scaled before the normal is taken: under unequal factors a display normal would no longer
    // stand at right angles.
    const double dx = (b.x() - a.x()) * factors.x(), dy = (b.y() - a.y()) * factors.y();
    if (dx == 0 && dy == 0)
        return 0;
    // One of the two normals; the end the figure measures from is picked as it draws it.
    double ux = -dy, uy = dx;
    // The flip leaves ux at 0 or above here, and uy in the other variant, so the angle never
    // passes 90. A line along (10, 10) has the normal (-10, 10), flipped to (10, -10): 45 degrees.
    if (variant == 1) {
        if (ux < 0 || (ux == 0 && uy > 0)) {
            ux = -ux;
            uy = -uy;
        }
    } else if (uy < 0 || (uy == 0 && ux < 0)) {
        ux = -ux;
        uy = -uy;
    }
    const double rx = variant == 1 ? 1 : 0, ry = variant == 1 ? 0 : 1;
    return std::fabs(std::atan2(ux * ry - uy * rx, ux * rx + uy * ry)) * kDegreesPerRadian;
}

bool AreParallel(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const double ux = a2.x() - a1.x(), uy = a2.y() - a1.y();
    const double vx = b2.x() - b1.x(), vy = b2.y() - b1.y();
    const double cross = ux * vy - uy * vx;
    // Measured against both lengths, the limit applies to the sine of the angle, so long and short
    // lines are judged alike.
    return std::fabs(cross) <= 1e-9 * (std::hypot(ux, uy) * std::hypot(vx, vy)) || (ux == 0 && uy == 0)
        || (vx == 0 && vy == 0);
}

// The side of one line that m lies on picks the bounding end of the other line. False leaves
// sector untouched, and a null sector asks only whether there is one.
bool ChooseSector(QPoint m, QPoint a1, QPoint a2, QPoint b1, QPoint b2, Sector *sector)
{
    // Each line's ends by x (the first click first on a tie): left, right.
    if (a2.x() < a1.x())
        std::swap(a1, a2);
    if (b2.x() < b1.x())
        std::swap(b1, b2);
    const bool verticalA = a1.x() == a2.x(), verticalB = b1.x() == b2.x();
    if (verticalA && verticalB)
        return false;
    // The 0 for a vertical line is a filler: the branches below never use that line's slope.
    const double slopeA = verticalA ? 0 : double(a2.y() - a1.y()) / (a2.x() - a1.x());
    const double slopeB = verticalB ? 0 : double(b2.y() - b1.y()) / (b2.x() - b1.x());
    if (!verticalA && !verticalB && slopeA == slopeB)
        return false;
    // Compares m with the line's y at m's x; a point on the line counts as below.
    const auto below = [&m](QPoint p, double slope) { return m.y() - (p.y() + (m.x() - p.x()) * slope) >= 0; };
    // Upper and lower ends of a vertical line, by y.
    const auto upper = [](QPoint p, QPoint q) { return p.y() <= q.y() ? p : q; };
    const auto lower = [](QPoint p, QPoint q) { return p.y() <= q.y() ? q : p; };
    Sector s;
    s.vertex = annogeometry::GetIntersection(a1, a2, b1, b2);
    if (verticalA) {
        const bool belowB = below(b1, slopeB), left = m.x() <= a1.x();
        s.bit = belowB ? (left ? 1 : 2) : (left ? 4 : 8);
        s.endOnA = belowB ? lower(a1, a2) : upper(a1, a2);
        s.endOnB = left ? b1 : b2;
    } else if (verticalB) {
        const bool belowA = below(a1, slopeA), left = m.x() <= b1.x();
        s.bit = belowA ? (left ? 1 : 2) : (left ? 4 : 8);
        s.endOnA = left ? a1 : a2;
        s.endOnB = belowA ? lower(b1, b2) : upper(b1, b2);
    } else {
        const bool belowA = below(a1, slopeA), belowB = below(b1, slopeB);
        s.bit = belowA ? (belowB ? 1 : 2) : (belowB ? 4 : 8);
        // With the larger slope, a's right end lies below b and its left end above; otherwise they
        // swap. For slopes 1 and -1 crossing at (0, 0), m (10, 0) is above a and below b: bit 4,
        // ends a2 and b2.
        if (slopeA > slopeB) {
            s.endOnA = belowB ? a2 : a1;
            s.endOnB = belowA ? b1 : b2;
        } else {
            s.endOnA = belowB ? a1 : a2;
            s.endOnB = belowA ? b2 : b1;
        }
    }
    if (sector)
        *sector = s;
    return true;
}

// A dial 210 wide gets the radii 99 and 115. With sixDegrees 90, 7 o'clock lies at 120, or at 60
// when mirrored.
ClockTicks BuildClockTicks(int w, QPointF centre, double sixDegrees, bool mirrored)
{
    ClockTicks t;
    const float f = w < 120 ? 0.05f : 0.025f;
    const int rIn = std::max(1, annogeometry::truncToInt(w * (0.5f - f)));
    const int rOut = std::max(2, annogeometry::truncToInt(w * (0.5f + 2 * f)));
    int h = 6;
    float a = float(sixDegrees);
    for (int i = 0; i < 12; ++i) {
        const double r = a * 0.017453292519943295;
        t.inner[h - 1] = centre + rIn * QPointF(std::cos(r), std::sin(r));
        t.outer[h - 1] = centre + rOut * QPointF(std::cos(r), std::sin(r));
        // At most one turn comes off per hour: 390 is stored as 30, while exactly 360 stays.
        if (a > 360)
            a -= 360;
        else if (a < -360)
            a += 360;
        t.angle[h - 1] = a;
        h = h % 12 + 1;
        a += mirrored ? -30.0f : 30.0f;
    }
    return t;
}

// Equal spacings are applied too, unlike in MeasureFactors, because lengths are also taken from
// these points.
QPointF ToMillimetres(QPointF p, float spacingX, float spacingY)
{
    if (spacingX > 0 && spacingY > 0)
        return QPointF(p.x() * spacingX, p.y() * spacingY);
    return p;
}

bool CircleInMeasureSpace(QPoint a, QPoint b, QPoint c, float spacingX, float spacingY, QPointF *centre, double *radius)
{
    QPointF m;
    double r = 0;
    if (!annogeometry::GetCircumcircleF(ToMillimetres(QPointF(a), spacingX, spacingY),
                                        ToMillimetres(QPointF(b), spacingX, spacingY),
                                        ToMillimetres(QPointF(c), spacingX, spacingY), &m, &r)
        || !std::isfinite(r) || r <= 0)
        return false;
    // The image-space circle decides whether a circle is drawable at all.
    if (!annogeometry::GetCircumcircleRect(a, b, c, nullptr))
        return false;
    if (centre)
        *centre = m;
    if (radius)
        *radius = r;
    return true;
}

double AngleAt(QPointF a, QPointF b, QPointF c)
{
    return MeasuredAngle(a, b, c, QPointF(1, 1));
}

// With R from x 100 to 180 and the rim at x 130, state 0 gives the first head 50 and the second
// 30; state 1 swaps them.
double CoveredLength(const QRectF &R, QPointF rim, int rotateState, bool secondHead)
{
    const double left = R.x(), right = R.x() + R.width(), low = R.y(), high = R.y() + R.height();
    switch (rotateState) {
    case 0:
    case 2:
        return secondHead ? std::fabs(left - rim.x()) : std::fabs(right - rim.x());
    case 1:
    case 3:
        return secondHead ? std::fabs(right - rim.x()) : std::fabs(rim.x() - left);
    case 4:
    case 6:
        return secondHead ? std::fabs(rim.y() - high) : std::fabs(low - rim.y());
    case 5:
    case 7:
        return secondHead ? std::fabs(rim.y() - low) : std::fabs(rim.y() - high);
    default:
        return 0;
    }
}

double DistanceFromLine(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::fabs(dx * (a.y() - p.y()) - dy * (a.x() - p.x())) / length;
}

// Not clamped: on the segment (0, 0) to (10, 0), p (15, 3) gives 1.5. Callers must expect values
// outside 0 to 1 for points beyond the ends.
double ProjectionOnSegment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double squared = dx * dx + dy * dy;
    if (squared == 0)
        return -1;
    return ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / squared;
}

} // namespace generalgeo
