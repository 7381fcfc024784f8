/*
 * Computes where image planes cut each other in space and converts points between patient space,
 * the image frame and the screen. Corners become edge lines and planes; two planes give a line,
 * and cutting that line with the edges gives the end points of a cross-reference line.
 * ComputeCrossLine runs this whole path in the axes of the cell's image and turns the two ends
 * into pixels. The screen mappings stand apart from it and only scale, shift and flip between two
 * rectangles. Parallel planes or lines travel through the steps as the infinite marker, which has
 * to be tested before a result is used.
 */
#include "view/cell/geometry_math.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"

CGeometryMathVector3D &CGeometryMathVector3D::Normalize()
{
    // (3, 0, 4) has length 5, so k is 0.2 and the result is (0.6, 0, 0.8). The NaN of a zero
    // vector is not the infinite marker, so IsInvalid() does not catch it.
    const float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    x *= k, y *= k, z *= k;
    return *this;
}

CGeometryMathVector3D CGeometryMathVector3D::Cross(const CGeometryMathVector3D &b) const
{
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
}

float CGeometryMathVector3D::Length() const
{
    return std::sqrt(Dot(*this));
}

CGeometryMathVector3D operator*(float s, const CGeometryMathVector3D &v)
{
    return {s * v.x, s * v.y, s * v.z};
}

bool CGeometryMathQuad3D::IsValid() const
{
    // Compares the six pairs of corners exactly. IsPointInQuadBox relies on this before it divides
    // by the edge lengths.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (corners[i].Equals(corners[j]))
                return false;
    return true;
}

namespace {

// Starts from corner 0 and replaces it only by a strictly better value. A NaN in corner 0
// therefore stays, while one in a later corner is passed over.
template<class Pick, class Compare> double extreme(const CGeometryMathQuad3D &q, Pick pick, Compare better)
{
    double v = pick(q.corners[0]);
    for (int i = 1; i < 4; ++i)
        if (better(pick(q.corners[i]), v))
            v = pick(q.corners[i]);
    return v;
}

constexpr auto px = [](const CGeometryMathPoint3D &p) { return p.x; };
constexpr auto py = [](const CGeometryMathPoint3D &p) { return p.y; };
constexpr auto pz = [](const CGeometryMathPoint3D &p) { return p.z; };

} // namespace

double CGeometryMathQuad3D::GetMaxX() const
{
    return extreme(*this, px, std::greater<>());
}
double CGeometryMathQuad3D::GetMaxY() const
{
    return extreme(*this, py, std::greater<>());
}
double CGeometryMathQuad3D::GetMaxZ() const
{
    return extreme(*this, pz, std::greater<>());
}
double CGeometryMathQuad3D::GetMinX() const
{
    return extreme(*this, px, std::less<>());
}
double CGeometryMathQuad3D::GetMinY() const
{
    return extreme(*this, py, std::less<>());
}
double CGeometryMathQuad3D::GetMinZ() const
{
    return extreme(*this, pz, std::less<>());
}

void CGeometryMathLine3D::SetFromPoints(const CGeometryMathVector3D &a, const CGeometryMathVector3D &b)
{
    // With a unit direction, the parameter t that Intersect finds for this line is a distance in
    // millimetres from a.
    direction = b - a;
    direction.Normalize();
    point = a;
}

// Solves point + t * direction = other.point + s * other.direction. The cross product with
// other.direction removes s and leaves t * b = a, so one non-zero component of b gives t. For the
// x axis and a line through (5, -3, 0) along y, a is (0, 0, 5), b is (0, 0, 1) and the cut is (5,
// 0, 0). The length of other.direction cancels out, so it need not be a unit vector.
CGeometryMathVector3D CGeometryMathLine3D::Intersect(const CGeometryMathLine3D &other) const
{
    const CGeometryMathVector3D a = (other.point - point).Cross(other.direction);
    const CGeometryMathVector3D b = direction.Cross(other.direction);
    // Only an exact zero counts as parallel; nearly parallel lines still give a point, which may
    // lie far away.
    if (std::fabs(b.x) == 0.0f && std::fabs(b.y) == 0.0f && std::fabs(b.z) == 0.0f)
        return CGeometryMathVector3D::Invalid();
    const float t = b.x != 0.0f ? a.x / b.x : b.y != 0.0f ? a.y / b.y : a.z / b.z;
    return point + t * direction;
}

// The normal may have any length but zero: d scales with it, and distance is the signed distance
// of the plane from the origin along the normal. Normal (0, 0, 2) through (0, 0, 3) gives length
// 2, d -6 and distance 3.
void CGeometryMathPlane3D::SetFromNormalAndPoint(const CGeometryMathVector3D &n, const CGeometryMathVector3D &p)
{
    normal = n;
    length = n.Length();
    d = -n.Dot(p);
    distance = -d / length;
}

