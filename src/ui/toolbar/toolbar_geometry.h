#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>
// std
#include <vector>

// The arithmetic of the toolbar family, free of widgets: every input is a parameter. QRects here
// are plain position + size; a rectangle's right edge is x + width (outside).

// --- Toolbar ------------------------------------------------------------------------------

// One button as the uniform size counts it.
struct UniformSizeItem {
    QSize size;              // the toolbar's button size (its largest button height with labels)
    bool textButton = false; // a label button: counts twice as wide
    bool separator = false;  // counts nothing
    bool wraps = false;      // the next button starts a new row
};
// The size of a toolbar when every button takes the uniform button size: the rows laid out from
// (1, 1), a wrap moving down by the row height + 5. With no items, emptySize.
QSize UniformToolBarSize(const std::vector<UniformSizeItem> &items, QSize emptySize, int columnWidth, int rowHeight);

// The line of a separator: one pixel through the middle of its rectangle (x = left + width/2 - 1
// on a horizontal toolbar), 3 pixels short of either end.
QRect ToolBarSeparatorLine(const QRect &rect, bool horizontal);

// The image box of a menu item for a hidden button: 32 x 32 (each side 32 x scale + 0.5,
// truncated, when the scale is not 1) with large ribbon icons, else the menu image size.
QSize MenuImageBoxSize(bool largeIcons, double scale, QSize menuImageSize);

// --- Combo-box list -----------------------------------------------------------------------

constexpr int kComboMaxVisibleRows = 15;
int ComboVisibleRows(int itemCount);
// Where the list popup of a combo-box button goes, in screen coordinates. anchor: the button's
// combo rectangle; wanted: the popup's full size; monitorBottom: the bottom edge (outside) of the
// monitor nearest the popup. The list opens below the anchor, or above it (its bottom on the
// anchor's top) when it would pass the monitor's bottom.
QRect ComboPopupGeometry(const QRect &anchor, QSize wanted, int monitorBottom);

// --- Rows-by-columns grid -----------------------------------------------------------------

constexpr int kGridCell = 15;  // a cell's side
constexpr int kGridPitch = 18; // cell to cell
// The header band is textHeight + 5 high; the cells start 3 pixels right and 3 below it.
QPoint LayoutGridOrigin(int textHeight);
QRect LayoutGridHeaderRect(const QRect &client, int textHeight);
QRect LayoutGridCell(int row, int column, int textHeight);
// maxColumns x 18 + 6 wide, maxRows x 18 + textHeight + 11 high.
QSize LayoutGridPreferredSize(int maxRows, int maxColumns, int textHeight);
// The block a mouse at `point` (grid window coordinates) picks: a cell counts once the point is at
// or right of (below) its left (top) edge, so gaps go with the cell before them; always 1 to the
// maximum in each direction.
struct GridPick {
    int rows = 1;
    int columns = 1;
    bool operator==(const GridPick &) const = default;
};
GridPick LayoutGridPickAt(QPoint point, int maxRows, int maxColumns, int textHeight);
