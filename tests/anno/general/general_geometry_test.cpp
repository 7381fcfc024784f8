// Local
#include "anno/general/general_geometry.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generalgeo;

// The second decimal is dropped, not rounded into the first: 8.531 prints as 8.53 and shows 8.5.
// Rounding at the second decimal can still carry, so 0.999 prints as 1.00 and shows 1.0, not 0.9.
TEST(GeneralGeometry, LevelAngleTextCutsTheSecondDecimal)
{
    // "%.2f" first, then the last character becomes the degree sign.
    const struct {
        double degrees;
        const char *text;
    } rows[] = {{26.565, "26.5"}, {8.531, "8.5"}, {90, "90.0"}, {45, "45.0"}, {0, "0.0"}, {0.999, "1.0"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.degrees);
        EXPECT_EQ(LevelAngleText(r.degrees), QString::fromLatin1(r.text) + QChar(0x00B0));
    }
}

// Diameters are multiples of the step: those up to the width, then three more. Step 20 on width
// 100 gives five rings from 20 to 100, then 120, 140 and 160. With step 30000 on width 10 the
// first ring is already past the circle and the second, at 60000, is over the 40000 limit, so one
// remains.
TEST(GeneralGeometry, RingsGoOnThreePastTheCircleAndStopOnTinySteps)
{
    const struct {
        const char *name;
        double step, width;
        size_t count;
        double last;
    } rows[] = {
        {"20 px rings on a 100 px circle", 20, 100, 8, 160},
        {"40 px at zoom 2 on 200", 40, 200, 8, 320},
        {"a ring exactly as wide counts as inside", 50, 100, 5, 250},
        {"a 2 px step is drawn", 2, 10, 8, 16},
        {"below 2 px nothing", 1.99, 100, 0, 0},
        {"no step", 0, 100, 0, 0},
        {"negative", -20, 100, 0, 0},
        {"a huge circle stops at 1000 rings", 2, 1e6, 1000, 2000},
        {"rings past 40000 px are never drawn", 30000, 10, 1, 30000},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<double> d = RingDiameters(r.step, r.width);
        ASSERT_EQ(d.size(), r.count);
        // Calling back() on an empty vector is undefined behaviour, so rows that expect no ring
        // end at the size check.
        if (r.count) {
            EXPECT_DOUBLE_EQ(d.back(), r.last);
        }
    }
}

// The step is twice the first argument, divided by the column spacing and multiplied by the zoom:
// 2 * 5 / 0.5 * 2 = 40.
TEST(GeneralGeometry, RingStepFollowsTheXSpacingAndTheZoom)
{
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 1, 1), 20);  // 10 mm of diameter at 0.5 mm
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 2, 2), 40);  // zoom 2
    EXPECT_DOUBLE_EQ(RingStep(5, 0.25f, 0.5f, 1, 1), 40); // the column spacing sets it
    EXPECT_DOUBLE_EQ(RingStep(5, 0, 0, 1, 1), 10);        // image pixels without spacing
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 1, 3), 60);  // the larger zoom
}

