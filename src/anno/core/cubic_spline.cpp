// Self
#include "anno/core/cubic_spline.h"

// std
#include <algorithm>
#include <cmath>

namespace {

// Fits a smooth curve through control points and samples it as a polyline. Init copies the points,
// and ComputeTangents then derives chord lengths, builds one tridiagonal system and solves it once
// per axis. Counting and sampling both load each stored segment into a CSplineSegment, so the same
// inputs give matching counts and samples. The tangents must be computed before either: until then
// all deltas are zero and every segment collapses onto its start point.
constexpr int kSweeps = 10;
// A segment spanning more than half a million units (a curve zoomed far beyond the screen)
// would otherwise ask for an unbounded sample array.
constexpr int kMaxDivisions = 65536;

// The limit is tested in float first, because converting a float beyond the range of int is
// undefined. The largest result, 65536 * 8, gives 65536 divisions at the default step.
int truncatedMagnitude(float v)
{
    const float a = std::fabs(v);
    return a >= float(kMaxDivisions) * 8.0f ? kMaxDivisions * 8 : int(a);
}

float segmentLength(float dx, float dy)
{
    return float(std::sqrt(double(dx * dx + dy * dy)));
}

} // namespace

bool CCubicSpline::Init(const QPointF *points, int count)
{
    // Released first, so a refused Init also drops the previous curve.
    Release();
    if (!points || count < 2)
        return false;
    for (int i = 0; i + 1 < count; ++i) {
        // Compared as float because the points are stored that way: two doubles may differ and
        // still become one stored point.
        if (float(points[i].x()) == float(points[i + 1].x()) && float(points[i].y()) == float(points[i + 1].y()))
            return false;
        if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y()))
            return false;
    }
    // The loop stops at the last but one point, so the last is checked here.
    if (!std::isfinite(points[count - 1].x()) || !std::isfinite(points[count - 1].y()))
        return false;
    n = count;
    for (auto *a : {&x, &y, &dx, &dy, &tx, &ty, &bx, &by, &ratio, &sub, &diag, &super})
        a->assign(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = float(points[i].x());
        y[size_t(i)] = float(points[i].y());
    }
    return true;
}

void CCubicSpline::ComputeTangents()
{
    if (n < 2)
        return;
    const auto at = [](std::vector<float> &a, int i) -> float & { return a[size_t(i)]; };
    for (int i = 0; i <= n - 2; ++i) {
        at(dx, i) = at(x, i + 1) - at(x, i);
        at(dy, i) = at(y, i + 1) - at(y, i);
    }
    // ratio[i] is the length of segment i over that of segment i + 1: lengths 10 and 5 give 2.
    float prev = segmentLength(dx[0], dy[0]);
    for (int i = 0; i <= n - 3; ++i) {
        const float length = segmentLength(at(dx, i + 1), at(dy, i + 1));
        at(ratio, i) = prev / length;
        prev = length;
    }
    // The last segment has no successor; 1 keeps the final tangent in that segment's own
    // parameter.
    at(ratio, n - 2) = 1.0f;

    diag[0] = 2.0f;
    super[0] = ratio[0];
    for (int i = 1; i <= n - 2; ++i) {
        // With equal chords c is 1 and the row becomes 1, 4, 1 against 3 * (d[i - 1] + d[i]).
        const float c = at(ratio, i - 1);
        at(sub, i) = 1.0f;
        at(diag, i) = 2.0f * c * (1.0f + c);
        at(super, i) = c * c * at(ratio, i);
    }
    at(sub, n - 1) = 1.0f;
    at(diag, n - 1) = 2.0f * at(ratio, n - 2);

    const auto rightHandSide = [&](std::vector<float> &t, const std::vector<float> &d) {
        t[0] = 3.0f * d[0];
        for (int i = 1; i <= n - 2; ++i) {
            const float c = ratio[size_t(i - 1)];
            t[size_t(i)] = 3.0f * (c * c * d[size_t(i)] + d[size_t(i - 1)]);
        }
        t[size_t(n - 1)] = 3.0f * d[size_t(n - 2)];
    };
    rightHandSide(tx, dx);
    rightHandSide(ty, dy);
    // The right-hand side goes in and the tangents come out in the same array.
    SolveTridiagonal(tx);
    SolveTridiagonal(ty);
    // Tangent i + 1 is held in the parameter of segment i + 1; the ratio rescales it to serve as
    // the end of segment i.
    for (int i = 0; i <= n - 2; ++i) {
        at(bx, i) = at(ratio, i) * at(tx, i + 1);
        at(by, i) = at(ratio, i) * at(ty, i + 1);
    }
}

