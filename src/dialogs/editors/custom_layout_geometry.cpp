/*
 * Keeps a grid of cells with merged blocks consistent and computes its rectangles. All work is on
 * Grids[0], where only the used rows and columns count. A merged block is one master cell holding
 * the spans and the whole rectangle, while the cells it covers hold the master's position.
 * RecalcLayout sets rectangles and fills in missing block numbers; Merge and Restore act on the
 * Selected flags, and the order functions collect clicks that EndOrder turns into block numbers.
 * Repair brings inconsistent data back to these rules. CaptionBand and PanelLayout are separate
 * calculations that touch no layout.
 */
#include "dialogs/editors/custom_layout_geometry.h"

// std
#include <algorithm>
#include <cmath>
#include <set>

namespace customlayout {

namespace {

// The limit for rows and columns. Grids[0] must have this many of each, since cellAt can index up
// to 9 whatever the used size is.
constexpr int kGridSize = 10;

// Visits row by row, left to right; the renumbering in Repair relies on that order. The layout
// type is a template parameter so that const and changeable layouts share one loop.
template <typename L, typename F>
void forUsedCells(L &layout, F &&f)
{
    for (int r = 0; r < layout.UsedRows(); ++r)
        for (int c = 0; c < layout.UsedColumns(); ++c)
            f(layout.Grids[0][std::size_t(r)][std::size_t(c)]);
}

void setEdges(int out[4], const Edges &e)
{
    out[0] = e.left;
    out[1] = e.top;
    out[2] = e.right;
    out[3] = e.bottom;
}

} // namespace

Edges edgesOf(const Cell &cell)
{
    return {cell.Rect[0], cell.Rect[1], cell.Rect[2], cell.Rect[3]};
}

// Positions outside the grid are clamped, so row -1 gives row 0 and row 12 gives row 9. The cell
// returned may still lie outside the used area.
Cell &cellAt(Layout &layout, int row, int column)
{
    return layout.Grids[0][std::size_t(std::clamp(row, 0, kGridSize - 1))][std::size_t(std::clamp(column, 0, kGridSize - 1))];
}

const Cell &cellAt(const Layout &layout, int row, int column)
{
    return layout.Grids[0][std::size_t(std::clamp(row, 0, kGridSize - 1))][std::size_t(std::clamp(column, 0, kGridSize - 1))];
}

// Cuts a tall client down to a square and leaves the strip below free: 400 wide and 500 high loses
// 100 at the bottom. A client at least as wide as high is used whole.
Edges gridArea(const Edges &client, bool squareWithCaption)
{
    Edges area = client;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (squareWithCaption && height > width)
        area.bottom -= height - width;
    return area;
}

// Works in two passes: every used cell first gets its plain rectangle, and only then are the
// masters widened over their blocks. With no rows or columns it returns before the divisions and
// leaves the cells as they were.
void RecalcLayout(Layout &layout, const Edges &client, bool squareWithCaption)
{
    const int rows = layout.UsedRows();
    const int columns = layout.UsedColumns();
    if (rows < 1 || columns < 1)
        return;
    const Edges area = gridArea(client, squareWithCaption);
    const float width = float(area.right - area.left);
    const float height = float(area.bottom - area.top);
    const float cw = width / float(columns);
    const float ch = height / float(rows);
    const float restX = width - float(columns) * cw;
    const float restY = height - float(rows) * ch;
    int y = int(float(area.top) + restY / 2);
    for (int r = 0; r < rows; ++r) {
        int x = int(float(area.left) + restX / 2);
        int bottom = y;
        for (int c = 0; c < columns; ++c) {
            // Each cell starts at the whole-number edge of the one before, so there are no gaps or
            // overlaps. The lost fractions add up and the last column takes them: width 107 in 4
            // columns gives 26, 26, 26 and 29. Rows work the same way.
            Edges e {x, y, int(float(x) + cw), int(float(y) + ch)};
            if (c == columns - 1)
                e.right = area.right;
            if (r == rows - 1)
                e.bottom = area.bottom;
            setEdges(layout.Grids[0][std::size_t(r)][std::size_t(c)].Rect, e);
            x = e.right;
            bottom = e.bottom;
        }
        y = bottom;
    }
    int next = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (cell.Merged) {
                // Keeps the plain single-cell rectangle before Rect is replaced by that of the
                // whole block.
                std::copy(cell.Rect, cell.Rect + 4, cell.SavedRect);
                layout.GetMergedRect(r, c, cell.ColumnSpan, cell.RowSpan, cell.Rect);
            }
            // Existing numbers are kept and the count starts at 0 every time. Numbers therefore
            // stay unique only if the visible cells are either all numbered or all at -1; to
            // renumber, set all to -1 first, as Restore does.
            if (cell.IsVisible() && cell.BlockNumber == -1)
                cell.BlockNumber = next++;
        }
    }
}