// The angle is the arctangent of one offset over the other, after each is scaled by its spacing.
// Offsets of 100 x 50 give atan(50 / 100) = 26.565 degrees; with 0.25 mm columns and 0.5 mm rows
// both become 25 mm, hence 45.
TEST(GeneralGeometry, LevelAnglesInImageAndMillimetreSpace)
{
    const struct {
        const char *name;
        QPoint i0, pi;
        // With vertical set the angle is taken from the vertical axis, so 30 x 200 gives atan(30 /
        // 200) = 8.53 degrees.
        bool vertical, same;
        float sx, sy;
        double degrees;
    } rows[] = {
        {"horizontal 100 x 50", {100, 100}, {200, 150}, false, false, 0, 0, 26.5650512},
        {"the same with 0.25 mm columns and 0.5 mm rows", {100, 100}, {200, 150}, false, false, 0.25f, 0.5f, 45},
        {"equal spacings change nothing", {100, 100}, {200, 150}, false, false, 0.2f, 0.2f, 26.5650512},
        {"same display x", {100, 100}, {100, 150}, false, true, 0, 0, 90},
        {"vertical 30 x 200", {100, 100}, {130, 300}, true, false, 0, 0, 8.5307656},
        {"level line", {100, 100}, {300, 100}, false, false, 0, 0, 0},
        {"one point", {100, 100}, {100, 100}, false, false, 0, 0, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // For coinciding points the result has to be a plain 0: a NaN from 0 / 0 would fail this
        // comparison.
        EXPECT_NEAR(LevelAngle(r.i0, r.pi, r.vertical, r.same, r.sx, r.sy), r.degrees, 1e-6);
    }
}

TEST(GeneralGeometry, OrthogonalAngleAndItsHalfLengths)
{
    // A third of the width for variant 1 (900 / 3), a third of the height for variant 0 (600 / 3).
    EXPECT_DOUBLE_EQ(ReferenceHalfLength(platform::Rect(0, 0, 900, 600), 1), 300);
    EXPECT_DOUBLE_EQ(ReferenceHalfLength(platform::Rect(0, 0, 900, 600), 0), 200);
    // Three quarters of the given length, but not below 50: 60 would give 45 and is raised.
    EXPECT_DOUBLE_EQ(PerpendicularHalfLength(300), 225);
    EXPECT_DOUBLE_EQ(PerpendicularHalfLength(60), 50);
    // Display points (y down); factors scale display offsets to measure space.
    const struct {
        const char *name;
        QPointF a, b;
        // Variant 1 measures from the vertical, variant 0 from the horizontal. Factors apply
        // before the angle is taken: 50 across and 100 up at 0.25 and 0.5 become 12.5 and 50, so
        // atan(12.5 / 50) = 14.04 degrees.
        int variant;
        QPointF factors;
        double degrees;
    } rows[] = {
        {"B straight above A", {100, 100}, {100, 0}, 1, {1, 1}, 0},
        {"B 30 degrees off the vertical", {100, 100}, {150, 100 - 86.6025404}, 1, {1, 1}, 30},
        {"50 across, 100 up", {100, 300}, {150, 200}, 1, {1, 1}, 26.5650512},
        {"0.25 mm columns, 0.5 mm rows", {100, 300}, {150, 200}, 1, {0.25, 0.5}, 14.0362435},
        {"vertical variant, B to the right", {100, 100}, {200, 100}, 0, {1, 1}, 0},
        {"vertical variant, B 30 degrees down", {100, 100}, {186.6025404, 150}, 0, {1, 1}, 30},
        {"A on B", {100, 100}, {100, 100}, 1, {1, 1}, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(OrthogonalAngle(r.a, r.b, r.variant, r.factors), r.degrees, 1e-6);
    }
}

TEST(GeneralGeometry, MeasureFactorsAndMeasuredAngles)
{
    const platform::Rect D(0, 0, 600, 400);
    // Without spacings the factors are image pixels per display pixel, 300 / 600 and 200 / 400.
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 300, 200), 0, 0), QPointF(0.5, 0.5));
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 600, 400), 0.25f, 0.5f), QPointF(0.25, 0.5));
    // Equal spacings leave the factors at 1, not 0.5, as a common scale changes no angle.
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 600, 400), 0.5f, 0.5f), QPointF(1, 1));
    // An empty display rect falls back to 1 instead of dividing by its zero size.
    EXPECT_EQ(MeasureFactors(platform::Rect(), D, 0.25f, 0.5f), QPointF(1, 1));
    // The middle angle of (100, 100)-(300, 100) towards (300, 0).
    EXPECT_NEAR(MeasuredAngle({200, 100}, {300, 100}, {300, 0}, {1, 1}), 45, 1e-9);
    // The arms (100, 0) and (100, -100) scale to (25, 0) and (25, -50), so the angle is atan(50 /
    // 25).
    EXPECT_NEAR(MeasuredAngle({200, 100}, {300, 100}, {300, 0}, {0.25, 0.5}), 63.4349488, 1e-6);
    EXPECT_NEAR(MeasuredAngle({200, 100}, {100, 100}, {250, 0}, {1, 1}), 116.5650512, 1e-6);
    EXPECT_EQ(MeasuredAngle({200, 100}, {200, 100}, {250, 0}, {1, 1}), 0);
}

// The coordinates have odd sums so that the halving shows: 401 / 2 gives 200 and 461 / 2 gives
// 230, the half being dropped.
TEST(GeneralGeometry, DiscrepancyFigureTurnsWithTheFlag)
{
    const DiscrepancyFigure f0 = DiscrepancyFigureOf({100, 200}, {301, 261}, 0);
    EXPECT_EQ(f0.E, QPoint(200, 200));
    EXPECT_EQ(f0.F, QPoint(200, 261));
    EXPECT_EQ(f0.G, QPoint(200, 230));
    const DiscrepancyFigure f1 = DiscrepancyFigureOf({100, 200}, {301, 261}, 1);
    EXPECT_EQ(f1.E, QPoint(100, 230));
    EXPECT_EQ(f1.F, QPoint(301, 230));
    EXPECT_EQ(f1.G, QPoint(200, 230));
}

