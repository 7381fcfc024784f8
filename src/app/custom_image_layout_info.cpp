/*
 * Copies, measures and compares custom print layouts held in a fixed 10 x 10 cell grid. Rows and
 * Columns may hold any value, so loops over the used cells take their limits from UsedRows and
 * UsedColumns, which keeps the indexes inside the grid. Copying resets the whole grid before it
 * takes over the used cells, so nothing of the former layout remains.
 */
#include "app/custom_image_layout_info.h"

#include <algorithm>

namespace {

constexpr int kGridSize = 10;

} // namespace

// The members start from their defaults, then the assignment does the work, so both ways of
// copying follow the same rules.
_CUSTOM_IMAGE_LAYOUT_INFO_::_CUSTOM_IMAGE_LAYOUT_INFO_(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other)
{
    *this = other;
}

_CUSTOM_IMAGE_LAYOUT_INFO_ &_CUSTOM_IMAGE_LAYOUT_INFO_::operator=(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other)
{
    // A record assigned to itself would otherwise lose its cells before copying them.
    if (this == &other)
        return *this;
    Alias = other.Alias;
    Rows = other.Rows;
    Columns = other.Columns;
    // Must come before the loops, as it wipes the grid. It also sets GridCount to 1, whatever the
    // source holds.
    AllocateGrids(other.GridCount);
    for (int r = 0; r < other.UsedRows(); ++r) {
        for (int c = 0; c < other.UsedColumns(); ++c) {
            _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &cell = Grids[0][std::size_t(r)][std::size_t(c)];
            cell = other.Grids[0][std::size_t(r)][std::size_t(c)];
            cell.Selected = 0;
        }
    }
    return *this;
}

// The argument is ignored; a fresh Grid puts all 100 cells back to their defaults, including those
// outside the used rows and columns.
void _CUSTOM_IMAGE_LAYOUT_INFO_::AllocateGrids(int)
{
    GridCount = 1;
    Grids[0] = Grid();
}

// A negative count gives 0, so loops over it do not run, and 12 gives 10. Rows itself is not
// corrected.
int _CUSTOM_IMAGE_LAYOUT_INFO_::UsedRows() const
{
    return std::clamp(Rows, 0, kGridSize);
}

int _CUSTOM_IMAGE_LAYOUT_INFO_::UsedColumns() const
{
    return std::clamp(Columns, 0, kGridSize);
}

// Plain cells and masters count, covered cells do not: a 2 x 2 layout with its top row merged
// gives 3.
int _CUSTOM_IMAGE_LAYOUT_INFO_::CountVisibleBlocks() const
{
    int count = 0;
    for (int r = 0; r < UsedRows(); ++r)
        for (int c = 0; c < UsedColumns(); ++c)
            if (Grids[0][std::size_t(r)][std::size_t(c)].MasterRow == -1)
                ++count;
    return count;
}

void _CUSTOM_IMAGE_LAYOUT_INFO_::GetMergedRect(int row, int column, int columnSpan, int rowSpan, int out[4]) const
{
    if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize) {
        std::fill(out, out + 4, 0);
        return;
    }
    const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &first = Grids[0][std::size_t(row)][std::size_t(column)];
    // Clamped to the full grid, not to the used rows: row 8 with rowSpan 5 would end at 12 and is
    // held at 9. A span of 0 or less falls back to the starting cell.
    const int lastRow = std::clamp(row + rowSpan - 1, row, kGridSize - 1);
    const int lastColumn = std::clamp(column + columnSpan - 1, column, kGridSize - 1);
    const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &last = Grids[0][std::size_t(lastRow)][std::size_t(lastColumn)];
    // out may be the first cell's own rectangle.
    const int merged[4] = {first.Rect[0], first.Rect[1], last.Rect[2], last.Rect[3]};
    std::copy(merged, merged + 4, out);
}

QSize _CUSTOM_IMAGE_LAYOUT_INFO_::GetSelectionSpan() const
{
    const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *first = nullptr;
    const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *last = nullptr;
    int selected = 0;
    for (int r = 0; r < UsedRows(); ++r) {
        for (int c = 0; c < UsedColumns(); ++c) {
            const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &cell = Grids[0][std::size_t(r)][std::size_t(c)];
            if (!cell.Selected)
                continue;
            ++selected;
            if (!first)
                first = &cell;
            last = &cell;
        }
    }
    if (selected < 2)
        return QSize(0, 0);
    // Uses the positions stored in the cells, not the loop indexes. From row 1, column 1 to row 3,
    // column 2 the result is 2 wide and 3 high.
    return QSize(last->Column - first->Column + 1, last->Row - first->Row + 1);
}

// Equal Rows and Columns are checked first, so a's limits also fit b. Selected takes part in the
// comparison, and since a copy drops the selection, a layout with selected cells differs from its
// copy.
bool IsSameCustomLayout(const _CUSTOM_IMAGE_LAYOUT_INFO_ &a, const _CUSTOM_IMAGE_LAYOUT_INFO_ &b)
{
    if (a.Alias != b.Alias || a.GridCount != b.GridCount || a.Rows != b.Rows || a.Columns != b.Columns)
        return false;
    for (int r = 0; r < a.UsedRows(); ++r) {
        for (int c = 0; c < a.UsedColumns(); ++c) {
            const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &x = a.Grids[0][std::size_t(r)][std::size_t(c)];
            const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &y = b.Grids[0][std::size_t(r)][std::size_t(c)];
            if (x.BlockNumber != y.BlockNumber || x.OrderNumber != y.OrderNumber || x.Row != y.Row
                || x.Column != y.Column || x.Selected != y.Selected || x.Merged != y.Merged || x.RowSpan != y.RowSpan
                || x.ColumnSpan != y.ColumnSpan || x.MasterRow != y.MasterRow || x.MasterColumn != y.MasterColumn)
                return false;
        }
    }
    return true;
}
