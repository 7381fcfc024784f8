/*
 * Fills, shows and closes the dropped list of a combo box button. The popup holds a menu bar,
 * which holds a host widget with a QListWidget; the host copies the button's items into it when
 * the menu bar is created, and its preferred size becomes the popup's. Mouse and keys reach the
 * host through an event filter, and a pick goes up through bar and popup to the button's
 * OnSelectItem, which closes the popup. SetButton must therefore come before Create, or the list
 * stays unbuilt.
 */
#include "ui/toolbar/my_tool_bar_combo_box_button_popup_menu.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
// Local
#include "app/desktop_geometry.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/toolbar_geometry.h"

// --- The list host --------------------------------------------------------------------------

CMyComboCtrl::CMyComboCtrl(QWidget *parent)
    : QWidget(parent)
{ }

CMyComboCtrl::~CMyComboCtrl() = default;

bool CMyComboCtrl::Create(CMyToolBarComboBoxButtonPopupMenuBar *menuBar)
{
    ToolBarPopupMenu *popup = menuBar ? menuBar->GetPopup() : nullptr;
    auto *comboPopup = qobject_cast<CMyToolBarComboBoxButtonPopupMenu *>(popup);
    CMyToolBarComboBoxButton *button = comboPopup ? comboPopup->GetButton() : nullptr;
    // Without a button there is nothing to list. That counts as success, and PreferredSize then
    // answers 0 x 0.
    if (!button)
        return true;

    const LogFont regular = GetGlobalData().fontRegular;
    // The height may carry either sign, and both grow by two: -12 becomes -14 and 15 becomes 17.
    m_font = regular.withHeight(regular.height < 0 ? regular.height - 2 : regular.height + 2).toQFont();
    if (button->IsFixedPitchList()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // QFontInfo gives the size of the font really in use, so the fixed font matches the
        // regular one even where that was not set in pixels.
        fixed.setPixelSize(QFontInfo(m_font).pixelSize());
        m_font = fixed;
    }
    m_pCombo = new QListWidget(this);
    m_pCombo->setProperty("controlId", kListId);
    m_pCombo->setFont(m_font);
    m_pCombo->setFrameShape(QFrame::NoFrame);
    m_pCombo->setVerticalScrollBarPolicy((button->GetComboStyle() & CMyToolBarComboBoxButton::CBS_DISABLENOSCROLL)
                                             ? Qt::ScrollBarAlwaysOn
                                             : Qt::ScrollBarAsNeeded);
    m_pCombo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pCombo->setUniformItemSizes(true);
    m_pCombo->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pCombo->setTextElideMode(Qt::ElideNone);
    QPalette p = m_pCombo->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(CMyVisualManagerWindows7Ex::kMenuFill));
    p.setColor(QPalette::Text, GetGlobalData().clrWindowText);
    p.setColor(QPalette::Highlight, QColor(97, 97, 97));
    p.setColor(QPalette::HighlightedText, GetGlobalData().clrTextHilite);
    m_pCombo->setPalette(p);
    // Without tracking, moves arrive only while a button is held, and the row would not follow the
    // mouse.
    m_pCombo->viewport()->setMouseTracking(true);
    // Mouse events go to the viewport but key presses to the list itself, so both need the filter.
    m_pCombo->viewport()->installEventFilter(this);
    m_pCombo->installEventFilter(this);

    const QFontMetrics fm(m_font);
    const int rowHeight = RowHeight();
    int widest = 0;
    for (int i = 0; i < button->GetCount(); ++i) {
        const QString text = button->GetItem(i);
        // One average character of slack is added to each text, as the list neither elides nor
        // scrolls sideways.
        widest = std::max(widest, fm.horizontalAdvance(text) + fm.averageCharWidth());
        auto *item = new QListWidgetItem(text, m_pCombo);
        item->setData(Qt::UserRole, button->GetItemData(i));
    }
    const int scrollBar = m_pCombo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pCombo);
    // The scroll bar's width is reserved even when the bar shows only as needed. A widest text of
    // 120 and a bar of 17 give 141, and rows of 124.
    m_nDropWidth = widest + scrollBar + 2 * 2;
    // Rows exactly one text high, so that 15 of them fill the list.
    const QSize row(std::max(1, m_nDropWidth - scrollBar), rowHeight);
    // The row width is known only after all the texts are measured, hence a second pass. Uniform
    // item sizes also require the same hint on every row.
    for (int i = 0; i < m_pCombo->count(); ++i)
        m_pCombo->item(i)->setSizeHint(row);
    const int selection = button->GetCurSel();
    // With no selection, -1, the list is left unscrolled at its top.
    if (selection >= 0 && selection < m_pCombo->count()) {
        m_pCombo->setCurrentRow(selection);
        m_pCombo->scrollToItem(m_pCombo->item(selection), QAbstractItemView::PositionAtCenter);
    }
    const QSize size = PreferredSize();
    resize(size);
    m_pCombo->setGeometry(0, 0, size.width(), size.height());
    m_pCombo->setFocus();
    return true;
}

int CMyComboCtrl::RowHeight() const
{
    return QFontMetrics(m_font).height();
}

QSize CMyComboCtrl::PreferredSize() const
{
    if (!m_pCombo)
        return QSize(0, 0);
    // The height is a whole number of rows, and with no frame around the list no row is cut;
    // further items are reached by scrolling.
    return QSize(m_nDropWidth, ComboVisibleRows(m_pCombo->count()) * RowHeight());
}