TEST(GeneralGeometry, SectorsHoldThePointAndAddUpToAFullTurn)
{
    // For each pair of lines and each of four probe points, one per sector about the
    // crossing: a sector is found, the probe lies between its two rays, and the four sectors
    // differ and add up to 360 degrees.
    const struct {
        const char *name;
        QPoint a1, a2, b1, b2, vertex;
    } pairs[] = {
        {"slanted over level", {150, 200}, {250, 400}, {100, 300}, {300, 300}, {200, 300}},
        {"level over slanted", {300, 300}, {100, 300}, {250, 400}, {150, 200}, {200, 300}},
        {"A vertical", {200, 100}, {200, 500}, {100, 250}, {300, 350}, {200, 300}},
        {"B vertical", {100, 250}, {300, 350}, {200, 500}, {200, 100}, {200, 300}},
        {"steeper falling", {100, 500}, {300, 100}, {100, 250}, {300, 350}, {200, 300}},
    };
    // Along the diagonals, which no line of the table runs along.
    const QPoint probes[] = {{18, 18}, {-18, 18}, {-18, -18}, {18, -18}};
    for (const auto &p : pairs) {
        SCOPED_TRACE(p.name);
        int bits = 0;
        double total = 0;
        for (const QPoint d : probes) {
            const QPoint m = p.vertex + d;
            Sector s;
            ASSERT_TRUE(ChooseSector(m, p.a1, p.a2, p.b1, p.b2, &s));
            EXPECT_EQ(s.vertex, p.vertex);
            const QPointF v(s.vertex);
            const double whole = MeasuredAngle(v, s.endOnA, s.endOnB, {1, 1});
            // The two part angles add up to the whole only when the probe lies between the rays.
            // In the first pair, probe (18, 18) stands at 45 degrees between rays at 0 and 63.43:
            // 45 + 18.43 = 63.43.
            EXPECT_NEAR(MeasuredAngle(v, s.endOnA, m, {1, 1}) + MeasuredAngle(v, m, s.endOnB, {1, 1}), whole, 1e-6);
            EXPECT_EQ(bits & s.bit, 0);
            bits |= s.bit;
            total += whole;
        }
        // 15 is 1 + 2 + 4 + 8: each of the four sector bits was seen once.
        EXPECT_EQ(bits, 15);
        EXPECT_NEAR(total, 360, 1e-6);
    }
    Sector s;
    EXPECT_FALSE(ChooseSector({0, 0}, {0, 0}, {10, 10}, {0, 5}, {10, 15}, &s)); // parallel
    EXPECT_FALSE(ChooseSector({0, 0}, {0, 0}, {0, 10}, {5, 0}, {5, 10}, &s));   // both vertical
    EXPECT_TRUE(AreParallel({0, 0}, {10, 10}, {0, 5}, {10, 15}));
    // One pixel at one end is enough to break parallelism: directions (10, 10) and (10, 11).
    EXPECT_FALSE(AreParallel({0, 0}, {10, 10}, {0, 5}, {10, 16}));
}

TEST(GeneralGeometry, ClockTicksRunClockwiseFromTheSixOClockDirection)
{
    // A 200-pixel dial whose 6 o'clock lies straight down: 12 up, 3 right, 9 left; ticks 95 to
    // 110 pixels out; a 100-pixel dial 45 to 60; mirrored, 3 and 9 change sides.
    const ClockTicks t = BuildClockTicks(200, {300, 200}, 90, false);
    // Index i holds hour i + 1, so 11 is 12 o'clock: its outer end lies at 200 - 110 = 90 and its
    // inner end at 200 - 95 = 105.
    EXPECT_NEAR(t.outer[11].x(), 300, 1e-4);
    EXPECT_NEAR(t.outer[11].y(), 90, 1e-4);
    EXPECT_NEAR(t.inner[11].y(), 105, 1e-4);
    EXPECT_NEAR(t.outer[2].x(), 410, 1e-4);
    EXPECT_NEAR(t.outer[8].x(), 190, 1e-4);
    EXPECT_FLOAT_EQ(t.angle[5], 90);
    // Six hours of 30 degrees on from 90; the angle is kept as 270, not -90.
    EXPECT_FLOAT_EQ(t.angle[11], 270);
    const ClockTicks small = BuildClockTicks(100, {0, 0}, 90, false);
    EXPECT_NEAR(small.inner[5].y(), 45, 1e-4);
    EXPECT_NEAR(small.outer[5].y(), 60, 1e-4);
    // Mirroring flips across the line from 6 to 12, so 12 o'clock stays where it was.
    const ClockTicks mirrored = BuildClockTicks(200, {300, 200}, 90, true);
    EXPECT_NEAR(mirrored.outer[2].x(), 190, 1e-4);
    EXPECT_NEAR(mirrored.outer[8].x(), 410, 1e-4);
    EXPECT_NEAR(mirrored.outer[11].y(), 90, 1e-4);
}