void CGeometryMathPlane3D::SetFromPoints(const CGeometryMathVector3D &p0, const CGeometryMathVector3D &p1,
                                         const CGeometryMathVector3D &p2)
{
    // The order of the points sets the side the normal points to. Points on one line give a zero
    // cross product, and Normalize then makes the plane NaN.
    CGeometryMathVector3D n = (p1 - p0).Cross(p2 - p0);
    n.Normalize();
    SetFromNormalAndPoint(n, p0);
}

CGeometryMathLine3D CGeometryMathPlane3D::Intersect(const CGeometryMathPlane3D &other) const
{
    // The shared line is perpendicular to both normals. For unit normals the length of u is the
    // sine of the angle between the planes.
    const CGeometryMathVector3D u = normal.Cross(other.normal);
    if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f)
        return CGeometryMathLine3D(CGeometryMathVector3D::Invalid(), CGeometryMathVector3D::Invalid());
    // This is the point of the shared line nearest the origin. For the planes x = 2 and y = 3, d
    // is -2 and other.d is -3, u is (0, 0, 1), and p becomes (2, 3, 0).
    const CGeometryMathVector3D p = (other.d * normal - d * other.normal).Cross(u) / u.Dot(u);
    return CGeometryMathLine3D(u, p);
}

CGeometryMathPoint3D CGeometryMath::GetImagePosition(const _INSTANCE_ATTRIBUTE_INFO_ &r)
{
    return {r.imagePosition[0], r.imagePosition[1], r.imagePosition[2]};
}

// The rows are taken as stored, neither normalized nor checked. MultiplyTransposed undoes
// MultiplyMatrix only while they are perpendicular unit vectors.
CGeometryMathMatrix3D CGeometryMath::GetOrientationMatrix(const _INSTANCE_ATTRIBUTE_INFO_ &r)
{
    CGeometryMathMatrix3D m;
    m.rows[0] = {r.imageOrientation[0], r.imageOrientation[1], r.imageOrientation[2]};
    m.rows[1] = {r.imageOrientation[3], r.imageOrientation[4], r.imageOrientation[5]};
    m.rows[2] = {r.normal[0], r.normal[1], r.normal[2]};
    return m;
}

CGeometryMathQuad3D CGeometryMath::GetImageCorners(const _INSTANCE_ATTRIBUTE_INFO_ &r)
{
    CGeometryMathQuad3D q;
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {r.cornerX[i], r.cornerY[i], r.cornerZ[i]};
    return q;
}

namespace {

// The result is an endless line; that a cut lies between the two corners has to be tested
// separately, as IntersectWithQuads does.
CGeometryMathLine3D edge(const CGeometryMathQuad3D &q, int from, int to)
{
    CGeometryMathLine3D line;
    line.SetFromPoints(q.corners[from].ToVector(), q.corners[to].ToVector());
    return line;
}

} // namespace

CGeometryMathLine3D CGeometryMath::GetTopEdgeLine(const CGeometryMathQuad3D &q)
{
    return edge(q, 0, 1);
}
CGeometryMathLine3D CGeometryMath::GetRightEdgeLine(const CGeometryMathQuad3D &q)
{
    return edge(q, 1, 2);
}
CGeometryMathLine3D CGeometryMath::GetBottomEdgeLine(const CGeometryMathQuad3D &q)
{
    return edge(q, 2, 3);
}
CGeometryMathLine3D CGeometryMath::GetLeftEdgeLine(const CGeometryMathQuad3D &q)
{
    return edge(q, 3, 0);
}

CGeometryMathPlane3D CGeometryMath::GetPlane(const CGeometryMathQuad3D &q)
{
    CGeometryMathPlane3D plane;
    plane.SetFromPoints(q.corners[0].ToVector(), q.corners[1].ToVector(), q.corners[3].ToVector());
    return plane;
}

