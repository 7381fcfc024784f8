/*
 * Runs the mouse picking of a rows-by-columns block. A mouse move stores the block under the
 * pointer as the current rows and columns, painting passes them to the shared grid drawing, and a
 * left press with its release inside the grid reports them. Size, hit testing and drawing take the
 * same maximums and text height, and must keep doing so for the picked cell to match the drawn
 * one.
 */
#include "ui/toolbar/my_ribbon_layout_ctrl.h"

// std
#include <algorithm>
// Qt
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/cursor_service.h"
#include "platform/message.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolbar_drawing.h"
#include "ui/toolbar/toolbar_geometry.h"

CMyRibbonLayoutCtrl::CMyRibbonLayoutCtrl(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CMyRibbonLayoutCtrl::GetPreferredSize() const
{
    return LayoutGridPreferredSize(m_nMaxRows, m_nMaxColumns, ToolkitTextHeight());
}

void CMyRibbonLayoutCtrl::SetLayout(int rows, int columns)
{
    // std::clamp needs an upper bound of at least 1 here, which SetMaxLayout keeps. With a 10 by
    // 10 maximum, SetLayout(12, 0) gives 10 rows and 1 column.
    m_nRows = std::clamp(rows, 1, m_nMaxRows);
    m_nColumns = std::clamp(columns, 1, m_nMaxColumns);
    update();
}

void CMyRibbonLayoutCtrl::SetMaxLayout(int maxRows, int maxColumns)
{
    m_nMaxRows = std::max(1, maxRows);
    m_nMaxColumns = std::max(1, maxColumns);
    // Clamps the current block again under the new maximums: 6 by 3 becomes 4 by 3 when the
    // maximum drops to 4 by 4.
    SetLayout(m_nRows, m_nColumns);
}

QPoint CMyRibbonLayoutCtrl::CellCenter(int row, int column) const
{
    return LayoutGridCell(row - 1, column - 1, ToolkitTextHeight()).center();
}

void CMyRibbonLayoutCtrl::Draw(platform::Graphics &g) const
{
    LayoutGridDrawState state;
    state.client = rect();
    state.rows = m_nRows;
    state.columns = m_nColumns;
    state.maxRows = m_nMaxRows;
    state.maxColumns = m_nMaxColumns;
    state.textHeight = ToolkitTextHeight();
    state.headerFont = GetGlobalData().fontBold.toFont();
    DrawLayoutGrid(g, state);
}

void CMyRibbonLayoutCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyRibbonLayoutCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const GridPick pick = LayoutGridPickAt(event->position().toPoint(), m_nMaxRows, m_nMaxColumns, ToolkitTextHeight());
    if (pick.rows != m_nRows || pick.columns != m_nColumns) {
        m_nRows = pick.rows;
        m_nColumns = pick.columns;
        update();
    }
}

void CMyRibbonLayoutCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bButtonDown = true;
}

void CMyRibbonLayoutCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_bButtonDown)
        return;
    m_bButtonDown = false;
    // The mouse stays with the grid while the button is held: a release outside it ends a press
    // that left the grid, which picks nothing.
    if (!rect().contains(event->position().toPoint()))
        return;
    picked();
}

// QWidget's own handler would call mousePressEvent and arm a second press. Left empty, the release
// that ends a double click finds m_bButtonDown false, so a double click picks once.
void CMyRibbonLayoutCtrl::mouseDoubleClickEvent(QMouseEvent *) { }

void CMyRibbonLayoutCtrl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_bButtonDown = false;
}

void CMyRibbonLayoutCtrl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
    if (rect().isEmpty())
        return;
    // A popup whose owner window is not on screen must not move the user's cursor; the focus has
    // already been taken by then.
    QWidget *owner = window()->parentWidget();
    if (owner && !owner->window()->isVisible())
        return;
    CursorService::instance().moveTo(mapToGlobal(CellCenter(m_nRows, m_nColumns)));
}

void CMyRibbonLayoutCtrl::picked()
{
    auto *bar = qobject_cast<CMyToolBarLayoutButtonPopupMenuBar *>(parentWidget());
    if (!bar) {
        if (QWidget *parent = parentWidget())
            platform::sendMessage(parent,
                                  platform::Message {WM_LAYOUT_CTRL_PICKED, kControlId,
                                                     MakeLParam(m_nRows, m_nColumns)});
        return;
    }
    // The popup or its button may be null, and the pick is then dropped.
    auto *popup = qobject_cast<CMyToolBarLayoutButtonPopupMenu *>(bar->GetPopup());
    if (CMyToolBarLayoutButton *button = popup ? popup->GetButton() : nullptr)
        button->OnLayoutSelected(m_nRows, m_nColumns);
}
