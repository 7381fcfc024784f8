#include <gtest/gtest.h>

#include "app/image_layouts.h"
#include "view/layout/study_layout_geometry.h"

using namespace studylayout;
using platform::Rect;

namespace {

std::vector<int> widths(const CellAreaLayout &layout, int columns)
{
    std::vector<int> out;
    for (int i = 0; i < columns && i < int(layout.cells.size()); ++i)
        out.push_back(layout.cells[size_t(i)].width());
    return out;
}

std::vector<int> heights(const CellAreaLayout &layout, int rows, int columns)
{
    std::vector<int> out;
    for (int k = 0; k < rows; ++k)
        out.push_back(layout.cells[size_t(k * columns)].height());
    return out;
}

} // namespace

// Hand-computed rows: a client that is no larger than the nominal cell keeps every pixel, a
// larger one gives up its left column and bottom row; the first (size mod count) columns and
// rows take one pixel more.
TEST(StudyLayoutGeometry, CellGridsShareOutTheAreaWithRemainderPixels)
{
    struct Case {
        const char *name;
        Rect client;
        QSize nominal;
        Grid grid;
        std::vector<int> columnWidths;
        std::vector<int> rowHeights;
        int firstLeft;
    } cases[] = {
        {"1001 x 600 at 3 x 3", Rect(0, 0, 1001, 600), QSize(1001, 600), {3, 3}, {334, 334, 333}, {200, 200, 200}, 0},
        {"the same, wider than its nominal cell: trimmed",
         Rect(0, 0, 1001, 600),
         QSize(1000, 600),
         {3, 3},
         {334, 333, 333},
         {200, 200, 200},
         1},
        {"higher than its nominal cell: bottom row trimmed",
         Rect(0, 0, 600, 601),
         QSize(600, 600),
         {2, 2},
         {300, 300},
         {300, 300},
         0},
        {"one cell", Rect(0, 0, 640, 480), QSize(640, 480), {1, 1}, {640}, {480}, 0},
        {"ten columns of a 1005-pixel area",
         Rect(0, 0, 1005, 100),
         QSize(1005, 100),
         {1, 10},
         {101, 101, 101, 101, 101, 100, 100, 100, 100, 100},
         {100},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CellAreaInput input;
        input.client = c.client;
        input.area = c.client;
        input.nominalCell = c.nominal;
        input.grid = c.grid;
        const CellAreaLayout layout = CalcCellArea(input);
        ASSERT_TRUE(layout.ok);
        ASSERT_EQ(layout.cells.size(), size_t(c.grid.rows * c.grid.columns));
        EXPECT_EQ(widths(layout, c.grid.columns), c.columnWidths);
        EXPECT_EQ(heights(layout, c.grid.rows, c.grid.columns), c.rowHeights);
        EXPECT_EQ(layout.cells.front().left, c.firstLeft);
        // Neighbours share their edges: no gap, no overlap.
        for (int k = 0; k < c.grid.rows; ++k) {
            for (int l = 1; l < c.grid.columns; ++l)
                EXPECT_EQ(layout.cells[size_t(k * c.grid.columns + l)].left,
                          layout.cells[size_t(k * c.grid.columns + l - 1)].right);
        }
    }
}

TEST(StudyLayoutGeometry, GridsBelowOneColumnOrRowGiveNoLayout)
{
    CellAreaInput input;
    input.client = input.area = Rect(0, 0, 800, 600);
    input.nominalCell = QSize(800, 600);

    input.grid = {3, 0};
    CellAreaLayout layout = CalcCellArea(input);
    EXPECT_FALSE(layout.ok);
    EXPECT_TRUE(layout.cells.empty());

    // Zero rows become one row for the next layout, which this call still refuses.
    input.grid = {0, 3};
    layout = CalcCellArea(input);
    EXPECT_FALSE(layout.ok);
    EXPECT_EQ(layout.grid.rows, 1);
    EXPECT_TRUE(layout.cells.empty());
}

TEST(StudyLayoutGeometry, SeveralMonitorsGetAStripEachWithoutAndWithPanes)
{
    // Two monitors over 2000 pixels and no panes: two strips of 1000, one grid each.
    CellAreaInput input;
    input.client = input.area = Rect(0, 0, 2000, 500);
    input.nominalCell = QSize(2000, 500);
    input.grid = {1, 2};
    input.monitors = 2;
    CellAreaLayout layout = CalcCellArea(input);
    ASSERT_TRUE(layout.ok);
    ASSERT_EQ(layout.cells.size(), 4u);
    EXPECT_EQ(layout.cells[0], Rect(0, 0, 500, 500));
    EXPECT_EQ(layout.cells[1], Rect(500, 0, 1000, 500));
    EXPECT_EQ(layout.cells[2], Rect(1000, 0, 1500, 500));
    EXPECT_EQ(layout.cells[3], Rect(1500, 0, 2000, 500));

    // The window sits right of a 300-pixel pane docked on the first of two 1920-pixel monitors
    // (the pane in window coordinates, left of x = 0). The first strip loses the pane's width,
    // and the pane, inside the first strip and left of its centre, moves their shared edge two
    // pixels left. The same numbers come out wherever the monitors lie on the desktop.
    input.client = input.area = Rect(0, 0, 3540, 500);
    input.nominalCell = QSize(3540, 500);
    input.grid = {1, 1};
    input.panes[0] = Rect(-300, 0, 0, 500);
    layout = CalcCellArea(input);
    ASSERT_TRUE(layout.ok);
    ASSERT_EQ(layout.cells.size(), 2u);
    EXPECT_EQ(layout.cells[0], Rect(0, 0, 1618, 500));
    EXPECT_EQ(layout.cells[1], Rect(1618, 0, 3540, 500));

    // With one monitor the panes are not looked at.
    input.monitors = 1;
    layout = CalcCellArea(input);
    ASSERT_EQ(layout.cells.size(), 1u);
    EXPECT_EQ(layout.cells[0], Rect(0, 0, 3540, 500));
}

TEST(StudyLayoutGeometry, PageFormulas)
{
    struct Case {
        const char *name;
        int count, rects;
        Grid grid;
        bool byScreen;
        int lastPage;
    } cases[] = {
        {"10 cells at 2 x 2 by screen", 10, 4, {2, 2}, true, 2},
        {"10 cells at 2 x 2 by row", 10, 4, {2, 2}, false, 3},
        {"fewer cells than rectangles", 3, 4, {2, 2}, true, 0},
        {"no cells", 0, 12, {3, 4}, true, 0},
        {"11 cells at 1 x 1", 11, 1, {1, 1}, true, 10},
        {"11 cells at 3 x 4", 11, 12, {3, 4}, true, 0},
        {"a grid of no columns never divides", 10, 0, {2, 0}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LastPage(c.count, c.rects, PageStep(c.grid, c.byScreen)), c.lastPage);
    }
    // Page 2 of 10 cells at 2 x 2 by screen starts at cell 8; by row, page 3 starts at cell 6.
    EXPECT_EQ(FirstIndexOfPage(2, PageStep({2, 2}, true)), 8);
    EXPECT_EQ(FirstIndexOfPage(3, PageStep({2, 2}, false)), 6);

    // The page that brings a cell past the page end into view, and the page a cell starts.
    EXPECT_EQ(PageShowingIndex(5, 4, 4), 1);
    EXPECT_EQ(PageShowingIndex(9, 4, 4), 2);
    EXPECT_EQ(PageShowingIndex(0, 4, 2), 0); // would be -1
    EXPECT_EQ(PageShowingIndex(3, 0, 0), 0);
    EXPECT_EQ(PageOfIndex(5, 4, 2), 1);
    EXPECT_EQ(PageOfIndex(9, 2, 3), 3); // row paging near the end: the last page shows it
    EXPECT_EQ(PageOfIndex(4, 0, 3), 0);
}

TEST(StudyLayoutGeometry, FilterGridByMarkedCellsAndShape)
{
    struct Case {
        int marked;
        Grid landscape;
        Grid portrait;
    } cases[] = {
        {0, {1, 2}, {2, 1}}, {1, {1, 1}, {1, 1}},  {2, {1, 2}, {2, 1}},   {3, {2, 2}, {2, 2}},
        {4, {2, 2}, {2, 2}}, {5, {2, 3}, {3, 2}},  {6, {2, 3}, {3, 2}},   {7, {3, 3}, {3, 3}},
        {9, {3, 3}, {3, 3}}, {10, {4, 4}, {4, 4}}, {250, {4, 4}, {4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marked);
        EXPECT_EQ(FilterGrid(c.marked, true), c.landscape);
        EXPECT_EQ(FilterGrid(c.marked, false), c.portrait);
    }
    EXPECT_EQ(ClampGridValue(0), 1);
    EXPECT_EQ(ClampGridValue(25), 10);
    EXPECT_EQ(ClampGridValue(-3), 1);
    EXPECT_EQ(ClampGridValue(7), 7);
}

TEST(StudyLayoutGeometry, WheelWalksThePresetGrids)
{
    // Presets 1 x 1, 1 x 2, 2 x 2 (rows x columns).
    const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> presets = {{1, 1}, {2, 1}, {2, 2}};
    struct Case {
        const char *name;
        Grid current;
        int delta;
        std::optional<Grid> expected;
    } cases[] = {
        {"3 x 3 is no preset: towards the user the last", {3, 3}, -120, Grid {2, 2}},
        {"3 x 3, away from the user the first", {3, 3}, 120, Grid {1, 1}},
        {"2 x 2 has no next: it stays", {2, 2}, -120, Grid {2, 2}},
        {"1 x 2 towards the user", {1, 2}, -120, Grid {2, 2}},
        {"1 x 2 away from the user", {1, 2}, 120, Grid {1, 1}},
        {"1 x 1 has no previous: it stays", {1, 1}, 120, Grid {1, 1}},
        {"no turn", {1, 2}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WheelGridPreset(presets, c.current, c.delta), c.expected);
    }
    EXPECT_EQ(WheelGridPreset({}, {3, 3}, -120), std::nullopt);
    EXPECT_EQ(WheelGridPreset({{0, 2}}, {3, 3}, -120), std::nullopt);
}

TEST(StudyLayoutGeometry, NumbersFillTheTextsInOrder)
{
    EXPECT_EQ(FillNumbers(QStringLiteral("%d of %d"), {1, 11}), QStringLiteral("1 of 11"));
    EXPECT_EQ(FillNumbers(QStringLiteral("Srs:%d Img:%d"), {3, 11}), QStringLiteral("Srs:3 Img:11"));
    // A translation that lost a number, or carries another format, stays harmless.
    EXPECT_EQ(FillNumbers(QStringLiteral("%d / %s"), {2, 5}), QStringLiteral("2 / %s"));
}