// Projects the offset from corner 0 onto the top and the left edge and compares each result with
// that edge's length. On a 200 mm edge, 200.005 is still inside and 200.02 is not. The distance
// from the image's plane is not measured, so p should already lie in that plane.
bool CGeometryMath::IsPointInQuadBox(const CGeometryMathVector3D &p, const CGeometryMathQuad3D &q)
{
    // Equal corners could make an edge length zero, and the divisions below need both lengths.
    if (p.IsInvalid() || !q.IsValid())
        return false;
    // An axis-aligned box of the corners would take points beside an oblique image for
    // points on it: measure along the image's own edges instead.
    const CGeometryMathPoint3D &c0 = q.corners[0];
    const double ux = q.corners[1].x - c0.x, uy = q.corners[1].y - c0.y, uz = q.corners[1].z - c0.z;
    const double vx = q.corners[3].x - c0.x, vy = q.corners[3].y - c0.y, vz = q.corners[3].z - c0.z;
    const double lu = std::sqrt(ux * ux + uy * uy + uz * uz);
    const double lv = std::sqrt(vx * vx + vy * vy + vz * vz);
    const double dx = double(p.x) - c0.x, dy = double(p.y) - c0.y, dz = double(p.z) - c0.z;
    const double u = (dx * ux + dy * uy + dz * uz) / lu;
    const double v = (dx * vx + dy * vy + dz * vz) / lv;
    const double tol = double(kQuadTolerance);
    // NaN fails every comparison.
    return u >= -tol && u <= lu + tol && v >= -tol && v <= lv + tol;
}

bool CGeometryMath::IntersectWithQuads(const CGeometryMathQuad3D &a, const CGeometryMathQuad3D &b,
                                       const CGeometryMathLine3D &line, std::vector<CGeometryMathVector3D> &points)
{
    // The order of the edges decides the order of the points, and so which end ComputeCrossLine
    // reports first.
    const CGeometryMathLine3D edges[4]
        = {GetTopEdgeLine(a), GetRightEdgeLine(a), GetBottomEdgeLine(a), GetLeftEdgeLine(a)};
    for (const CGeometryMathLine3D &e : edges) {
        // The edge is the line being solved for, so the cut lies on the edge of a. An edge
        // parallel to the line gives the marker, which the box test rejects.
        const CGeometryMathVector3D p = e.Intersect(line);
        if (IsPointInQuadBox(p, a) && IsPointInQuadBox(p, b))
            points.push_back(p);
        // Tested after each edge, so a list that starts empty never grows past two points.
        if (points.size() >= 2)
            return true;
    }
    return false;
}

// Only the edges of a are cut, so the order of the arguments matters: when the outline of a passes
// wholly outside b, the answer is false.
bool CGeometryMath::HasCrossReferenceLine(const CGeometryMathQuad3D &a, const CGeometryMathQuad3D &b)
{
    const CGeometryMathLine3D line = GetPlane(a).Intersect(GetPlane(b));
    if (line.direction.IsInvalid() || line.point.IsInvalid())
        return false;
    std::vector<CGeometryMathVector3D> points;
    return IntersectWithQuads(a, b, line, points);
}

CGeometryMathVector3D CGeometryMath::PointFromCorners(const CGeometryMathQuad3D &q)
{
    if (!q.IsValid())
        return {};
    float sx = 0, sy = 0, sz = 0;
    // The sums are rounded to single precision after each corner, so the last digits can depend on
    // the corner order.
    for (const CGeometryMathPoint3D &c : q.corners) {
        sx = float(double(sx) + c.x);
        sy = float(double(sy) + c.y);
        sz = float(double(sz) + c.z);
    }
    return {float(sx / 4.0), float(sy / 4.0), float(sz / 4.0)};
}

CGeometryMathPoint3D CGeometryMath::MultiplyMatrix(const CGeometryMathMatrix3D &m, const CGeometryMathPoint3D &v)
{
    // Each component is the length of v along one row, which gives coordinates along the row
    // direction, the column direction and the normal.
    const auto dot = [&](const CGeometryMathPoint3D &r) { return r.x * v.x + r.y * v.y + r.z * v.z; };
    return {dot(m.rows[0]), dot(m.rows[1]), dot(m.rows[2])};
}

CGeometryMathPoint3D CGeometryMath::MultiplyTransposed(const CGeometryMathMatrix3D &m, const CGeometryMathPoint3D &v)
{
    const CGeometryMathPoint3D *r = m.rows;
    // Adds up the rows weighted by v. With rows (0, 1, 0), (0, 0, 1), (1, 0, 0), the image vector
    // (2, 3, 0) becomes (0, 2, 3), and MultiplyMatrix turns that back into (2, 3, 0).
    return {v.x * r[0].x + v.y * r[1].x + v.z * r[2].x, v.x * r[0].y + v.y * r[1].y + v.z * r[2].y,
            v.x * r[0].z + v.y * r[1].z + v.z * r[2].z};
}

CGeometryMathQuad3D CGeometryMath::RotateCorners(const CGeometryMathMatrix3D &m, const CGeometryMathQuad3D &q)
{
    CGeometryMathQuad3D out;
    for (int i = 0; i < 4; ++i)
        out.corners[i] = MultiplyMatrix(m, q.corners[i]);
    return out;
}

