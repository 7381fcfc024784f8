#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QRectF>
// std
#include <limits>
#include <vector>
// Local
#include "platform/rect.h"
#include "view/cell/cross_line_data.h"

class CInstance;
struct _INSTANCE_ATTRIBUTE_INFO_;

// Plane geometry of images in patient space (millimetres): cross-reference lines, the 3-D
// cursor and the mappings between a cell's image area and its image frame. Two precisions
// meet here on purpose: corners and positions are doubles, planes, lines and intersections
// single precision (a corner is rounded to float when a line or plane is built from it).
//
// The image frame is bottom-up: x along the row, y counted from the last row upwards, so a
// row index r is y = rows - r. Pure value types and functions, any thread.

// Single-precision vector: direction, normal or point. All components +infinity is the
// "no intersection" marker (Invalid()).
struct CGeometryMathVector3D {
    float x = 0, y = 0, z = 0;
    CGeometryMathVector3D() = default;
    CGeometryMathVector3D(float ax, float ay, float az)
        : x(ax)
        , y(ay)
        , z(az)
    { }
    static CGeometryMathVector3D Invalid()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return {inf, inf, inf};
    }
    void Set(float ax, float ay, float az) { x = ax, y = ay, z = az; }
    // Exact comparison: a NaN component makes two vectors unequal.
    bool operator==(const CGeometryMathVector3D &b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const CGeometryMathVector3D &b) const { return !(*this == b); }
    bool IsInvalid() const { return *this == Invalid(); }
    // In place, without a guard: a zero vector becomes NaN.
    CGeometryMathVector3D &Normalize();
    CGeometryMathVector3D Cross(const CGeometryMathVector3D &b) const;
    CGeometryMathVector3D operator+(const CGeometryMathVector3D &b) const { return {x + b.x, y + b.y, z + b.z}; }
    CGeometryMathVector3D operator-(const CGeometryMathVector3D &b) const { return {x - b.x, y - b.y, z - b.z}; }
    CGeometryMathVector3D operator/(float s) const { return {x / s, y / s, z / s}; }
    float Dot(const CGeometryMathVector3D &b) const { return x * b.x + y * b.y + z * b.z; }
    float Length() const;
};
CGeometryMathVector3D operator*(float s, const CGeometryMathVector3D &v);

// Double-precision point in patient space.
struct CGeometryMathPoint3D {
    double x = 0, y = 0, z = 0;
    CGeometryMathPoint3D() = default;
    CGeometryMathPoint3D(double ax, double ay, double az)
        : x(ax)
        , y(ay)
        , z(az)
    { }
    void Clear() { x = y = z = 0; }
    bool Equals(const CGeometryMathPoint3D &b) const { return x == b.x && y == b.y && z == b.z; }
    CGeometryMathPoint3D operator+=(const CGeometryMathPoint3D &b)
    {
        x += b.x, y += b.y, z += b.z;
        return *this;
    }
    CGeometryMathVector3D ToVector() const { return {float(x), float(y), float(z)}; }
};

// The corners of one image: 0 top-left (the image position), 1 top-right, 2 bottom-right,
// 3 bottom-left.
struct CGeometryMathQuad3D {
    CGeometryMathPoint3D corners[4];
    void Clear() { *this = CGeometryMathQuad3D(); }
    // No two corners exactly equal.
    bool IsValid() const;
    double GetMaxX() const;
    double GetMaxY() const;
    double GetMaxZ() const;
    double GetMinX() const;
    double GetMinY() const;
    double GetMinZ() const;
};

// Rows: row direction, column direction, slice normal.
struct CGeometryMathMatrix3D {
    CGeometryMathPoint3D rows[3];
};

struct CGeometryMathLine3D {
    CGeometryMathVector3D direction; // unit length from SetFromPoints, raw from a plane cut
    CGeometryMathVector3D point;
    CGeometryMathLine3D() = default;
    CGeometryMathLine3D(const CGeometryMathVector3D &d, const CGeometryMathVector3D &p)
        : direction(d)
        , point(p)
    { }
    void SetFromPoints(const CGeometryMathVector3D &a, const CGeometryMathVector3D &b);
    CGeometryMathVector3D GetPoint() const { return point; }
    // The point of this line nearest the crossing as the first non-zero component of
    // d1 x d2 decides it (skew lines are not detected); the invalid marker for parallel lines.
    CGeometryMathVector3D Intersect(const CGeometryMathLine3D &other) const;
};

// normal . x + d = 0.
struct CGeometryMathPlane3D {
    CGeometryMathVector3D normal {0, 0, 1};
    float d = 0;
    float length = 1;
    float distance = 0;
    void SetFromNormalAndPoint(const CGeometryMathVector3D &n, const CGeometryMathVector3D &p);
    void SetFromPoints(const CGeometryMathVector3D &p0, const CGeometryMathVector3D &p1,
                       const CGeometryMathVector3D &p2);
    float GetD() const { return d; }
    // The line both planes share; direction and point are the invalid marker when the
    // normals are parallel.
    CGeometryMathLine3D Intersect(const CGeometryMathPlane3D &other) const;
};

