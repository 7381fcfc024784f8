#pragma once

#include <QSize>
#include <QString>

#include <array>
#include <memory>

// One cell of a custom print layout grid.
struct _CUSTOM_IMAGE_LAYOUT_ELEMENT_ {
    int BlockNumber = -1;            // shown as number + 1; -1 = not numbered yet
    int OrderNumber = -1;            // given by a click in order mode; -1 = none
    int Row = -1;
    int Column = -1;
    int Rect[4] = {0, 0, 0, 0};      // left, top, right, bottom in window pixels (right, bottom exclusive)
    int SavedRect[4] = {0, 0, 0, 0}; // the master's own cell rectangle
    int Selected = 0;
    int Merged = 0;                  // the master (top-left cell) of a merged block
    int RowSpan = 1;
    int ColumnSpan = 1;
    int MasterRow = -1;              // a cell covered by a merged block names its master
    int MasterColumn = -1;

    // Plain cells and masters are drawn; covered cells are not.
    bool IsVisible() const { return MasterRow == -1 || MasterColumn == -1; }
    bool operator==(const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &) const = default;
};

// A custom image display format: a 10 x 10 grid of which rows x columns cells are in use, with
// merged blocks, block numbers and an order. The settings own these records; the layout
// designers add the geometry on top. Rows and columns are meant to lie within 1..10; every
// operation here keeps its reads inside the 10 x 10 grid whatever they hold.
struct _CUSTOM_IMAGE_LAYOUT_INFO_ {
    using Grid = std::array<std::array<_CUSTOM_IMAGE_LAYOUT_ELEMENT_, 10>, 10>;

    QString Alias;
    int GridCount = 1; // always one grid in this program
    int Rows = 1;
    int Columns = 1;
    Grid Grids[1];

    _CUSTOM_IMAGE_LAYOUT_INFO_() = default;
    // A copy takes the cells of rows x columns (the rest default) with no cell selected.
    _CUSTOM_IMAGE_LAYOUT_INFO_(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other);
    _CUSTOM_IMAGE_LAYOUT_INFO_ &operator=(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other);
    virtual ~_CUSTOM_IMAGE_LAYOUT_INFO_() = default;

    // Every cell back to its defaults; the count is kept at one grid.
    void AllocateGrids(int count);
    // Cells of rows x columns that are not covered by a merged block.
    int CountVisibleBlocks() const;
    // Left and top of the cell's rectangle, right and bottom of the cell columnSpan - 1 columns
    // right and rowSpan - 1 rows down (held inside the grid); all zero for a cell outside it.
    void GetMergedRect(int row, int column, int columnSpan, int rowSpan, int out[4]) const;
    // Columns and rows from the first selected cell (row-major) to the last; (0, 0) with fewer
    // than two selected cells.
    QSize GetSelectionSpan() const;
    // The rows and columns held within 1..10, as every loop over the used cells reads them.
    int UsedRows() const;
    int UsedColumns() const;

    bool operator==(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other) const
    {
        return Alias == other.Alias && GridCount == other.GridCount && Rows == other.Rows
            && Columns == other.Columns && Grids[0] == other.Grids[0];
    }
};

// Whether two formats are the same to the print settings: alias (case-sensitive), counts and
// every used cell's fields except its two rectangles.
bool IsSameCustomLayout(const _CUSTOM_IMAGE_LAYOUT_INFO_ &a, const _CUSTOM_IMAGE_LAYOUT_INFO_ &b);
