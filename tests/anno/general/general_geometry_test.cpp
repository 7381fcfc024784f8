// Local
#include "anno/general/general_geometry.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generalgeo;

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
        if (r.count) {
            EXPECT_DOUBLE_EQ(d.back(), r.last);
        }
    }
}

TEST(GeneralGeometry, RingStepFollowsTheXSpacingAndTheZoom)
{
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 1, 1), 20);  // 10 mm of diameter at 0.5 mm
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 2, 2), 40);  // zoom 2
    EXPECT_DOUBLE_EQ(RingStep(5, 0.25f, 0.5f, 1, 1), 40); // the column spacing sets it
    EXPECT_DOUBLE_EQ(RingStep(5, 0, 0, 1, 1), 10);        // image pixels without spacing
    EXPECT_DOUBLE_EQ(RingStep(5, 0.5f, 0.5f, 1, 3), 60);  // the larger zoom
}

TEST(GeneralGeometry, LevelAnglesInImageAndMillimetreSpace)
{
    const struct {
        const char *name;
        QPoint i0, pi;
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
        EXPECT_NEAR(LevelAngle(r.i0, r.pi, r.vertical, r.same, r.sx, r.sy), r.degrees, 1e-6);
    }
}

TEST(GeneralGeometry, OrthogonalAngleAndItsHalfLengths)
{
    EXPECT_DOUBLE_EQ(ReferenceHalfLength(platform::Rect(0, 0, 900, 600), 1), 300);
    EXPECT_DOUBLE_EQ(ReferenceHalfLength(platform::Rect(0, 0, 900, 600), 0), 200);
    EXPECT_DOUBLE_EQ(PerpendicularHalfLength(300), 225);
    EXPECT_DOUBLE_EQ(PerpendicularHalfLength(60), 50);
    // Display points (y down); factors scale display offsets to measure space.
    const struct {
        const char *name;
        QPointF a, b;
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
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 300, 200), 0, 0), QPointF(0.5, 0.5));
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 600, 400), 0.25f, 0.5f), QPointF(0.25, 0.5));
    EXPECT_EQ(MeasureFactors(D, platform::Rect(0, 0, 600, 400), 0.5f, 0.5f), QPointF(1, 1));
    EXPECT_EQ(MeasureFactors(platform::Rect(), D, 0.25f, 0.5f), QPointF(1, 1));
    // The middle angle of (100, 100)-(300, 100) towards (300, 0).
    EXPECT_NEAR(MeasuredAngle({200, 100}, {300, 100}, {300, 0}, {1, 1}), 45, 1e-9);
    EXPECT_NEAR(MeasuredAngle({200, 100}, {300, 100}, {300, 0}, {0.25, 0.5}), 63.4349488, 1e-6);
    EXPECT_NEAR(MeasuredAngle({200, 100}, {100, 100}, {250, 0}, {1, 1}), 116.5650512, 1e-6);
    EXPECT_EQ(MeasuredAngle({200, 100}, {200, 100}, {250, 0}, {1, 1}), 0);
}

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