// Tolerance of the point-in-image test, millimetres.
inline constexpr float kQuadTolerance = 0.01f;

class CGeometryMath {
public:
    static CGeometryMathPoint3D GetImagePosition(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    static CGeometryMathMatrix3D GetOrientationMatrix(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    static CGeometryMathQuad3D GetImageCorners(const _INSTANCE_ATTRIBUTE_INFO_ &record);

    // Edges 0->1, 1->2, 2->3, 3->0, built from the corners rounded to single precision.
    static CGeometryMathLine3D GetTopEdgeLine(const CGeometryMathQuad3D &q);
    static CGeometryMathLine3D GetRightEdgeLine(const CGeometryMathQuad3D &q);
    static CGeometryMathLine3D GetBottomEdgeLine(const CGeometryMathQuad3D &q);
    static CGeometryMathLine3D GetLeftEdgeLine(const CGeometryMathQuad3D &q);
    // The plane through corners 0, 1 and 3: the slice normal.
    static CGeometryMathPlane3D GetPlane(const CGeometryMathQuad3D &q);

    // The point lies in the image: its in-plane coordinates along the top and the left edge
    // are within the edges' lengths, each widened by kQuadTolerance. The invalid marker and
    // NaN are outside.
    static bool IsPointInQuadBox(const CGeometryMathVector3D &p, const CGeometryMathQuad3D &q);
    // Cuts line with the four edges of a, in edge order, and appends every cut that lies in
    // both a and b; true once the list holds two points (callers empty it first).
    static bool IntersectWithQuads(const CGeometryMathQuad3D &a, const CGeometryMathQuad3D &b,
                                   const CGeometryMathLine3D &line, std::vector<CGeometryMathVector3D> &points);
    static bool HasCrossReferenceLine(const CGeometryMathQuad3D &a, const CGeometryMathQuad3D &b);
    // Centre of the corners; (0,0,0) for a quad with two equal corners.
    static CGeometryMathVector3D PointFromCorners(const CGeometryMathQuad3D &q);

    // Patient axes to image axes (M v), and back (M^T v).
    static CGeometryMathPoint3D MultiplyMatrix(const CGeometryMathMatrix3D &m, const CGeometryMathPoint3D &v);
    static CGeometryMathPoint3D MultiplyTransposed(const CGeometryMathMatrix3D &m, const CGeometryMathPoint3D &v);
    static CGeometryMathQuad3D RotateCorners(const CGeometryMathMatrix3D &m, const CGeometryMathQuad3D &q);
    static CGeometryMathQuad3D RotateCornersTransposed(const CGeometryMathMatrix3D &m, const CGeometryMathQuad3D &q);

    // A rectangle of the image frame (x, y its top edge, extending down to y - height) and a
    // point, in patient space. Pixel centres lie at (p + 0.5) x spacing; sx and sy are the
    // spacings along x (columns) and y (rows).
    static CGeometryMathQuad3D ImageRectToPatient(const QRectF &rect, const CGeometryMathPoint3D &position,
                                                  const CGeometryMathMatrix3D &orientation, int rows, float sx,
                                                  float sy);
    static CGeometryMathPoint3D ImagePointToPatient(const QPointF &point, const CGeometryMathPoint3D &position,
                                                    const CGeometryMathMatrix3D &orientation, int rows, float sx,
                                                    float sy);

    // Image frame (source rect S, bottom-up) to client pixels of the image area D and back.
    // The integer forms truncate toward zero.
    static QPoint ImageToScreen(QPoint p, const platform::Rect &d, const platform::Rect &s);
    static QPointF ImagePointFToScreen(QPointF p, const platform::Rect &d, const platform::Rect &s);
    static QPoint ScreenToImage(QPoint p, const platform::Rect &d, const platform::Rect &s);
    static QPointF ScreenPointFToImage(QPointF p, const platform::Rect &d, const platform::Rect &s);
    // Location: the image of the rectangle's top-left, which is its top edge in the frame.
    static QRectF ScreenRectToImage(const QRectF &r, const platform::Rect &d, const platform::Rect &s);
};

// The slice normal's components of row cosines (rx, ry, rz) and column cosines (cx, cy, cz):
// (ry cz - rz cy, rz cx - rx cz, rx cy - ry cx) = (p s - q r) with the matching pairs; the
// second variant gives q r - p s.
double CalcCrossProductComponent(const double &p, const double &q, const double &r, const double &s);
double CalcCrossProductComponent2(const double &p, const double &q, const double &r, const double &s);

// Image point (image rect I, bottom-up) to the screen point in the image area D.
QPointF MapImageToScreenF(const QPointF &point, const platform::Rect &d, const platform::Rect &i);

// The line along which the plane of the reference image cuts the image of the cell, in the
// cell image's frame: pixels x = X / sx + 0.5 and y = rows - (Y / sy + 0.5), with the spacing
// of the cell's image ((1, 1) without one). The reset line (false) when both images lie in
// one plane, the planes do not cut, or the cut misses either image.
bool ComputeCrossLine(_CROSS_LINE_DATA_ &out, int seriesIndex, const CInstance &reference, const CInstance &own);