CGeometryMathQuad3D CGeometryMath::RotateCornersTransposed(const CGeometryMathMatrix3D &m, const CGeometryMathQuad3D &q)
{
    CGeometryMathQuad3D out;
    for (int i = 0; i < 4; ++i)
        out.corners[i] = MultiplyTransposed(m, q.corners[i]);
    return out;
}

CGeometryMathPoint3D CGeometryMath::ImagePointToPatient(const QPointF &point, const CGeometryMathPoint3D &position,
                                                        const CGeometryMathMatrix3D &orientation, int rows, float sx,
                                                        float sy)
{
    // The centre of the pixel, not the spacing's corner plus half a millimetre.
    const double u = (double(point.x()) + 0.5) * sx;
    // Turns the bottom-up y into a distance down the columns. With 512 rows and a spacing of 0.5,
    // y = 512 gives 0.25 and y = 510 gives 1.25.
    const double v = (double(rows) - double(point.y()) + 0.5) * sy;
    CGeometryMathPoint3D p = MultiplyTransposed(orientation, {u, v, 0.0});
    p += position;
    return p;
}

CGeometryMathQuad3D CGeometryMath::ImageRectToPatient(const QRectF &rect, const CGeometryMathPoint3D &position,
                                                      const CGeometryMathMatrix3D &orientation, int rows, float sx,
                                                      float sy)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Subtracts the height because y grows upwards. The order is that of CGeometryMathQuad3D, so
    // the edge and plane functions can take the result.
    const QPointF corners[4] = {{x, y}, {x + w, y}, {x + w, y - h}, {x, y - h}};
    CGeometryMathQuad3D q;
    for (int i = 0; i < 4; ++i)
        q.corners[i] = ImagePointToPatient(corners[i], position, orientation, rows, sx, sy);
    return q;
}

namespace {

// A ratio of two integer sizes as the mappings form it: double quotient of the divisor
// rounded to single precision, rounded to single precision.
float ratio(int numerator, int denominator)
{
    // A zero denominator is not caught here and gives infinity or NaN, so the rectangle mapped
    // from needs a width and height other than zero.
    return float(double(numerator) / double(float(denominator)));
}

} // namespace

// Scales x and y separately and flips y, since s.top is the lowest row of the source. With D 200 x
// 100 at (10, 20) and S 100 x 50 at (0, 0), the factors are 2 and (30, 10) goes to (70, 100).
QPointF CGeometryMath::ImagePointFToScreen(QPointF p, const platform::Rect &d, const platform::Rect &s)
{
    const float fx = ratio(d.width(), s.width());
    const float fy = ratio(d.height(), s.height());
    const float x = (float(p.x()) - float(s.left)) * fx + float(d.left);
    const float y = float(d.height()) - (float(p.y()) - float(s.top)) * fy + float(d.top);
    return {x, y};
}

// Inverse of ImagePointFToScreen up to rounding: with the same rectangles the factors are 0.5 and
// (70, 100) returns to (30, 10).
QPointF CGeometryMath::ScreenPointFToImage(QPointF p, const platform::Rect &d, const platform::Rect &s)
{
    const float gx = ratio(s.width(), d.width());
    const float gy = ratio(s.height(), d.height());
    const float x = (float(p.x()) - float(d.left)) * gx + float(s.left);
    const float y = float(s.height()) - (float(p.y()) - float(d.top)) * gy + float(s.top);
    return {x, y};
}

QPoint CGeometryMath::ImageToScreen(QPoint p, const platform::Rect &d, const platform::Rect &s)
{
    const QPointF f = ImagePointFToScreen(QPointF(p), d, s);
    return {int(std::trunc(f.x())), int(std::trunc(f.y()))};
}

QPoint CGeometryMath::ScreenToImage(QPoint p, const platform::Rect &d, const platform::Rect &s)
{
    const QPointF f = ScreenPointFToImage(QPointF(p), d, s);
    // Truncation sends both -0.5 and 0.5 to 0, so a point just outside the area can land on pixel
    // 0.
    return {int(std::trunc(f.x())), int(std::trunc(f.y()))};
}

QRectF CGeometryMath::ScreenRectToImage(const QRectF &r, const platform::Rect &d, const platform::Rect &s)
{
    const QPointF a = ScreenPointFToImage(r.topLeft(), d, s);
    const QPointF b = ScreenPointFToImage(QPointF(r.x() + r.width(), r.y()), d, s);
    const QPointF c = ScreenPointFToImage(QPointF(r.x(), r.y() + r.height()), d, s);
    // The screen's lower edge has the smaller y in the frame, hence a.y() - c.y() for a positive
    // height. The lower edge of the result is y - height, not QRectF::bottom(); ImageRectToPatient
    // reads rectangles the same way.
    return QRectF(a.x(), a.y(), b.x() - a.x(), a.y() - c.y());
}