// Needs the matrix from ComputeTangents, as each row is divided by its diagonal. A vector shorter
// than n is left unchanged.
void CCubicSpline::SolveTridiagonal(std::vector<float> &r) const
{
    if (n < 2 || int(r.size()) < n)
        return;
    std::vector<float> p(static_cast<size_t>(n)), q(static_cast<size_t>(n));
    for (size_t i = 0; i < size_t(n); ++i)
        p[i] = q[i] = r[i] / diag[i];
    const size_t last = size_t(n - 1);
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        // Each sweep reads only q, the previous iterate. Updating in place would be a different
        // iteration with other samples.
        p[0] = (r[0] - super[0] * q[1]) / diag[0];
        for (size_t j = 1; j < last; ++j)
            p[j] = (r[j] - sub[j] * q[j - 1] - super[j] * q[j + 1]) / diag[j];
        p[last] = (r[last] - sub[last] * q[last - 1]) / diag[last];
        q = p;
    }
    for (size_t i = 0; i < size_t(n); ++i)
        r[i] = p[i];
}

int CCubicSpline::CountCurvePoints(std::vector<int> *counts) const
{
    int total = 0;
    CSplineSegment segment;
    for (size_t i = 0; i + 1 < size_t(n); ++i) {
        segment.Set(dx[i], dy[i], tx[i], ty[i], bx[i], by[i]);
        const int count = segment.GetPointCount();
        total += count;
        if (counts)
            counts->push_back(count);
    }
    return total;
}

// Writing starts at *counter, so out needs room for CountCurvePoints() more samples from there.
void CCubicSpline::GetCurvePoints(QPointF *out, int *counter) const
{
    CSplineSegment segment;
    for (size_t i = 0; i + 1 < size_t(n); ++i) {
        segment.Set(dx[i], dy[i], tx[i], ty[i], bx[i], by[i]);
        segment.GetPoints(x[i], y[i], out, counter);
    }
}

std::vector<QPointF> CCubicSpline::CurvePoints(std::vector<int> *counts) const
{
    std::vector<QPointF> samples(size_t(CountCurvePoints(counts)));
    int counter = 0;
    GetCurvePoints(samples.data(), &counter);
    return samples;
}

void CCubicSpline::Release()
{
    for (auto *a : {&x, &y, &dx, &dy, &tx, &ty, &bx, &by, &ratio, &sub, &diag, &super}) {
        a->clear();
        a->shrink_to_fit();
    }
    n = 0;
}

void CSplineSegment::Set(float deltaX, float deltaY, float startX, float startY, float endX, float endY)
{
    dx = deltaX;
    dy = deltaY;
    ax = startX;
    ay = startY;
    bx = endX;
    by = endY;
    // A delta of (100, -30) gives 100 / 8 = 12 divisions and 13 samples; a delta under 8 on both
    // axes gives 0, raised to 1 before use.
    const int longer = std::max(truncatedMagnitude(dx), truncatedMagnitude(dy));
    divisions = int(float(longer) / step);
}

int CSplineSegment::GetPointCount()
{
    if (divisions == 0)
        divisions = 1;
    return divisions + 1;
}

void CSplineSegment::GetPoints(float startX, float startY, QPointF *out, int *counter)
{
    if (divisions == 0)
        divisions = 1;
    out[(*counter)++] = QPointF(startX, startY);
    const float unit = 1.0f / float(divisions);
    for (int i = 1; i <= divisions; ++i) {
        // Computed from i rather than summed, so rounding does not build up along the segment.
        const float t = unit * float(i);
        const float h = t * t * (3.0f - 2.0f * t);
        const float g = t - 1.0f;
        // At t = 1, h is 1 and g is 0, so both tangent terms vanish and the end point remains.
        const float px = dx * h + startX + ax * (g * t * g) + bx * (t * t * g);
        const float py = dy * h + startY + ay * (g * t * g) + by * (t * t * g);
        out[(*counter)++] = QPointF(px, py);
    }
}
