#pragma once

// Qt
#include <QSize>
#include <QString>
// std
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>
// Local
#include "platform/rect.h"

struct _COMMON_IMAGE_LAYOUT_DATA_;

// The arithmetic of a study window's layout and paging, as pure functions: every input is a
// parameter, nothing reads a window. Rectangles are in the study window's client pixels,
// right and bottom edges outside (platform::Rect).
namespace studylayout {

// The grid of one view mode.
struct Grid {
    int rows = 0;
    int columns = 0;
    bool operator==(const Grid &) const = default;
};

struct CellAreaInput {
    platform::Rect client; // the window's client area (or its nominal area off the page)
    platform::Rect area;   // what is left for cells below the title and toolbars
    QSize nominalCell;     // the cell size the manager hands down
    Grid grid;
    // Monitors the window spans (1 unless the manager shows this one study over several).
    int monitors = 1;
    // Docked panes beside the monitors, in the window's client coordinates; empty when
    // absent. Only read with more than one monitor.
    std::array<platform::Rect, 3> panes {};
    // Width of a band that the first monitor gives up as well (the series mode's side band),
    // 0 for none.
    int sideBandWidth = 0;
};

struct CellAreaLayout {
    // False when no layout exists: fewer than one column, or fewer than one row (then
    // grid.rows is 1, so that the next layout uses one row).
    bool ok = false;
    Grid grid;
    // rows x columns rectangles per monitor, row-major, monitors left to right.
    std::vector<platform::Rect> cells;
    QSize cellSize; // the grid step of the last monitor
};

// The cell rectangles of a page:
// - the area gives up its left column of pixels when the client is wider than the nominal
//   cell and its bottom row when it is higher, so that neighbouring windows' grids line up;
// - with several monitors the panes' and the side band's widths join the area's, the total
//   is shared out equally, and each monitor's strip loses the width of the panes whose centre
//   lies in it (the first one also the side band); strips start at the left edge of the
//   leftmost pane, or at x = 0 when no pane lies left of the window. Each pane then nudges
//   the strips' shared edges by 4 / monitors pixels;
// - each strip is cut into the grid; the first (width mod columns) columns and (height mod
//   rows) rows are one pixel larger, and cells share their edges.
CellAreaLayout CalcCellArea(const CellAreaInput &input);

// Cells a page step moves over: rows x columns when paging by screen, else one row.
int PageStep(Grid grid, bool pageByScreen);
// Index of the last page for count cells shown in rectCount rectangles: at least 0, and 0
// for a step below 1.
int LastPage(int count, int rectCount, int step);
// Position, in the laid-out cells, of the first cell on a page.
int FirstIndexOfPage(int page, int step);
// The page that brings the cell at index into view when it lies past the page end: the
// first page whose rectangles reach it; at least 0.
int PageShowingIndex(int index, int rectCount, int step);
// The page that shows the cell at index near its top: the pages of step cells before it,
// at most lastPage.
int PageOfIndex(int index, int step, int lastPage);

// The page rectangles (by index, row-major per monitor) that form strip number `strip` of the
// series view: with vertical scrolling a column of the grid, else a row across every monitor.
// rectCount: the page's rectangles over all monitors.
std::vector<int> StripCellIndexes(int strip, int rectCount, int monitors, Grid grid, bool verticalScroll);

// Rows and columns of the display filter's grid for the number of marked cells.
Grid FilterGrid(int marked, bool landscape);
// A grid value as the user may choose it: 1..10.
int ClampGridValue(int value);

// The preset grid a wheel turn leads to: towards the user (delta < 0) the entry after the
// first one equal to the current grid, else the last entry; away from the user (delta > 0)
// the entry before it, else the first entry. Nothing for a zero delta, a preset list without
// valid entries, or an entry that is not valid (a zero count).
std::optional<Grid> WheelGridPreset(const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> &presets, Grid current, int delta);

// A text such as "%d of %d" or "Srs:%d Img:%d", as the language table gave it, with the
// numbers in place of its "%d" in order: a translated text never acts as a format itself.
QString FillNumbers(QString text, std::initializer_list<int> numbers);

} // namespace studylayout
