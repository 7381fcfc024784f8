// The custom print format record: copies, counts, spans and the sameness the settings use.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/custom_image_layout_info.h"

namespace {

// Works on the first grid only and hands back a reference into the record, so assignments through
// it change the layout. The indexes are not checked.
_CUSTOM_IMAGE_LAYOUT_ELEMENT_ &cell(_CUSTOM_IMAGE_LAYOUT_INFO_ &layout, int row, int column)
{
    return layout.Grids[0][std::size_t(row)][std::size_t(column)];
}

// A 2 x 3 format with rectangles 10 pixels a cell, the cells (0, 1) and (1, 2) selected.
_CUSTOM_IMAGE_LAYOUT_INFO_ twoByThree()
{
    _CUSTOM_IMAGE_LAYOUT_INFO_ layout;
    layout.Alias = QStringLiteral("Chest");
    layout.Rows = 2;
    layout.Columns = 3;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &e = cell(layout, r, c);
            e.Row = r;
            e.Column = c;
            // Blocks are numbered row by row from 0, so cell (1, 2) gets 1 * 3 + 2 = 5. Its
            // rectangle, as left, top, right, bottom, is 20, 10, 30, 20.
            e.BlockNumber = r * 3 + c;
            e.Rect[0] = c * 10;
            e.Rect[1] = r * 10;
            e.Rect[2] = c * 10 + 10;
            e.Rect[3] = r * 10 + 10;
        }
    }
    cell(layout, 0, 1).Selected = 1;
    cell(layout, 1, 2).Selected = 1;
    return layout;
}

} // namespace

TEST(CustomLayoutRecord, ANewRecordIsOneByOne)
{
    const _CUSTOM_IMAGE_LAYOUT_INFO_ layout;
    EXPECT_EQ(layout.Rows, 1);
    EXPECT_EQ(layout.Columns, 1);
    EXPECT_EQ(layout.GridCount, 1);
    EXPECT_TRUE(layout.Alias.isEmpty());
    EXPECT_EQ(layout.CountVisibleBlocks(), 1);
    EXPECT_EQ(layout.Grids[0][0][0], _CUSTOM_IMAGE_LAYOUT_ELEMENT_());
}

TEST(CustomLayoutRecord, ACopyHasNoSelectionAndOnlyTheUsedCells)
{
    _CUSTOM_IMAGE_LAYOUT_INFO_ source = twoByThree();
    // The copy must show the default -1 here, which proves that it takes over the 2 x 3 area and
    // not the whole grid.
    cell(source, 5, 5).BlockNumber = 77; // outside the used area
    const _CUSTOM_IMAGE_LAYOUT_INFO_ copy(source);
    EXPECT_EQ(copy.Alias, QStringLiteral("Chest"));
    EXPECT_EQ(copy.Rows, 2);
    EXPECT_EQ(copy.Columns, 3);
    EXPECT_EQ(copy.Grids[0][0][1].Selected, 0);
    EXPECT_EQ(copy.Grids[0][1][2].Selected, 0);
    EXPECT_EQ(copy.Grids[0][1][2].BlockNumber, 5);
    EXPECT_EQ(copy.Grids[0][5][5].BlockNumber, -1);
    _CUSTOM_IMAGE_LAYOUT_INFO_ assigned;
    assigned = source;
    EXPECT_TRUE(IsSameCustomLayout(assigned, copy));
    // Assigned to itself, a record keeps its cells.
    _CUSTOM_IMAGE_LAYOUT_INFO_ &same = source;
    source = same;
    EXPECT_EQ(source.Grids[0][1][2].BlockNumber, 5);
    // An ordinary copy drops the selection, so the flag that is still 1 shows that self-assignment
    // left the record alone.
    EXPECT_EQ(source.Grids[0][0][1].Selected, 1);
}

TEST(CustomLayoutRecord, SelectionSpanAndMergedRect)
{
    _CUSTOM_IMAGE_LAYOUT_INFO_ layout = twoByThree();
    // Each side is last minus first plus one: rows 0 to 1 and columns 1 to 2 both give 2.
    EXPECT_EQ(layout.GetSelectionSpan(), QSize(2, 2)); // (0, 1) to (1, 2)
    cell(layout, 1, 2).Selected = 0;
    EXPECT_EQ(layout.GetSelectionSpan(), QSize(0, 0)); // one cell
    int rect[4];
    layout.GetMergedRect(0, 1, 2, 2, rect);
    // The rectangle is the union of cells (0, 1) to (1, 2): left and top come from the first cell,
    // right and bottom from the last.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>({10, 0, 30, 20}));
    // Spans past the grid stay inside it; a cell outside gives zeros.
    layout.GetMergedRect(0, 0, 20, 20, rect);
    EXPECT_EQ(rect[0], 0);
    layout.GetMergedRect(9, 12, 1, 1, rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>({0, 0, 0, 0}));
}

TEST(CustomLayoutRecord, VisibleBlocksLeaveCoveredCellsOut)
{
    _CUSTOM_IMAGE_LAYOUT_INFO_ layout = twoByThree();
    EXPECT_EQ(layout.CountVisibleBlocks(), 6);
    // Cell (0, 1) becomes the master of a block two rows high. Cell (1, 1) points back to it and
    // is therefore covered, which leaves 6 - 1 = 5.
    cell(layout, 0, 1).Merged = 1;
    cell(layout, 0, 1).RowSpan = 2;
    cell(layout, 1, 1).MasterRow = 0;
    cell(layout, 1, 1).MasterColumn = 1;
    EXPECT_EQ(layout.CountVisibleBlocks(), 5);
    // Counts outside 1..10 read no cell outside the grid.
    for (const auto &[rows, columns] : {std::pair(0, 0), std::pair(11, 11), std::pair(-3, 4)}) {
        layout.Rows = rows;
        layout.Columns = columns;
        EXPECT_GE(layout.CountVisibleBlocks(), 0);
        // A QSize is valid when neither side is negative, so (0, 0) passes.
        EXPECT_EQ(layout.GetSelectionSpan().isValid(), true);
        const _CUSTOM_IMAGE_LAYOUT_INFO_ copy(layout);
        // The counts are copied as they are, not clamped, even when they are out of range.
        EXPECT_EQ(copy.Rows, rows);
    }
}

TEST(CustomLayoutRecord, SamenessIgnoresRectanglesButNotCase)
{
    const _CUSTOM_IMAGE_LAYOUT_INFO_ selected = twoByThree();
    const _CUSTOM_IMAGE_LAYOUT_INFO_ a(selected);
    // The selected flag counts: a copy, which drops it, differs from its source.
    EXPECT_FALSE(IsSameCustomLayout(a, selected));
    _CUSTOM_IMAGE_LAYOUT_INFO_ b = a;
    b.Grids[0][0][0].Rect[2] = 999;
    b.Grids[0][0][0].SavedRect[0] = 5;
    EXPECT_TRUE(IsSameCustomLayout(a, b));
    b.Alias = QStringLiteral("chest");
    EXPECT_FALSE(IsSameCustomLayout(a, b));
    // Starting again from a keeps each check down to one difference. Since a has no selection,
    // copying it loses nothing that the comparison looks at.
    b = a;
    b.Grids[0][1][0].OrderNumber = 2;
    EXPECT_FALSE(IsSameCustomLayout(a, b));
    b = a;
    b.Columns = 2;
    EXPECT_FALSE(IsSameCustomLayout(a, b));
}
