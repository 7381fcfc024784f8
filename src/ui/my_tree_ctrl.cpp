/*
 * Lays out, hit-tests and, on request, paints a tree whose mouse presses go out as notifications
 * instead of reaching the base view. HitTest finds the row with rowAt and divides it with
 * RowGeometry; painting uses the same RowGeometry, so a button is hit where it is drawn. The mouse
 * handlers give the hit to send, which fills a TreeNotification and emits it. They also keep
 * m_pressedItem and m_buttonDown, from which mouseMoveEvent decides what to report and what to
 * forward. With a row painter set, paintEvent runs PaintRows, which calls that painter before and
 * after DrawTreeDecoration.
 */
#include "ui/my_tree_ctrl.h"

// std
#include <algorithm>
// Qt
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyledItemDelegate>
// Local
#include "platform/graphics.h"
#include "platform/mouse_flags.h"
#include "platform/qpainter_graphics.h"

namespace {

// Rows as tall as the tree's font with a little air, whatever the items hold: the view
// then lays out thousands of rows without asking the model for sizes.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A font 16 pixels high gives rows of 20. The index is ignored, which is what lets the
    // constructor promise uniform row heights.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(0, option.fontMetrics.height() + 4);
    }
};

constexpr int kIndent = 19;
// Odd, so that the box has a middle pixel for the plus and minus signs: 4 pixels lie on either
// side of it.
constexpr int kButtonSize = 9;
const QColor kLineColor(128, 128, 128);
const QColor kButtonSignColor(220, 220, 220);

} // namespace

CMyTreeCtrl::CMyTreeCtrl(QWidget *parent)
    : QTreeView(parent)
{
    // The view does not take ownership of a delegate; the parent passed here is what deletes it.
    setItemDelegate(new FixedRowDelegate(this));
    setUniformRowHeights(true);
    setIndentation(kIndent);
    setRootIsDecorated(false);
    // The current index alone serves as the caret, and ItemState reports it as TVIS_SELECTED.
    setSelectionMode(QAbstractItemView::NoSelection);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setAllColumnsShowFocus(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    SetBkColor(m_bkColor);
    // Persistent indexes follow their rows when others are inserted or removed. Collapsing does
    // not take an entry out, so TVIS_EXPANDEDONCE outlasts TVIS_EXPANDED.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { m_expandedOnce.insert(index); });
}

CMyTreeCtrl::~CMyTreeCtrl() = default;

void CMyTreeCtrl::SetTreeStyle(unsigned style)
{
    m_style = style;
    // Keeps the base view's indentation of top-level rows in step with the extra indentation that
    // RowGeometry adds for this bit.
    setRootIsDecorated(style & TVS_LINESATROOT);
    viewport()->update();
}

void CMyTreeCtrl::SetBkColor(const QColor &color)
{
    m_bkColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    setPalette(p);
    viewport()->update();
}

void CMyTreeCtrl::SetRowPainter(TreeRowPainter *painter)
{
    // Just the pointer is stored, so the caller must set null or another painter before destroying
    // this one.
    m_rowPainter = painter;
    // A row painter covers the whole viewport: the view's own background fill would be paint
    // thrown away.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, painter != nullptr);
    viewport()->update();
}

unsigned CMyTreeCtrl::ItemState(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    unsigned state = 0;
    // The caret may sit in another column, so it is brought to column 0 first; index must be a
    // column 0 index to match. A caret item opened by its button gives 0x2 | 0x20 | 0x40 = 0x62,
    // and 0x42 once collapsed again.
    if (index == currentIndex().siblingAtColumn(0))
        state |= TVIS_SELECTED;
    if (isExpanded(index))
        state |= TVIS_EXPANDED;
    if (m_expandedOnce.contains(index))
        state |= TVIS_EXPANDEDONCE;
    return state;
}

quintptr CMyTreeCtrl::ItemData(const QModelIndex &index) const
{
    // A model that does not answer the role yields an empty variant, which also converts to 0.
    return index.isValid() ? index.data(TreeItemDataRole).value<quintptr>() : 0;
}

int CMyTreeCtrl::treeColumnLeft() const
{
    // The tree lies in the first column shown, wherever the user moved the columns.
    const QHeaderView *h = header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            return h->sectionViewportPosition(logical);
    }
    // With no column shown, this is where the content's left edge lies after horizontal scrolling.
    return -h->offset();
}

