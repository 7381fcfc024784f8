// Cell rectangles, hits, merges, orders and the repair of custom print formats, by tables of
// hand-computed values.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "dialogs/editors/custom_layout_geometry.h"

using namespace customlayout;

namespace {

// Goes through the same two steps a real layout needs: Rebuild sets up plain cells with row-major
// numbers for the given size, then RecalcLayout gives them rectangles. Rows and Columns have to be
// set before Rebuild, which works from them.
Layout built(int rows, int columns, int width = 100, int height = 100, bool caption = false)
{
    Layout layout;
    layout.Rows = rows;
    layout.Columns = columns;
    Rebuild(layout);
    RecalcLayout(layout, {0, 0, width, height}, caption);
    return layout;
}

// Block numbers + 1 of the visible cells, row-major ("." for a covered cell).
QString numbers(const Layout &layout)
{
    QString out;
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            const Cell &cell = cellAt(layout, r, c);
            // Block numbers count from 0 inside the layout and are shown from 1 here. They are
            // joined without a separator, so the string can be read digit by digit up to nine
            // blocks; larger grids are checked in other ways.
            out += cell.IsVisible() ? QString::number(cell.BlockNumber + 1) : QStringLiteral(".");
        }
        if (r + 1 < layout.UsedRows())
            out += u'/';
    }
    return out;
}

void select(Layout &layout, std::initializer_list<std::pair<int, int>> cells)
{
    // Passing no block clears the earlier selection first. Tests call this several times on one
    // layout, and a cell left over from the last call would change what CanMerge and CanRestore
    // answer.
    SelectBlock(layout, nullptr);
    for (const auto &[r, c] : cells)
        cellAt(layout, r, c).Selected = 1;
}

} // namespace

TEST(CustomLayoutGeometry, CellEdgesTruncateAndTheLastReachesTheEdge)
{
    // 100 / 3 = 33.33: edges at trunc(33.33) = 33, trunc(66.33) = 66, then the far edge.
    const Layout three = built(1, 3);
    EXPECT_EQ(edgesOf(cellAt(three, 0, 0)), (Edges {0, 0, 33, 100}));
    EXPECT_EQ(edgesOf(cellAt(three, 0, 1)), (Edges {33, 0, 66, 100}));
    // The last cell takes what truncation left over: the widths are 33, 33 and 34. Neighbours
    // share an edge, so there is neither a gap nor an overlap.
    EXPECT_EQ(edgesOf(cellAt(three, 0, 2)), (Edges {66, 0, 100, 100}));
    // 100 / 7 = 14.29: 0, 14, 28, 42, 56, 70, 84, 100.
    const Layout seven = built(1, 7);
    // The fifth entry tells two roundings apart. Truncating 4 x 14.29 = 57.14 would give 57, but
    // stepping from the truncated 42 gives trunc(56.29) = 56. The loss adds up and ends in the
    // last cell, 16 wide instead of 14.
    const int lefts[] = {0, 14, 28, 42, 56, 70, 84};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cellAt(seven, 0, c).Rect[0], lefts[c]) << c;
    EXPECT_EQ(edgesOf(cellAt(seven, 0, 6)), (Edges {84, 0, 100, 100}));
    // A 100 x 160 thumbnail with its caption: the grid in the top 100 x 100.
    const Layout thumb = built(2, 2, 100, 160, true);
    EXPECT_EQ(edgesOf(cellAt(thumb, 1, 1)), (Edges {50, 50, 100, 100}));
    EXPECT_EQ(gridArea({0, 0, 100, 160}, true), (Edges {0, 0, 100, 100}));
    // The same area without a caption is used to its full height of 160, so only the flag decides
    // whether the strip below the grid is held back.
    EXPECT_EQ(gridArea({0, 0, 100, 160}, false), (Edges {0, 0, 100, 160}));
    EXPECT_EQ(numbers(built(2, 3)), QStringLiteral("123/456"));
}

