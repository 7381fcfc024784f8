// The corner geometry of the spine analysis and the level steps of George's line, against
// values worked out by hand.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/spine/spine_geometry.h"
#include "spine_test_support.h"

namespace sg = spinegeo;

TEST(SpineGeometry, CornersByTheirPlaceWhateverTheClickOrder)
{
    // A vertebra of the image frame: upper edge y 300 (larger y is higher), lower edge y 260.
    const std::array<QPointF, 4> orders[] = {
        {QPointF(100, 300), QPointF(160, 300), QPointF(100, 260), QPointF(160, 260)},
        {QPointF(160, 260), QPointF(100, 260), QPointF(160, 300), QPointF(100, 300)},
        {QPointF(100, 260), QPointF(160, 300), QPointF(160, 260), QPointF(100, 300)},
    };
    for (const auto &order : orders) {
        const sg::Corners c = sg::ClassifyCorners(order, false);
        EXPECT_EQ(c.lu, QPointF(100, 300));
        EXPECT_EQ(c.ll, QPointF(100, 260));
        EXPECT_EQ(c.ru, QPointF(160, 300));
        EXPECT_EQ(c.rl, QPointF(160, 260));
        // On the screen upper is the smaller y.
        const sg::Corners s = sg::ClassifyCorners(order, true);
        EXPECT_EQ(s.lu, QPointF(100, 260));
        EXPECT_EQ(s.ru, QPointF(160, 260));
    }
    // Left corners given the wrong way round: the upper and lower edges cross inside the
    // figure (a bow tie), and the left corners are exchanged.
    const sg::Corners crossed {QPointF(0, 30), QPointF(0, 0), QPointF(40, 0), QPointF(40, 30)};
    const sg::Corners repaired = sg::RepairCrossedCorners(crossed);
    EXPECT_EQ(repaired.lu, QPointF(0, 0));
    EXPECT_EQ(repaired.ll, QPointF(0, 30));
    EXPECT_EQ(sg::RepairCrossedCorners(repaired).lu, QPointF(0, 0));
    // Parallel edges are left alone (no crossing at the origin).
    const sg::Corners box = sg::ClassifyCorners({QPointF(-10, -10), QPointF(10, -10), QPointF(-10, 10), QPointF(10, 10)}, true);
    EXPECT_EQ(sg::RepairCrossedCorners(box).lu, box.lu);
}

TEST(SpineGeometry, GapsAndAnglesFollowTheOrientation)
{
    const sg::Corners upper {QPointF(100, 300), QPointF(100, 260), QPointF(160, 300), QPointF(160, 260)};
    const sg::Corners lower {QPointF(100, 250), QPointF(100, 206), QPointF(160, 244), QPointF(160, 196)};
    // Upright: from the lower edge of the first to the upper edge of the second.
    sg::Gap gap = sg::GapJoins(upper, lower, 0);
    EXPECT_EQ(gap.left.first, QPointF(100, 260));
    EXPECT_EQ(gap.left.second, QPointF(100, 250));
    EXPECT_EQ(gap.right.second, QPointF(160, 244));
    // Mirrored left to right (state 1): the sides change places.
    gap = sg::GapJoins(upper, lower, 1);
    EXPECT_EQ(gap.left.first, QPointF(160, 260));
    EXPECT_NEAR(sg::SegmentAngle(upper, lower, 0, 0, 0), 9.462, 0.001); // atan(10 / 60)
    // Non-square pixels: 0.25 mm columns, 0.5 mm rows, the fall is 5 mm over 15.
    EXPECT_NEAR(sg::SegmentAngle(upper, lower, 0, 0.25f, 0.5f), 18.435, 0.001);
}

TEST(SpineGeometry, GeorgesLevelsOfLinesAndGaps)
{
    const auto names = [](const std::vector<std::optional<int>> &levels, bool discs) {
        QStringList out;
        for (const auto &l : levels)
            out << (l ? (discs ? sg::DiscName(*l) : sg::VertebraName(*l)) : QStringLiteral("none"));
        return out;
    };
    EXPECT_EQ(names(sg::GeorgesVertebraLevels(29, 4, false, false), false), (QStringList {"S4", "S5", "", "none"}));
    EXPECT_EQ(names(sg::GeorgesVertebraLevels(6, 3, false, false), false), (QStringList {"C7", "T1", "T2"}));
    // The disc choices as the first-vertebra dialog numbers them, each with the next one.
    struct Case {
        int choice;
        QStringList discs;
    };
    const Case cases[] = {
        {31, {"C1-C2", "C2-C3"}}, {37, {"C7-T1", "T1-T2"}}, {39, {"T1-T2", "T2-T3"}}, {40, {"T2-T3", "T3-T4"}},
        {50, {"T12-L1", "L1-L2"}}, {51, {"L1-L2", "L2-L3"}}, {55, {"L5-S1", "S1-S2"}}, {57, {"S1-S2", "S2-S3"}},
        {58, {"S2-S3", "S3-S4"}}, {60, {"S4-S5", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(names(sg::GeorgesDiscLevels(c.choice, 2, false, false), true), c.discs);
    }
    // Choices outside the tables name nothing.
    for (int choice : {-1, 99})
        EXPECT_EQ(names(sg::GeorgesDiscLevels(choice, 2, false, false), true), (QStringList {"none", "none"}));
    EXPECT_EQ(names(sg::GeorgesVertebraLevels(-5, 2, false, false), false), (QStringList {"none", "none"}));
}