int CMyTreeCtrl::rowAt(int y, QModelIndex *item) const
{
    const QHeaderView *h = header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical))
            continue;
        // Probing at the left edge of the first shown column makes y alone decide the row, so a
        // point to the right of the last column still finds one.
        const QModelIndex hit = indexAt(QPoint(h->sectionViewportPosition(logical), y));
        *item = hit.isValid() ? hit.siblingAtColumn(0) : QModelIndex();
        return item->isValid() ? 1 : 0;
    }
    *item = QModelIndex();
    return 0;
}

// Worked example with indentation 19 and a 200-pixel tree column at x = 0: a row of depth 2
// without TVS_LINESATROOT has its label at 2 * 19 = 38, 162 pixels wide, and its button cell at 19
// to 37. With TVS_LINESATROOT both move right by 19.
TreeRowPaint CMyTreeCtrl::RowGeometry(const QModelIndex &index) const
{
    TreeRowPaint row;
    row.index = index.siblingAtColumn(0);
    if (!row.index.isValid())
        return row;
    for (QModelIndex p = row.index.parent(); p.isValid(); p = p.parent())
        ++row.depth;
    const QHeaderView *h = header();
    QRect cell;
    // A row under a collapsed parent has no visual rectangle in any column. It keeps height 0, and
    // the painting methods skip it because its rowRect is empty.
    for (int visual = 0; visual < h->count() && cell.isNull(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            cell = visualRect(row.index.siblingAtColumn(logical));
    }
    const int top = cell.top();
    const int height = cell.isNull() ? 0 : cell.height();
    const int treeLeft = treeColumnLeft();
    int treeRight = treeLeft;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            treeRight = treeLeft + h->sectionSize(logical);
            break;
        }
    }
    const bool rootDecorated = m_style & TVS_LINESATROOT;
    const int labelLeft = treeLeft + (row.depth + (rootDecorated ? 1 : 0)) * indentation();
    row.rowRect = QRect(0, top, viewport()->width(), height);
    // The cell does not depend on the row having children: a leaf gets one too, which is how a
    // press there can become TreeNotifyLeafButton.
    if ((m_style & TVS_HASBUTTONS) && (row.depth > 0 || rootDecorated))
        row.buttonRect = QRect(labelLeft - indentation(), top, indentation(), height);
    // A deep row in a narrow column would get a negative width: a label at 95 in a 60-pixel column
    // is cut to 0 instead.
    row.labelRect = QRect(labelLeft, top, std::max(0, treeRight - labelLeft), height);
    // A model may answer true here while rowCount is still 0. Such a row shows a button, but
    // mousePressEvent goes by rowCount and sends TreeNotifyLeafButton.
    row.hasChildren = model() && model()->hasChildren(row.index);
    row.expanded = isExpanded(row.index);
    row.caret = currentIndex().isValid() && row.index == currentIndex().siblingAtColumn(0);
    row.focused = row.caret && hasFocus();
    return row;
}

TreeHit CMyTreeCtrl::HitTest(const QPoint &point, QModelIndex *item) const
{
    QModelIndex row;
    if (!rowAt(point.y(), &row)) {
        if (item)
            *item = QModelIndex();
        return TreeHit::Nowhere;
    }
    if (item)
        *item = row;
    const TreeRowPaint geometry = RowGeometry(row);
    // The row is already settled by y, so the test uses the cell's own top and compares x alone.
    // It must precede the indent test, since the button cell also lies left of the label. At depth
    // 1 with root lines and the column at 0, x 0 to 18 is Indent, 19 to 37 Button, and 38 onwards
    // Item.
    if (!geometry.buttonRect.isEmpty() && geometry.buttonRect.contains(QPoint(point.x(), geometry.buttonRect.top())))
        return TreeHit::Button;
    if (point.x() < geometry.labelRect.left())
        return TreeHit::Indent;
    return TreeHit::Item;
}

void CMyTreeCtrl::send(int code, const QModelIndex &item, const QMouseEvent *event, bool withPoint, bool withState)
{
    TreeNotification n;
    n.code = code;
    // The mask keeps the key flags in the low byte, clear of the 0x10000 bit.
    n.action = 0x10000u | (MouseKeyFlags(event->buttons(), event->modifiers()) & 0xFFu);
    // A plain index, good until the model changes; a receiver that keeps it longer needs a
    // persistent one.
    n.item = item;
    n.state = withState ? ItemState(item) : 0;
    n.itemData = ItemData(item);
    if (withPoint)
        n.point = event->position().toPoint();
    emit notify(n);
}

void CMyTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QModelIndex item;
    const TreeHit hit = HitTest(pos, &item);
    if (hit == TreeHit::Nowhere)
        return;
    if (event->button() == Qt::RightButton) {
        if (hit == TreeHit::Item) {
            m_pressedItem = item;
            send(TreeNotifyRightDown, item, event, false);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Both fields are set before anything is sent, so a receiver asking GetPressedItem or
    // IsButtonDown sees this press. A press on the indentation sets them too, although it sends
    // nothing.
    m_pressedItem = item;
    m_buttonDown = true;
    if (hit == TreeHit::Item) {
        // Sent before the caret moves, so the state bits tell whether the item was already
        // selected before this click.
        send(TreeNotifyClick, item, event, true);
        setFocus(Qt::MouseFocusReason);
        setCurrentIndex(item);
    } else if (hit == TreeHit::Button) {
        if (model()->rowCount(item) > 0) {
            setCurrentIndex(item);
            // Opening emits expanded, whose handler from the constructor records the item in
            // m_expandedOnce.
            setExpanded(item, !isExpanded(item));
        } else {
            send(TreeNotifyLeafButton, item, event, true);
        }
    }
}

void CMyTreeCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QModelIndex item;
    const TreeHit hit = HitTest(pos, &item);
    if (hit == TreeHit::Nowhere)
        return;
    if (event->button() == Qt::RightButton) {
        if (hit == TreeHit::Item) {
            m_pressedItem = item;
            send(TreeNotifyRightUp, item, event, false);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_buttonDown = false;
    m_pressedItem = QPersistentModelIndex();
    // The left release is the one button event handed on to the base view; presses and
    // double-clicks are not.
    QTreeView::mouseReleaseEvent(event);
}

// Qt delivers the second press of a double-click here and not to mousePressEvent. It therefore
// sends no second TreeNotifyClick, and on an expand button it does not toggle the item back.
void CMyTreeCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QModelIndex item;
    const TreeHit hit = HitTest(event->position().toPoint(), &item);
    if (hit == TreeHit::Nowhere)
        return;
    m_pressedItem = item;
    if (hit == TreeHit::Item)
        send(TreeNotifyDoubleClick, item, event, false);
}

void CMyTreeCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // The persistent index turns invalid when its row is removed, which ends these notifications.
    if (m_pressedItem.isValid()) {
        TreeNotification n;
        n.code = TreeNotifyPressedMove;
        n.action = 0x10000u | (MouseKeyFlags(event->buttons(), event->modifiers()) & 0xFFu);
        n.item = m_pressedItem;
        n.itemData = ItemData(m_pressedItem);
        n.point = event->position().toPoint();
        emit notify(n);
    }
    if (m_hoverFilter) {
        QModelIndex item;
        const bool onItem = HitTest(event->position().toPoint(), &item) != TreeHit::Nowhere;
        // After a left press on row A, moves over A stop here and moves over row B go on to the
        // base view. Moves below the last row or without the left button stop here as well.
        if (!(m_buttonDown && onItem && item != QModelIndex(m_pressedItem)))
            return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CMyTreeCtrl::focusInEvent(QFocusEvent *event)
{
    // The view would make its first row current on focus; the tree has no caret until an
    // item is chosen.
    const bool hadCaret = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    // Clears just a caret that the base call introduced; one that existed before the focus came
    // stays.
    if (!hadCaret && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

void CMyTreeCtrl::applyScrollSteps()
{
    // The view recomputes its steps on every layout; the list scrolls by 15 pixels a line and a
    // viewport's width a page.
    horizontalScrollBar()->setSingleStep(15);
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void CMyTreeCtrl::updateGeometries()
{
    // Must come first: the base call sets its own steps, which would overwrite those of
    // applyScrollSteps.
    QTreeView::updateGeometries();
    applyScrollSteps();
}

void CMyTreeCtrl::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    applyScrollSteps();
}

void CMyTreeCtrl::DrawTreeDecoration(platform::Graphics &g, const TreeRowPaint &row) const
{
    if (row.rowRect.isEmpty() || !model())
        return;
    const bool rootDecorated = m_style & TVS_LINESATROOT;
    // For a row of depth 2 with its label at 38 and indent 19, columnCentre(2) is 38 - 19 + 9 =
    // 28, the middle of its button cell, and columnCentre(1) is 38 - 38 + 9 = 9.
    const int indent = indentation();
    const int centreY = row.rowRect.top() + row.rowRect.height() / 2;
    // The column of depth d is centred at this x.
    const auto columnCentre
        = [&](int depth) { return row.labelRect.left() - (row.depth - depth + 1) * indent + indent / 2; };
    if (m_style & TVS_HASLINES) {
        const platform::Pen dotted = platform::Pen::of(kLineColor, 1, platform::DashStyle::Dot);
        // Without root lines, depth 0 has no column of its own to the left of its label.
        const int firstDepth = rootDecorated ? 0 : 1;
        // Lines of the ancestors that have siblings still to come.
        QModelIndex child = row.index;
        // Walks up one parent per step, so ancestor is the row's ancestor at exactly this depth.
        // One that is the last of its siblings leaves its column blank.
        for (int depth = row.depth - 1; depth >= firstDepth; --depth) {
            const QModelIndex ancestor = child.parent();
            if (ancestor.row() + 1 < model()->rowCount(ancestor.parent())) {
                const qreal x = columnCentre(depth);
                g.drawLine(dotted, QPointF(x, row.rowRect.top()), QPointF(x, row.rowRect.bottom()));
            }
            child = ancestor;
        }
        if (row.depth >= firstDepth) {
            const qreal x = columnCentre(row.depth);
            const bool hasNext = row.index.row() + 1 < model()->rowCount(row.index.parent());
            const bool firstAtRoot = row.depth == 0 && row.index.row() == 0;
            const qreal top = firstAtRoot ? centreY : row.rowRect.top();
            // The last sibling's line stops at the row's centre and forms a corner with the
            // horizontal stub. In a row from 100 to 119 it runs from 100 to 110.
            const qreal bottom = hasNext ? row.rowRect.bottom() : centreY;
            g.drawLine(dotted, QPointF(x, top), QPointF(x, bottom));
            g.drawLine(dotted, QPointF(x, centreY), QPointF(row.labelRect.left() - 2, centreY));
        }
    }
    // Drawn after the lines so that the box lies over their crossing. With its centre at (28, 110)
    // it spans 24 to 32 by 106 to 114.
    if (!row.buttonRect.isEmpty() && row.hasChildren) {
        const QPoint c(row.buttonRect.left() + indent / 2, centreY);
        const QRect box(c.x() - kButtonSize / 2, c.y() - kButtonSize / 2, kButtonSize, kButtonSize);
        g.gdiRectangle(kLineColor, 1, box, m_bkColor);
        g.gdiLine(kButtonSignColor, 1, QPoint(box.left() + 2, c.y()), QPoint(box.right() - 1, c.y()));
        // The vertical stroke turns the minus of an open item into the plus of a closed one.
        if (!row.expanded)
            g.gdiLine(kButtonSignColor, 1, QPoint(c.x(), box.top() + 2), QPoint(c.x(), box.bottom() - 1));
    }
}

int CMyTreeCtrl::PaintRows(platform::Graphics &g, const QRect &area) const
{
    int bottom = area.top();
    if (!model())
        return bottom;
    QModelIndex index;
    // Yields no row when the area starts below the last one; the loop is then skipped and the
    // area's top returned.
    rowAt(area.top(), &index);
    for (; index.isValid(); index = indexBelow(index)) {
        const TreeRowPaint row = RowGeometry(index);
        if (row.rowRect.top() > area.bottom())
            break;
        if (row.rowRect.isEmpty())
            continue;
        // One past the row's last pixel line, so paintEvent can start filling there: a row at 100
        // with height 20 gives 120.
        bottom = row.rowRect.top() + row.rowRect.height();
        if (m_rowPainter)
            m_rowPainter->PrePaintRow(g, row);
        DrawTreeDecoration(g, row);
        if (m_rowPainter)
            m_rowPainter->PostPaintRow(g, row);
    }
    return bottom;
}

void CMyTreeCtrl::paintEvent(QPaintEvent *event)
{
    if (!m_rowPainter) {
        QTreeView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    // The viewport is marked opaque while a painter is set, so the whole area has to be covered
    // here: either it is filled up front, or the painter fills the rows and the remainder is
    // filled afterwards.
    const bool rowsFilled = m_rowPainter->FillsRows();
    if (!rowsFilled)
        painter.fillRect(area, m_bkColor);
    int bottom = area.top();
    {
        // The wrapper lives in its own scope, so it is gone before painter is used directly again.
        platform::QPainterGraphics g(painter);
        bottom = PaintRows(g, area);
    }
    // Below the last row, the tree's own background.
    if (rowsFilled && bottom <= area.bottom())
        painter.fillRect(QRect(area.left(), bottom, area.width(), area.bottom() + 1 - bottom), m_bkColor);
}