// Sets positions but no rectangles, so RecalcLayout has to follow before the cells can be drawn or
// hit.
void Rebuild(Layout &layout)
{
    layout.AllocateGrids(1);
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            layout.Grids[0][std::size_t(r)][std::size_t(c)].Row = r;
            layout.Grids[0][std::size_t(r)][std::size_t(c)].Column = c;
        }
    }
}

// The pointer leads into the layout's own grid, so it must not be kept across a Rebuild. A point
// outside all blocks gives null.
Cell *HitTest(Layout &layout, QPoint point)
{
    // Row-major: a master comes before the cells it covers and holds the whole block.
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (cell.IsVisible() && edgesOf(cell).contains(point))
                return &cell;
        }
    }
    return nullptr;
}

// Only clears flags: the kept cell is not selected here, and null clears everything. It walks the
// whole grid, so no stale selection remains outside the used area.
void SelectBlock(Layout &layout, const Cell *keep)
{
    for (auto &row : layout.Grids[0])
        for (Cell &cell : row)
            if (&cell != keep)
                cell.Selected = 0;
}

int CountSelectedBlocks(const Layout &layout)
{
    int count = 0;
    forUsedCells(layout, [&](const Cell &cell) { count += cell.Selected ? 1 : 0; });
    return count;
}

bool HasMergedBlock(const Layout &layout)
{
    bool merged = false;
    forUsedCells(layout, [&](const Cell &cell) { merged = merged || cell.Merged; });
    return merged;
}

// A merge needs at least two selected cells that fill their bounding rectangle, with no merged
// block among them and not the entire grid.
bool CanMerge(const Layout &layout)
{
    const int selected = CountSelectedBlocks(layout);
    if (selected == 0 || selected == layout.UsedRows() * layout.UsedColumns())
        return false;
    // The limits start inside out, so the first selected cell sets all four.
    int r0 = kGridSize, c0 = kGridSize, r1 = -1, c1 = -1;
    bool merged = false;
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            const Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (!cell.Selected)
                continue;
            merged = merged || cell.Merged;
            r0 = std::min(r0, r);
            c0 = std::min(c0, c);
            r1 = std::max(r1, r);
            c1 = std::max(c1, c);
        }
    }
    if (merged || (r0 == r1 && c0 == c1))
        return false;
    int inside = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            inside += layout.Grids[0][std::size_t(r)][std::size_t(c)].Selected ? 1 : 0;
    // Three selected cells in an L shape have a box of 4 but only 3 inside, so they are refused.
    return inside == (r1 - r0 + 1) * (c1 - c0 + 1);
}

// Call only when CanMerge holds. The span is read first because the loop clears the selection as
// it goes. In row-major order the first selected cell is the top left one, and it becomes the
// master.
void Merge(Layout &layout)
{
    const QSize span = layout.GetSelectionSpan();
    int k = 0;
    int masterRow = -1, masterColumn = -1;
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (cell.Selected && masterRow == -1) {
                cell.Selected = 0;
                cell.Merged = 1;
                std::copy(cell.Rect, cell.Rect + 4, cell.SavedRect);
                layout.GetMergedRect(r, c, span.width(), span.height(), cell.Rect);
                cell.ColumnSpan = span.width();
                cell.RowSpan = span.height();
                cell.BlockNumber = k++;
                masterRow = r;
                masterColumn = c;
            } else if (cell.Selected) {
                cell.Selected = 0;
                cell.MasterRow = masterRow;
                cell.MasterColumn = masterColumn;
            } else if (cell.MasterRow == -1 && cell.MasterColumn == -1) {
                // Numbers are given afresh in row-major order, replacing any order set before;
                // covered cells are passed over. Merging the top row of a 2 by 2 grid gives 0 to
                // the block, then 1 and 2 to the lower cells.
                cell.BlockNumber = k++;
            }
        }
    }
}

