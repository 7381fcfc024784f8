#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>
// std
#include <vector>
// Local
#include "app/custom_image_layout_info.h"

// The geometry and the editing of a custom print format, on a record and a window rectangle:
// cell rectangles, hits, merging and restoring blocks, the order of the blocks, and the layout of
// the panel of thumbnails. Pure functions; rectangles are in window pixels with right and bottom
// exclusive (platform::Rect semantics), QRect only at the interface where noted.
namespace customlayout {

using Cell = _CUSTOM_IMAGE_LAYOUT_ELEMENT_;
using Layout = _CUSTOM_IMAGE_LAYOUT_INFO_;

struct Edges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    bool operator==(const Edges &) const = default;
};
Edges edgesOf(const Cell &cell);
Cell &cellAt(Layout &layout, int row, int column);
const Cell &cellAt(const Layout &layout, int row, int column);

// The grid's area in a client rectangle: the top square when the caption is shown under it.
Edges gridArea(const Edges &client, bool squareWithCaption);
// Cell rectangles of float width and height with truncated edges, the last row and column
// reaching the far edges; a master takes its whole block; visible cells without a number get
// the next numbers row-major, numbers already given stay (so an order survives a resize).
void RecalcLayout(Layout &layout, const Edges &client, bool squareWithCaption);
// Every cell back to its defaults with its row and column written, over rows x columns.
void Rebuild(Layout &layout);
// The used cell whose rectangle holds the point; a master for any point of its block. Null
// outside every cell.
Cell *HitTest(Layout &layout, QPoint point);
// Clears every selection but the given cell's (null clears all).
void SelectBlock(Layout &layout, const Cell *keep);
int CountSelectedBlocks(const Layout &layout);
bool HasMergedBlock(const Layout &layout);

// A selection of at least two cells, not everything, holding no merged block and filling its
// bounding rectangle.
bool CanMerge(const Layout &layout);
// Merges the selection (after CanMerge) into one block at its first cell and renumbers every
// block row-major.
void Merge(Layout &layout);
// Every selected cell is a master (also when nothing is selected).
bool CanRestore(const Layout &layout);
// Splits the selected blocks into plain cells and numbers everything row-major again; the
// former masters stay selected.
void Restore(Layout &layout, const Edges &client, bool squareWithCaption);

// The order clicks of the designer: the blocks numbered so far, in click order.
struct OrderState {
    bool orderMode = false;
    int counter = 0;
    std::vector<QPoint> clicked; // (column, row) of each block
};
void BeginOrder(Layout &layout, OrderState &state);
// False when the block was numbered already.
bool AddToOrder(Layout &layout, OrderState &state, Cell &block, int number);
// A click in order mode; true when every block has its number now (the order is complete).
bool OrderClick(Layout &layout, OrderState &state, Cell &block);
// Leaves order mode; a complete order becomes the blocks' numbers.
void EndOrder(Layout &layout, OrderState &state);

// Rows and columns held within 1..10; merged blocks that overlap another, reach past the used
// area or name a span below 1, and covered cells whose master is no master over them, become
// plain cells; then everything is numbered row-major when any of that had to change or a
// visible cell holds a number outside 0..n-1 or twice. True when the record changed.
bool Repair(Layout &layout);

// The band under the square where the caption goes, for a pen width.
QRectF CaptionBand(const QRect &client, float penWidth);

// The panel of thumbnails: four columns, a margin around and between them. A width too narrow
// for the margins gives empty thumbnails, never a negative size.
struct PanelGeometry {
    QSize thumbnail;      // width (W - (columns + 1) margin) / columns, height trunc(1.3 width)
    int visibleRows = 0;  // client height / (height + margin); 0 when no row fits
    int maximum = 0;      // ceil((count - visible rows x columns) / columns), at least 0
};
PanelGeometry PanelLayout(int thumbnailsWidth, int clientHeight, int count, int margin = 8, int columns = 4);

} // namespace customlayout
