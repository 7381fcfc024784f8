#pragma once

// std
#include <vector>
// Qt
#include <QPointF>

// A natural cubic spline through control points, sampled as a polyline. Each pair of
// neighbouring points is joined by a cubic Hermite segment over t in 0..1; the tangents come
// from a tridiagonal system (second derivative continuous per unit chord length, zero at both
// ends) solved by exactly ten Jacobi sweeps, so a long segment next to a much shorter one gets
// the tenth iterate rather than the exact solution. Each segment is sampled every 8 units of
// its longer axis, at least once. Single-precision throughout, as the curves of the spine
// measurements were fitted with it; the units are the caller's (screen pixels for the curve
// line).
//
// Use: Init, ComputeTangents, CountCurvePoints, then GetCurvePoints into an array of that
// size. The end of segment i and the start of segment i + 1 are both written, so every inner
// control point appears twice.
class CCubicSpline {
public:
    CCubicSpline() = default;
    ~CCubicSpline() { Release(); }
    CCubicSpline(const CCubicSpline &) = delete;
    CCubicSpline &operator=(const CCubicSpline &) = delete;

    // False, nothing kept, for fewer than 2 points or two equal neighbours: a zero-length
    // segment would make the chord ratios infinite and every sample NaN.
    bool Init(const QPointF *points, int n);
    bool Init(const std::vector<QPointF> &points) { return Init(points.data(), int(points.size())); }
    void ComputeTangents();
    // The number of samples; the count of each segment is appended to counts when given.
    int CountCurvePoints(std::vector<int> *counts = nullptr) const;
    // Writes the samples at out[*counter], advancing the counter past each.
    void GetCurvePoints(QPointF *out, int *counter) const;
    // The samples in one call.
    std::vector<QPointF> CurvePoints(std::vector<int> *counts = nullptr) const;
    void Release();
    int GetCount() const { return n; }

    // Solves (sub, diag, super) t = r in place by ten Jacobi sweeps.
    void SolveTridiagonal(std::vector<float> &r) const;

private:
    std::vector<float> x, y, dx, dy, tx, ty, bx, by, ratio, sub, diag, super;
    int n = 0;
};

// One Hermite segment while it is counted and sampled.
class CSplineSegment {
public:
    // Deltas end - start, start tangent a, end tangent b (in the segment's parameter).
    void Set(float dx, float dy, float ax, float ay, float bx, float by);
    int GetPointCount();
    void GetPoints(float startX, float startY, QPointF *out, int *counter);

    float step = 8.0f;
    float dx = 0, dy = 0;
    float ax = 0, ay = 0;
    float bx = 0, by = 0;
    int divisions = 0;
};