// An empty selection passes too; Restore then splits nothing but still renumbers and recalculates.
bool CanRestore(const Layout &layout)
{
    bool all = true;
    forUsedCells(layout, [&](const Cell &cell) { all = all && (!cell.Selected || cell.Merged); });
    return all;
}

void Restore(Layout &layout, const Edges &client, bool squareWithCaption)
{
    for (int r = 0; r < layout.UsedRows(); ++r) {
        for (int c = 0; c < layout.UsedColumns(); ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (cell.Selected && cell.Merged) {
                cell.Merged = 0;
                forUsedCells(layout, [&](Cell &covered) {
                    if (covered.MasterRow == r && covered.MasterColumn == c) {
                        covered.MasterRow = -1;
                        covered.MasterColumn = -1;
                    }
                });
            }
        }
    }
    // RecalcLayout numbers only cells at -1. Without this reset the freed cells would keep old
    // numbers that may clash with others.
    forUsedCells(layout, [](Cell &cell) { cell.BlockNumber = -1; });
    RecalcLayout(layout, client, squareWithCaption);
}

void BeginOrder(Layout &layout, OrderState &state)
{
    SelectBlock(layout, nullptr);
    state.orderMode = true;
    state.counter = 0;
    state.clicked.clear();
    for (auto &row : layout.Grids[0])
        for (Cell &cell : row)
            cell.OrderNumber = -1;
}

// A block is known by its Column and Row, which must therefore be right. A second click on it
// keeps the first number and returns false, and the counter is left to the caller.
bool AddToOrder(Layout &, OrderState &state, Cell &block, int number)
{
    const QPoint at(block.Column, block.Row);
    if (std::find(state.clicked.begin(), state.clicked.end(), at) != state.clicked.end())
        return false;
    block.OrderNumber = number;
    state.clicked.push_back(at);
    return true;
}

// Returns true once every visible block has its number, which tells the caller that the order is
// complete. With 3 blocks that is the third different block clicked.
bool OrderClick(Layout &layout, OrderState &state, Cell &block)
{
    if (!state.orderMode)
        return false;
    if (AddToOrder(layout, state, block, state.counter))
        ++state.counter;
    return state.counter >= layout.CountVisibleBlocks();
}

// Leaves order mode in either case, but an unfinished order is dropped and the earlier block
// numbers stay.
void EndOrder(Layout &layout, OrderState &state)
{
    state.orderMode = false;
    if (state.counter < layout.CountVisibleBlocks())
        return;
    forUsedCells(layout, [](Cell &cell) { cell.BlockNumber = cell.IsVisible() ? cell.OrderNumber : -1; });
}