void CMyComboCtrl::pick(int row)
{
    // The current row is -1 when there is none, so Enter then does nothing.
    if (row < 0)
        return;
    // Bar, popup and button are looked up at each pick, because the popup may have lost its button
    // since the list was filled. Nothing is touched after OnSelectItem, which can close the popup.
    auto *bar = qobject_cast<CMyToolBarComboBoxButtonPopupMenuBar *>(parentWidget());
    auto *popup = bar ? qobject_cast<CMyToolBarComboBoxButtonPopupMenu *>(bar->GetPopup()) : nullptr;
    if (CMyToolBarComboBoxButton *button = popup ? popup->GetButton() : nullptr)
        button->OnSelectItem(row);
}

bool CMyComboCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_pCombo)
        return false;
    if (watched == m_pCombo->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // The row under the mouse follows it, as in a dropped list.
            const QModelIndex index = m_pCombo->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // Hovering moves only the list's current row, the one Enter would pick; the button's
            // selection changes in pick alone.
            if (index.isValid() && index != m_pCombo->currentIndex())
                m_pCombo->setCurrentIndex(index);
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Releases of other buttons are swallowed, so they neither pick nor reach the list.
            if (mouse->button() != Qt::LeftButton)
                return true;
            // A release outside the rows (the one that ends the click that opened the list) picks
            // nothing.
            const QModelIndex index = m_pCombo->indexAt(mouse->position().toPoint());
            // While a button is held the viewport also gets releases from outside its area, so the
            // position is checked as well as the index.
            if (index.isValid() && m_pCombo->viewport()->rect().contains(mouse->position().toPoint()))
                pick(index.row());
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == m_pCombo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the keypad. Other keys go on to the list,
        // whose arrow keys move the current row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(m_pCombo->currentRow());
            return true;
        }
    }
    return false;
}

void CMyComboCtrl::wheelEvent(QWheelEvent *event)
{
    if (m_pCombo)
        QApplication::sendEvent(m_pCombo->viewport(), event);
}

// --- Menu bar -------------------------------------------------------------------------------

CMyToolBarComboBoxButtonPopupMenuBar::CMyToolBarComboBoxButtonPopupMenuBar(QWidget *parent)
    : ToolBarPopupMenuBar(parent)
    , m_wndCombo(this)
{
    m_wndCombo.setProperty("controlId", CMyComboCtrl::kControlId);
}

// --- Popup ----------------------------------------------------------------------------------

CMyToolBarComboBoxButtonPopupMenu::CMyToolBarComboBoxButtonPopupMenu(QWidget *parent)
    : ToolBarPopupMenu(parent)
    , m_wndMenuBar(this)
{ }

CMyToolBarComboBoxButtonPopupMenu::~CMyToolBarComboBoxButtonPopupMenu() = default;

bool CMyToolBarComboBoxButtonPopupMenu::SetButton(CMyToolBarComboBoxButton *button)
{
    // Null is allowed and detaches the popup, as the button's destructor does; a later pick then
    // finds no button and is dropped.
    m_pButton = button;
    return true;
}

CMyToolBarComboBoxButton *CMyToolBarComboBoxButtonPopupMenu::GetButton() const
{
    return m_pButton.get();
}

void CMyToolBarComboBoxButtonPopupMenu::SetAnchor(const QRect &rect, int itemCount)
{
    // From here on PopupGeometry places the list by this rectangle and ignores the anchor passed
    // to it. The overflow item's list never sets one and keeps the base placement.
    m_bAnchored = true;
    m_rectAnchor = rect;
    m_nItemCount = itemCount;
}

bool CMyToolBarComboBoxButtonPopupMenu::OnCreateMenuBar()
{
    return GetComboCtrl()->Create(&m_wndMenuBar);
}

QSize CMyToolBarComboBoxButtonPopupMenu::ContentSize()
{
    return GetComboCtrl()->PreferredSize();
}

QRect CMyToolBarComboBoxButtonPopupMenu::PopupGeometry(const QRect &anchor, bool rightAlign, QSize size) const
{
    if (!m_bAnchored)
        return ToolBarPopupMenu::PopupGeometry(anchor, rightAlign, size);
    // The place under the box is tried first and decides the monitor: a box at y 100 that is 22
    // high puts the list's top at 122, and the monitor nearest to that list's centre gives the
    // bottom limit.
    const QRect below(QPoint(m_rectAnchor.x(), m_rectAnchor.y() + m_rectAnchor.height()), size);
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    const int monitor = desktop.NearestMonitor(below.center().x(), below.center().y());
    // With no monitor known there is no limit to test, so the list stays below the box.
    if (monitor < 0)
        return below;
    return ComboPopupGeometry(m_rectAnchor, size, desktop.Monitors[size_t(monitor)].Bottom);
}

void CMyToolBarComboBoxButtonPopupMenu::CloseMenu(bool setFocus)
{
    // The cast gives null for an ordinary toolbar combo box as well as for a detached popup; only
    // an overflow item leads to a bar.
    if (CMyCustomizeButtonPopupMenuBar *bar
        = CMyCustomizeButtonPopupMenuBar::OpenBarOf(dynamic_cast<CMyToolBarComboBoxMenuButton *>(GetButton()))) {
        // The mark set by the item's OpenPopup is taken back before the base class closes the
        // list.
        bar->SetChildPopupOpen(false);
        if (setFocus)
            bar->setFocus();
    }
    ToolBarPopupMenu::CloseMenu(setFocus);
}

// The bar is looked up again through the button instead of being remembered from the time the list
// opened.
void CMyToolBarComboBoxButtonPopupMenu::OnClosed()
{
    // Whatever ended the list (a pick, a click elsewhere), the overflow menu it came from goes too.
    if (CMyCustomizeButtonPopupMenuBar *bar
        = CMyCustomizeButtonPopupMenuBar::OpenBarOf(dynamic_cast<CMyToolBarComboBoxMenuButton *>(GetButton())))
        bar->GetOverflowPopup()->CloseMenu(true);
}
