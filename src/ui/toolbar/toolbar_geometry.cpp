/*
 * Works out sizes and positions for toolbars, separators, combo lists and the layout grid from the
 * arguments alone. The grid functions share one origin and one pitch, so the cells that are drawn
 * and the cell picked under the mouse agree. Change the origin, the header and the preferred size
 * together, because their constants depend on each other.
 */
#include "ui/toolbar/toolbar_geometry.h"

// std
#include <algorithm>
#include <cmath>

QSize UniformToolBarSize(const std::vector<UniformSizeItem> &items, QSize emptySize, int columnWidth, int rowHeight)
{
    if (items.empty())
        return emptySize;
    // One column by one row is the least size a toolbar with items gets. Two 20 x 20 items with a
    // 10 x 20 minimum grow it to 41 x 21, the pen's starting pixel included.
    QSize result(columnWidth, rowHeight);
    QPoint pen(1, 1);
    for (const UniformSizeItem &item : items) {
        QSize size = item.size;
        if (item.separator)
            size = QSize(0, 0);
        else if (item.textButton)
            size.setWidth(size.width() * 2);
        result.setWidth(std::max(result.width(), pen.x() + size.width()));
        result.setHeight(std::max(result.height(), pen.y() + size.height()));
        pen.rx() += size.width();
        // The wrap applies after the item is counted, so a wrapping item is the last of its row,
        // and a separator can wrap too. With a row height of 22 the pen goes from y = 1 to y = 28.
        if (item.wraps)
            pen = QPoint(1, pen.y() + rowHeight + 5);
    }
    return result;
}

QRect ToolBarSeparatorLine(const QRect &rect, bool horizontal)
{
    if (horizontal) {
        // A rect at x = 10 with width 6 puts the line at 10 + 3 - 1 = 12; a height of 22 leaves it
        // 16 long.
        const int x = rect.x() + rect.width() / 2 - 1;
        return QRect(x, rect.y() + 3, 1, rect.height() - 6);
    }
    const int y = rect.y() + rect.height() / 2 - 1;
    return QRect(rect.x() + 3, y, rect.width() - 6, 1);
}

QSize MenuImageBoxSize(bool largeIcons, double scale, QSize menuImageSize)
{
    if (!largeIcons)
        return menuImageSize;
    if (scale == 1.0)
        return QSize(32, 32);
    // Adding 0.5 before the cut rounds to the nearest pixel: 1.25 gives 40 and 1.1 gives 35.
    const int side = int(32 * scale + 0.5);
    return QSize(side, side);
}

int ComboVisibleRows(int itemCount)
{
    return std::clamp(itemCount, 0, kComboMaxVisibleRows);
}

QRect ComboPopupGeometry(const QRect &anchor, QSize wanted, int monitorBottom)
{
    // The whole popup must fit, frame included, or it opens upward over the toolbar.
    if (anchor.y() + anchor.height() + wanted.height() > monitorBottom)
        return QRect(QPoint(anchor.x(), anchor.y() - wanted.height()), wanted);
    return QRect(QPoint(anchor.x(), anchor.y() + anchor.height()), wanted);
}

QPoint LayoutGridOrigin(int textHeight)
{
    return QPoint(3, textHeight + 5 + 3);
}

QRect LayoutGridHeaderRect(const QRect &client, int textHeight)
{
    // The text band starts one pixel down and is textHeight + 4 high, so it ends at textHeight +
    // 5, three pixels above the first cell.
    return QRect(client.x() + 3, client.y() + 1, client.width() - 3, textHeight + 4);
}

QRect LayoutGridCell(int row, int column, int textHeight)
{
    const QPoint origin = LayoutGridOrigin(textHeight);
    return QRect(origin.x() + kGridPitch * column, origin.y() + kGridPitch * row, kGridCell, kGridCell);
}

QSize LayoutGridPreferredSize(int maxRows, int maxColumns, int textHeight)
{
    // The 11 is the 8 pixels of LayoutGridOrigin beyond the text height plus 3 below the last
    // pitch. Ten by ten cells with text 16 high need 186 x 207.
    return QSize(maxColumns * kGridPitch + 6, maxRows * kGridPitch + textHeight + 11);
}

namespace {
int countUpTo(int offset, int maximum)
{
    if (offset < 0)
        return 1;
    // Offsets 0 to 17 give 1 and 18 gives 2. The inner max keeps the clamp's bounds in order when
    // maximum is 0 or less.
    return std::clamp(offset / kGridPitch + 1, 1, std::max(1, maximum));
}
} // namespace

GridPick LayoutGridPickAt(QPoint point, int maxRows, int maxColumns, int textHeight)
{
    const QPoint origin = LayoutGridOrigin(textHeight);
    return GridPick {countUpTo(point.y() - origin.y(), maxRows), countUpTo(point.x() - origin.x(), maxColumns)};
}