// Goes from the outside in: size first, then which merges may stand, then the cells' references to
// their masters, and last the numbers, which depend on all of these. Returns true if anything
// other than a stray span was corrected.
bool Repair(Layout &layout)
{
    bool changed = false;
    const int rows = std::clamp(layout.Rows, 1, kGridSize);
    const int columns = std::clamp(layout.Columns, 1, kGridSize);
    changed = rows != layout.Rows || columns != layout.Columns;
    layout.Rows = rows;
    layout.Columns = columns;
    // Which master, if any, may cover each cell: blocks inside the used area that overlap none
    // taken before them (row-major).
    int owner[kGridSize][kGridSize];
    for (auto &row : owner)
        std::fill(std::begin(row), std::end(row), -1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (!cell.Merged)
                continue;
            // Comparing the span with the room left, instead of adding it to r or c, cannot
            // overflow however large the span is.
            const bool fits = cell.RowSpan >= 1 && cell.ColumnSpan >= 1 && cell.RowSpan <= rows - r
                && cell.ColumnSpan <= columns - c && cell.IsVisible() && owner[r][c] == -1;
            bool free = fits;
            for (int rr = r; free && rr < r + cell.RowSpan; ++rr)
                for (int cc = c; free && cc < c + cell.ColumnSpan; ++cc)
                    free = owner[rr][cc] == -1;
            // A block that does not fit or overlaps an earlier one becomes a single cell again, so
            // the first in row-major order wins.
            if (!free) {
                cell.Merged = 0;
                changed = true;
                continue;
            }
            // The master's position is packed into one number: row 2, column 3 is stored as 23,
            // and the next pass gets 2 and 3 back by division and remainder.
            for (int rr = r; rr < r + cell.RowSpan; ++rr)
                for (int cc = c; cc < c + cell.ColumnSpan; ++cc)
                    owner[rr][cc] = r * kGridSize + c;
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Cell &cell = layout.Grids[0][std::size_t(r)][std::size_t(c)];
            if (cell.Row != r || cell.Column != c) {
                cell.Row = r;
                cell.Column = c;
                changed = true;
            }
            // A master owns itself and, like a free cell, must refer to no master.
            const bool master = owner[r][c] == r * kGridSize + c;
            const int expectedRow = owner[r][c] == -1 || master ? -1 : owner[r][c] / kGridSize;
            const int expectedColumn = owner[r][c] == -1 || master ? -1 : owner[r][c] % kGridSize;
            if (cell.MasterRow != expectedRow || cell.MasterColumn != expectedColumn) {
                cell.MasterRow = expectedRow;
                cell.MasterColumn = expectedColumn;
                changed = true;
            }
            if (!master && (cell.RowSpan != 1 || cell.ColumnSpan != 1) && !cell.Merged) {
                cell.RowSpan = 1;
                cell.ColumnSpan = 1;
            }
        }
    }
    // The visible cells' numbers must be 0..n-1 once each, or all wait for their numbers.
    std::set<int> numbers;
    int numberedCells = 0;
    bool valid = true;
    const int visible = layout.CountVisibleBlocks();
    forUsedCells(layout, [&](const Cell &cell) {
        if (!cell.IsVisible() || cell.BlockNumber == -1)
            return;
        ++numberedCells;
        // insert reports false for a number already present. With 3 visible cells, 0, 1, 1 fails
        // here, while 0, 1, -1 fails below because only 2 cells are numbered.
        if (cell.BlockNumber < 0 || cell.BlockNumber >= visible || !numbers.insert(cell.BlockNumber).second)
            valid = false;
    });
    const bool numbered = numberedCells == 0 || (valid && numberedCells == visible);
    // Any correction above also renumbers, even if the old numbers were valid, because the set of
    // visible blocks may have changed.
    if (changed || !numbered) {
        forUsedCells(layout, [](Cell &cell) { cell.BlockNumber = -1; });
        int next = 0;
        forUsedCells(layout, [&](Cell &cell) {
            if (cell.IsVisible())
                cell.BlockNumber = next++;
        });
        changed = true;
    }
    return changed;
}

// The strip below a square as wide as the client, which is taken to start at top 0.
// QRect::bottom() is the last row inside, hence the + 1. A client of 200 by 260 with pen 2 gives
// left 1, top 198, width 198, height 62; without room below, the height is 0.
QRectF CaptionBand(const QRect &client, float penWidth)
{
    const float width = float(client.width());
    return QRectF(client.left() + penWidth / 2, width - penWidth, width - penWidth,
                  std::max(0.0f, float(client.bottom() + 1) - (width - penWidth)));
}

// Margins stand on both sides of every column, so there is one more than columns. Width 220,
// margin 10 and 2 columns give thumbnails of 95 by 123; a client height of 400 shows 3 rows.
PanelGeometry PanelLayout(int thumbnailsWidth, int clientHeight, int count, int margin, int columns)
{
    PanelGeometry g;
    columns = std::max(1, columns);
    const int w = std::max(0, (thumbnailsWidth - (columns + 1) * margin) / columns);
    const int h = int(float(w) * 1.3f);
    g.thumbnail = QSize(w, h);
    // The check avoids dividing by zero when both thumbnail height and margin are 0.
    g.visibleRows = h + margin > 0 ? std::max(0, clientHeight / (h + margin)) : 0;
    // The scroll maximum counts rows, and a part-filled row counts whole: 9 items with 6 visible
    // in 2 columns leave 1.5, so 2. If everything fits it is 0.
    const double rest = double(count - g.visibleRows * columns) / double(columns);
    g.maximum = std::max(0, int(std::ceil(rest)));
    return g;
}

} // namespace customlayout
