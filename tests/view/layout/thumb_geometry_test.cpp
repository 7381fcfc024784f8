#include "view/layout/thumb_geometry.h"

#include <gtest/gtest.h>

using namespace thumbgeometry;

TEST(Thumbnails, GridFollowsThePaneAndTheLayout)
{
    const struct {
        const char *name;
        int width, height, layout;
        int columns, rows;
        double cell;
    } cases[] = {
        {"auto tall", 200, 500, 0, 3, 8, 200.0 / 3},
        {"two across a tall pane", 120, 600, 2, 2, 10, 60},
        {"two across a wide pane", 600, 120, 2, 10, 2, 60},
        {"one across a square pane", 100, 100, 1, 1, 1, 100},
        {"auto below 64 pixels", 63, 500, 0, 0, 0, 0},
        {"no height", 200, 0, 0, 0, 0, 0},
        {"no width", 0, 300, 2, 0, 0, 0},
        {"layout 7 is 3", 90, 300, 7, 3, 10, 30},
        {"layout -1 is 3", 90, 300, -1, 3, 10, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Grid g = grid(c.width, c.height, c.layout);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_NEAR(g.cell, c.cell, 0.01);
    }
    EXPECT_EQ(clampLayout(7), 3);
    EXPECT_EQ(clampLayout(-1), 3);
    EXPECT_EQ(clampLayout(2), 2);
}

TEST(Thumbnails, ExpandButtonSitsInEachCellsOwnCorner)
{
    const ExpandButton big = expandButton(platform::Rect(0, 0, 120, 120));
    EXPECT_DOUBLE_EQ(big.size, 24);
    EXPECT_DOUBLE_EQ(big.margin, 5);
    EXPECT_EQ(big.square, QRectF(91, 91, 24, 24)); // (91, 91, 115, 115)
    EXPECT_EQ(expandButtonRect(platform::Rect(0, 0, 120, 120)), platform::Rect(91, 91, 116, 116));

    const ExpandButton small = expandButton(platform::Rect(0, 0, 60, 60));
    EXPECT_NEAR(small.size, 24.0 * 20 / 29, 1e-9);
    EXPECT_DOUBLE_EQ(small.margin, 2.5);
    EXPECT_NEAR(small.square.right(), 60 - 2.5, 1e-9);

    // A flat cell: at most half its height.
    const ExpandButton flat = expandButton(platform::Rect(0, 0, 300, 20));
    EXPECT_DOUBLE_EQ(flat.size, 10);
    // Another cell's rectangle is its own, wherever the last paint was.
    EXPECT_EQ(expandButtonRect(platform::Rect(10, 20, 130, 140)).left, 101);
}

TEST(Thumbnails, GroupFrameShapesForWideAndTallStrips)
{
    const platform::Rect c(0, 0, 100, 100);
    const platform::Rect i(2, 2, 98, 98);
    using L = std::vector<QPointF>;
    // First of an open group: a bracket open towards the group.
    EXPECT_EQ(groupFrame(c, i, kGroupFirst, true, true), (std::vector<L> {L {{100, 2}, {2, 2}, {2, 98}, {100, 98}}}));
    EXPECT_EQ(groupFrame(c, i, kGroupFirst, false, true), (std::vector<L> {L {{2, 100}, {2, 2}, {98, 2}, {98, 100}}}));
    // Inner: two rails across the cell.
    EXPECT_EQ(groupFrame(c, i, kGroupInner, true, true),
              (std::vector<L> {L {{0, 2}, {100, 2}}, L {{0, 98}, {100, 98}}}));
    EXPECT_EQ(groupFrame(c, i, kGroupInner, false, true),
              (std::vector<L> {L {{2, 0}, {2, 100}}, L {{98, 0}, {98, 100}}}));
    // Last: the closing bracket.
    EXPECT_EQ(groupFrame(c, i, kGroupLast, true, true), (std::vector<L> {L {{0, 2}, {97, 2}, {97, 98}, {0, 98}}}));
    EXPECT_EQ(groupFrame(c, i, kGroupLast, false, true), (std::vector<L> {L {{2, 0}, {2, 97}, {98, 97}, {98, 0}}}));
    // A closed or single-image group, and an ungrouped cell: the image rectangle.
    const std::vector<L> box {L {{2, 2}, {98, 2}, {98, 98}, {2, 98}, {2, 2}}};
    EXPECT_EQ(groupFrame(c, i, kGroupFirst, true, false), box);
    EXPECT_EQ(groupFrame(c, i, kNotGrouped, false, true), box);
}

TEST(Thumbnails, WheelAndPageStepOnePageAtATime)
{
    EXPECT_EQ(wheelPageStep(120), -1);
    EXPECT_EQ(wheelPageStep(-240), 1);
    EXPECT_EQ(wheelPageStep(0), 0);
    EXPECT_EQ(pageStep(0, 2, false), 0); // not below the first page
    EXPECT_EQ(pageStep(2, 2, true), 2);  // not past the last
    EXPECT_EQ(pageStep(1, 2, true), 2);
    EXPECT_EQ(pageStep(1, 2, false), 0);
    // 24 cells a page, a page a step: position 30 is on page 1, 23 on page 0, 48 on page 2.
    EXPECT_EQ(offsetShowing(30, 24, 24), 1);
    EXPECT_EQ(offsetShowing(23, 24, 24), 0);
    EXPECT_EQ(offsetShowing(48, 24, 24), 2);
    EXPECT_EQ(offsetShowing(5, 24, 0), 0);
    EXPECT_EQ(expandArrowRotation(true, true), 180);
    EXPECT_EQ(expandArrowRotation(false, false), 90);
}
