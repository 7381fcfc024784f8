// Local
#include "anno/core/cubic_spline.h"
// std
#include <cmath>
#include <numeric>
// GoogleTest
#include <gtest/gtest.h>

namespace {

// What one spline yields: the points of all segments in a row, and for each segment how many of
// them are its own, both ends included.
struct Sampled {
    std::vector<QPointF> points;
    std::vector<int> counts;
};

// Runs the calls in the order they build on each other: Init, tangents, count, points.
// GetCurvePoints gets a bare pointer and no size, so the buffer must first be sized from
// CountCurvePoints. Refused control points give an empty result.
Sampled sample(const std::vector<QPointF> &control)
{
    CCubicSpline spline;
    Sampled s;
    if (!spline.Init(control))
        return s;
    spline.ComputeTangents();
    const int total = spline.CountCurvePoints(&s.counts);
    s.points.resize(size_t(total));
    int counter = 0;
    spline.GetCurvePoints(s.points.data(), &counter);
    EXPECT_EQ(counter, total);
    EXPECT_EQ(std::accumulate(s.counts.begin(), s.counts.end(), 0), total);
    return s;
}

// Distance of p from the line through a and b.
double offLine(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    // The cross product of d and p - a over the length of d; a and b must differ. For (50, 11)
    // against (0, 0) to (100, 20): |100 * 11 - 20 * 50| / 101.98 = 0.98.
    return std::fabs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / std::hypot(d.x(), d.y());
}

} // namespace

TEST(CubicSpline, TwoPointsGiveTheStraightSegmentEveryEightUnits)
{
    const Sampled s = sample({{0, 0}, {100, 20}});
    ASSERT_EQ(s.points.size(), 13u); // trunc(100 / 8) = 12 divisions
    for (const QPointF &p : s.points)
        EXPECT_LT(offLine(p, {0, 0}, {100, 20}), 0.01) << p.x() << "," << p.y();
    EXPECT_EQ(s.points.front(), QPointF(0, 0));
    EXPECT_NEAR(s.points.back().x(), 100, 1e-4);
    EXPECT_NEAR(s.points.back().y(), 20, 1e-4);
}

TEST(CubicSpline, DivisionsFollowTheTruncatedLongerDelta)
{
    // The longer delta, truncated, is divided by 8 and held to at least 1; the points are one more
    // than the divisions. So -7.9 counts as 7, gives 0 and is raised to 1: two points.
    struct Row {
        QPointF to;
        size_t points;
    } rows[] = {
        {{-17.9, 3}, 3u}, // |trunc(-17.9)| = 17 -> 2 divisions
        {{7, -7.9}, 2u},  // shorter than 8 both ways -> one division
        {{0.5, 0.5}, 2u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.to.x());
        EXPECT_EQ(sample({{0, 0}, row.to}).points.size(), row.points);
    }
}

TEST(CubicSpline, CollinearEvenPointsStayOnTheirLineWithInnerPointsTwice)
{
    const std::vector<QPointF> control = {{0, 0}, {50, 10}, {100, 20}, {150, 30}};
    const Sampled s = sample(control);
    // Each segment is 50 long: 50 / 8 = 6 divisions, 7 points. The segments therefore start at
    // indices 0, 7 and 14.
    EXPECT_EQ(s.counts, (std::vector<int> {7, 7, 7}));
    for (const QPointF &p : s.points)
        EXPECT_LT(offLine(p, {0, 0}, {150, 30}), 1e-3);
    // Every control point is sampled; the inner ones end one segment and start the next.
    EXPECT_EQ(s.points[0], control[0]);
    EXPECT_NEAR(s.points[6].x(), 50, 1e-3);
    EXPECT_EQ(s.points[7], control[1]);
    EXPECT_NEAR(s.points[13].x(), 100, 1e-3);
    EXPECT_EQ(s.points[14], control[2]);
    EXPECT_NEAR(s.points[20].x(), 150, 1e-3);
}

TEST(CubicSpline, PassesThroughItsPointsAndMirrorsWithThem)
{
    const std::vector<QPointF> control = {{0, 0}, {40, 60}, {90, 10}, {200, 80}, {230, 0}};
    std::vector<QPointF> mirrored;
    for (const QPointF &p : control)
        mirrored.emplace_back(-p.x(), p.y());
    const Sampled s = sample(control), m = sample(mirrored);
    ASSERT_EQ(s.points.size(), m.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
        EXPECT_NEAR(m.points[i].x(), -s.points[i].x(), 1e-3);
        EXPECT_NEAR(m.points[i].y(), s.points[i].y(), 1e-3);
    }
    // The index where segment k starts. The first segment's longer delta is 60, 7 divisions and 8
    // points, so the second starts at 8 and index 7 is the first one's end.
    size_t at = 0;
    for (size_t k = 0; k + 1 < control.size(); ++k) {
        EXPECT_EQ(s.points[at], control[k]);
        at += size_t(s.counts[k]);
        EXPECT_NEAR(s.points[at - 1].x(), control[k + 1].x(), 1e-3);
        EXPECT_NEAR(s.points[at - 1].y(), control[k + 1].y(), 1e-3);
    }
    // Bent: a curve, not the polygon.
    EXPECT_GT(offLine(s.points[3], control[0], control[1]), 1.0);
}

TEST(CubicSpline, RefusesWhatWouldGiveNaN)
{
    CCubicSpline spline;
    const QPointF one[] = {{5, 5}};
    EXPECT_FALSE(spline.Init(one, 1));
    EXPECT_FALSE(spline.Init(nullptr, 3));
    // Two equal neighbours make a segment without length.
    EXPECT_FALSE(spline.Init({{0, 0}, {10, 10}, {10, 10}, {30, 0}}));
    EXPECT_FALSE(spline.Init({{0, 0}, {NAN, 10}}));
    // A refused Init leaves the spline empty, which the calls below rely on.
    EXPECT_EQ(spline.GetCount(), 0);
    spline.ComputeTangents(); // nothing to do, no crash
    EXPECT_EQ(spline.CountCurvePoints(), 0);
    spline.Release();
    spline.Release();
}