TEST(CustomLayoutGeometry, CanMergeOnTwoByTwo)
{
    // The selected cells must fill a rectangle of at least two cells that is smaller than the
    // whole grid. The diagonal and the L leave holes in their bounding 2 x 2 square, and all four
    // cells would turn the grid into a single block.
    const struct {
        const char *name;
        std::initializer_list<std::pair<int, int>> cells;
        bool can;
    } cases[] = {
        {"nothing", {}, false},
        {"one cell", {{0, 0}}, false},
        {"all four", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, false},
        {"a diagonal pair", {{0, 0}, {1, 1}}, false},
        {"an L of three", {{0, 0}, {1, 0}, {1, 1}}, false},
        {"the right column", {{0, 1}, {1, 1}}, true},
        {"the top row", {{0, 0}, {0, 1}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = built(2, 2);
        select(layout, c.cells);
        EXPECT_EQ(CanMerge(layout), c.can);
    }
    // A selection holding a merged block.
    Layout layout = built(2, 3);
    select(layout, {{0, 1}, {1, 1}});
    Merge(layout);
    // Cell (0, 1) now stands for two rows while (0, 2) is one row high, so the pair looks like a
    // row by its coordinates but is no rectangle.
    select(layout, {{0, 1}, {0, 2}});
    EXPECT_FALSE(CanMerge(layout));
}

TEST(CustomLayoutGeometry, MergeAndRestoreTheRightColumn)
{
    Layout layout = built(2, 2);
    select(layout, {{0, 1}, {1, 1}});
    ASSERT_TRUE(CanMerge(layout));
    Merge(layout);
    // This reference is read again after the RecalcLayout below, which changes rectangles in place
    // and must not move the cells themselves.
    const Cell &master = cellAt(layout, 0, 1);
    EXPECT_TRUE(master.Merged);
    EXPECT_EQ(master.RowSpan, 2);
    EXPECT_EQ(master.ColumnSpan, 1);
    EXPECT_EQ(edgesOf(master), (Edges {50, 0, 100, 100}));
    // A covered cell keeps the row and column of its master, which is how a lookup at (1, 1) gets
    // back to the block at (0, 1).
    EXPECT_EQ(cellAt(layout, 1, 1).MasterRow, 0);
    EXPECT_EQ(cellAt(layout, 1, 1).MasterColumn, 1);
    // Numbering skips the covered cell, so the bottom left cell is 3 and the grid has three
    // blocks, not four.
    EXPECT_EQ(numbers(layout), QStringLiteral("12/3."));
    EXPECT_TRUE(HasMergedBlock(layout));
    // Anywhere in the block hits the master, never the covered cell.
    for (const QPoint p : {QPoint(60, 10), QPoint(99, 99), QPoint(50, 50), QPoint(75, 60)})
        EXPECT_EQ(HitTest(layout, p), &cellAt(layout, 0, 1)) << p.x() << "," << p.y();
    EXPECT_EQ(HitTest(layout, QPoint(10, 60)), &cellAt(layout, 1, 0));
    // The right edge is outside: x = 99 above still hits the block, x = 100 hits nothing. The
    // shared edge x = 50 belongs to the block on its right.
    EXPECT_EQ(HitTest(layout, QPoint(100, 10)), nullptr);
    // A resize keeps the numbers and moves the block.
    RecalcLayout(layout, {0, 0, 200, 100}, false);
    EXPECT_EQ(edgesOf(master), (Edges {100, 0, 200, 100}));
    EXPECT_EQ(numbers(layout), QStringLiteral("12/3."));

    // Restoring: plain cells numbered row-major, the former master still selected.
    EXPECT_FALSE(CanRestore([&] { Layout l = layout; select(l, {{1, 0}}); return l; }()));
    select(layout, {{0, 1}});
    ASSERT_TRUE(CanRestore(layout));
    // Restore takes the area as well because the split cells need rectangles of their own again:
    // the former master shrinks from 50 x 100 to 50 x 50.
    Restore(layout, {0, 0, 100, 100}, false);
    EXPECT_EQ(numbers(layout), QStringLiteral("12/34"));
    EXPECT_FALSE(HasMergedBlock(layout));
    EXPECT_TRUE(cellAt(layout, 0, 1).Selected);
    EXPECT_EQ(edgesOf(cellAt(layout, 0, 1)), (Edges {50, 0, 100, 50}));
}

TEST(CustomLayoutGeometry, OrderClicksNumberTheBlocks)
{
    Layout layout = built(2, 2);
    select(layout, {{0, 1}, {1, 1}});
    Merge(layout); // blocks 1 (top left), 2 (right column), 3 (bottom left)
    OrderState state;
    BeginOrder(layout, state);
    EXPECT_TRUE(state.orderMode);
    Cell &one = cellAt(layout, 0, 0), &two = cellAt(layout, 0, 1), &three = cellAt(layout, 1, 0);
    // Order pressed again before completion keeps the numbers.
    EXPECT_FALSE(OrderClick(layout, state, three));
    EndOrder(layout, state);
    // Only one of three blocks had been clicked when the order ended, so that click leaves no
    // trace and the old numbers stand.
    EXPECT_EQ(numbers(layout), QStringLiteral("12/3."));
    BeginOrder(layout, state);
    EXPECT_FALSE(OrderClick(layout, state, three));
    EXPECT_FALSE(OrderClick(layout, state, one));
    EXPECT_FALSE(OrderClick(layout, state, one)); // counted once
    // Three clicks, two different blocks: the repeated click on the top left cell neither advances
    // the counter nor completes the order.
    EXPECT_EQ(state.counter, 2);
    // The click that reaches the last unnumbered block returns true, which tells the caller that
    // the order is complete.
    EXPECT_TRUE(OrderClick(layout, state, two));
    EndOrder(layout, state);
    EXPECT_FALSE(state.orderMode);
    // The clicks went bottom left, top left, right column, so these get 1, 2 and 3. Read row by
    // row that is 2, 3, then 1 and the covered cell.
    EXPECT_EQ(numbers(layout), QStringLiteral("23/1."));
    // The covered cell can't be clicked and keeps -1, so it never takes a number from a visible
    // block.
    EXPECT_EQ(cellAt(layout, 1, 1).BlockNumber, -1);
    // A resize keeps the order; a rebuild numbers row-major again.
    RecalcLayout(layout, {0, 0, 300, 300}, false);
    EXPECT_EQ(numbers(layout), QStringLiteral("23/1."));
    // Rebuild also drops the merge: four plain cells come back, not three blocks in a new order.
    Rebuild(layout);
    RecalcLayout(layout, {0, 0, 300, 300}, false);
    EXPECT_EQ(numbers(layout), QStringLiteral("12/34"));
}

TEST(CustomLayoutGeometry, DamagedRecordsAreRepaired)
{
    // Writes a merged block straight into the cells, past the checks of CanMerge and Merge. The
    // spans are stored as given, even 20, while the loops stop at index 9 to stay inside the cell
    // table. A second call may overwrite cells of the first, which is how the overlapping case is
    // made.
    const auto master = [](Layout &l, int r, int c, int rows, int columns) {
        Cell &m = cellAt(l, r, c);
        m.Merged = 1;
        m.RowSpan = rows;
        m.ColumnSpan = columns;
        for (int rr = r; rr < std::min(10, r + rows); ++rr)
            for (int cc = c; cc < std::min(10, c + columns); ++cc)
                if (rr != r || cc != c) {
                    cellAt(l, rr, cc).MasterRow = r;
                    cellAt(l, rr, cc).MasterColumn = c;
                }
    };
    const struct {
        const char *name;
        int rows, columns;
        std::function<void(Layout &)> damage;
        int expectRows, expectColumns;
        // Null leaves the exact numbering open, for a grid with two-digit numbers or where more
        // than one repair would be sound. The checks at the end of the loop still apply.
        const char *expectNumbers;
    } cases[] = {
        {"0 x 0", 0, 0, [](Layout &) {}, 1, 1, "1"},
        {"11 x 11", 11, 11, [](Layout &) {}, 10, 10, nullptr},
        {"-3 rows", -3, 2, [](Layout &) {}, 1, 2, "12"},
        {"a span of 20", 3, 3, [&](Layout &l) { master(l, 0, 0, 20, 1); }, 3, 3, "123/456/789"},
        {"overlapping blocks", 3, 3, [&](Layout &l) { master(l, 0, 0, 2, 2); master(l, 1, 1, 2, 2); }, 3, 3, nullptr},
        {"a covered cell naming a master at (9, 12)", 2, 2,
         [](Layout &l) { cellAt(l, 1, 1).MasterRow = 9; cellAt(l, 1, 1).MasterColumn = 12; }, 2, 2, "12/34"},
        {"a sound block stays", 2, 2, [&](Layout &l) { master(l, 0, 1, 2, 1); }, 2, 2, "12/3."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        // Rebuild gets a size within 1 to 10, and the raw size is put in only afterwards. The
        // record then looks like a damaged one that was loaded, and Repair is the only step that
        // has to cope with 0, 11 or -3.
        layout.Rows = std::clamp(c.rows, 1, 10);
        layout.Columns = std::clamp(c.columns, 1, 10);
        Rebuild(layout);
        layout.Rows = c.rows;
        layout.Columns = c.columns;
        c.damage(layout);
        // Repair comes before RecalcLayout, which goes by the size and spans it finds.
        Repair(layout);
        EXPECT_EQ(layout.Rows, c.expectRows);
        EXPECT_EQ(layout.Columns, c.expectColumns);
        RecalcLayout(layout, {0, 0, 100, 100}, false);
        if (c.expectNumbers) {
            EXPECT_EQ(numbers(layout), QString::fromLatin1(c.expectNumbers));
        }
        // Whatever came in: every block numbered once, every covered cell under a master.
        std::set<int> seen;
        for (int r = 0; r < layout.UsedRows(); ++r) {
            for (int col = 0; col < layout.UsedColumns(); ++col) {
                const Cell &cell = cellAt(layout, r, col);
                if (cell.IsVisible()) {
                    EXPECT_TRUE(seen.insert(cell.BlockNumber).second);
                    continue;
                }
                // The named master must be a merged one whose spans really reach this cell. For
                // (1, 1) under a master at (0, 1) with two rows and one column, 1 < 0 + 2 and 1 <
                // 1 + 1 hold.
                const Cell &owner = cellAt(layout, cell.MasterRow, cell.MasterColumn);
                EXPECT_TRUE(owner.Merged);
                EXPECT_LT(r, cell.MasterRow + owner.RowSpan);
                EXPECT_LT(col, cell.MasterColumn + owner.ColumnSpan);
            }
        }
        EXPECT_EQ(int(seen.size()), layout.CountVisibleBlocks());
        // With no number twice, a smallest of 0 and a largest of count - 1 prove that the numbers
        // run from 0 without a gap. The set can't be empty here, as a repaired grid has at least
        // one cell.
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), layout.CountVisibleBlocks() - 1);
    }
}

TEST(CustomLayoutGeometry, PanelThumbnailsRowsAndScrollRange)
{
    const struct {
        int width, height, count;
        QSize thumbnail;
        int rows, maximum;
    } cases[] = {
        {300, 200, 9, QSize(65, 84), 2, 1},  // (300 - 40) / 4 = 65, 65 x 1.3 = 84.5, 200 / 92 = 2
        {300, 200, 8, QSize(65, 84), 2, 0},
        {300, 200, 30, QSize(65, 84), 2, 6}, // ceil((30 - 8) / 4) = 6
        {300, 200, 0, QSize(65, 84), 2, 0},
        {30, 200, 5, QSize(0, 0), 25, 0},    // narrower than its margins
        {300, 50, 3, QSize(65, 84), 0, 1},   // no row fits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3").arg(c.width).arg(c.height).arg(c.count).toStdString());
        const PanelGeometry g = PanelLayout(c.width, c.height, c.count);
        EXPECT_EQ(g.thumbnail, c.thumbnail);
        EXPECT_EQ(g.visibleRows, c.rows);
        EXPECT_EQ(g.maximum, c.maximum);
    }
}