double CalcCrossProductComponent(const double &p, const double &q, const double &r, const double &s)
{
    return p * s - q * r;
}

double CalcCrossProductComponent2(const double &p, const double &q, const double &r, const double &s)
{
    return q * r - p * s;
}

QPointF MapImageToScreenF(const QPointF &point, const platform::Rect &d, const platform::Rect &i)
{
    // An empty image rectangle has no scale; the corner of the area is returned instead of
    // dividing by zero.
    if (i.width() == 0 || i.height() == 0)
        return QPointF(d.left, d.top);
    // The same mapping as ImagePointFToScreen, but kept in double precision throughout.
    const double x = (point.x() - i.left) * d.width() / i.width() + d.left;
    const double y = d.top + d.height() - (point.y() - i.top) * d.height() / i.height();
    return {x, y};
}

bool ComputeCrossLine(_CROSS_LINE_DATA_ &out, int seriesIndex, const CInstance &reference, const CInstance &own)
{
    // Reset comes first so that each early return leaves the line cleared.
    out.Reset();
    const _INSTANCE_ATTRIBUTE_INFO_ *ref = reference.GetAttributeInfo();
    const _INSTANCE_ATTRIBUTE_INFO_ *mine = own.GetAttributeInfo();
    const _INSTANCE_PIXEL_DATA_ *pixels = own.GetPixelData();
    if (!ref || !mine || !pixels || own.IsSamePlane(*ref))
        return false;
    // Both images in the axes of the cell's image: its position at the origin, its row along
    // x, its column along y.
    const CGeometryMathPoint3D origin = CGeometryMath::GetImagePosition(*mine);
    const CGeometryMathMatrix3D axes = CGeometryMath::GetOrientationMatrix(*mine);
    // Subtracts the origin in double precision before planes and lines round to float, so large
    // patient coordinates cost less accuracy. The subtraction has to precede the rotation, because
    // origin is given in patient axes.
    const auto moved = [&](const _INSTANCE_ATTRIBUTE_INFO_ &r) {
        CGeometryMathQuad3D q = CGeometryMath::GetImageCorners(r);
        for (CGeometryMathPoint3D &c : q.corners)
            c = {c.x - origin.x, c.y - origin.y, c.z - origin.z};
        return CGeometryMath::RotateCorners(axes, q);
    };
    const CGeometryMathQuad3D refQuad = moved(*ref);
    const CGeometryMathQuad3D ownQuad = moved(*mine);
    const CGeometryMathLine3D line = CGeometryMath::GetPlane(refQuad).Intersect(CGeometryMath::GetPlane(ownQuad));
    if (line.direction.IsInvalid() || line.point.IsInvalid())
        return false;
    std::vector<CGeometryMathVector3D> points;
    // First the reference's edges are cut, which gives the ends of the part both images share. If
    // that yields fewer than two points, as when the reference reaches beyond the cell's image on
    // all sides, the cell image's own edges are cut and the line runs across the whole image.
    if (!CGeometryMath::IntersectWithQuads(refQuad, ownQuad, line, points)) {
        // A single point left from the first try would count towards the two.
        points.clear();
        if (!CGeometryMath::IntersectWithQuads(ownQuad, ownQuad, line, points))
            return false;
    }
    double sx = 1, sy = 1;
    // One unusable spacing resets both, so x and y are never scaled by a mix of real and default
    // values.
    if (!own.GetDetectorPixelSpacing(&sx, &sy) || sx <= 0 || sy <= 0)
        sx = sy = 1;
    // The frame of the image as stored: rows of the loaded descriptor.
    const int rows = pixels->LoadedInfo.Height;
    // In these axes p.x and p.y are millimetres along the row and down the column. With spacing
    // 0.5 and 512 rows, (10, 20) becomes x = 20.5 and y = 512 - 40.5 = 471.5.
    const auto pixel = [&](const CGeometryMathVector3D &p) {
        const double x = p.x / sx + 0.5;
        const double y = p.y / sy + 0.5;
        return QPointF(x, rows - y);
    };
    out.seriesIndex = seriesIndex;
    out.frameIndex = -1;
    // Both elements exist, because IntersectWithQuads returned true only with two points in the
    // list.
    out.first = pixel(points[0]);
    out.second = pixel(points[1]);
    return true;
}
