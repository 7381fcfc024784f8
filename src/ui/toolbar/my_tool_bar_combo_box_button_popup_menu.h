#pragma once

// Qt
#include <QFont>
// Local
#include "ui/toolbar/toolbar_popup_menu.h"

class CMyToolBarComboBoxButton;
class CMyToolBarComboBoxButtonPopupMenuBar;
class QListWidget;

// The window inside a combo-box button's popup that holds the dropped list: the button's items in
// order, its selection current, at most 15 rows (a scroll bar beyond), as wide as the widest item
// plus the scroll bar, in the regular font 2 pixels larger. The mouse wheel scrolls the list; a
// click on an item (or Enter) hands its index to the button (OnSelectItem).
class CMyComboCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1234;
    static constexpr int kListId = 4321;

    explicit CMyComboCtrl(QWidget *parent = nullptr);
    ~CMyComboCtrl() override;

    // Fills the list from the button of the popup that holds the menu bar; without one it stays
    // empty and succeeds.
    bool Create(CMyToolBarComboBoxButtonPopupMenuBar *menuBar);
    QListWidget *GetList() const { return m_pCombo; }
    // The height of one row: the height of a text in the list's font.
    int RowHeight() const;
    // rows (at most 15) x row height, and the drop width.
    QSize PreferredSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void pick(int row);

    QListWidget *m_pCombo = nullptr;
    QFont m_font;
    int m_nDropWidth = 0;
};

class CMyToolBarComboBoxButtonPopupMenuBar : public ToolBarPopupMenuBar {
    Q_OBJECT
public:
    explicit CMyToolBarComboBoxButtonPopupMenuBar(QWidget *parent = nullptr);
    // The popup is sized by its list alone.
    QSize CalcSize() const override { return QSize(0, 0); }
    CMyComboCtrl *GetComboCtrl() { return &m_wndCombo; }

private:
    CMyComboCtrl m_wndCombo;
};

// The popup of a combo-box button. Anchored on the button's box (a toolbar button), it opens below
// the box or, when the list would pass the bottom of the monitor, above it; opened from an overflow
// menu it opens below the item. Closing it from an overflow menu item closes the whole menu.
class CMyToolBarComboBoxButtonPopupMenu : public ToolBarPopupMenu {
    Q_OBJECT
public:
    explicit CMyToolBarComboBoxButtonPopupMenu(QWidget *parent);
    ~CMyToolBarComboBoxButtonPopupMenu() override;

    ToolBarPopupMenuBar *GetMenuBar() override { return &m_wndMenuBar; }
    CMyComboCtrl *GetComboCtrl() { return m_wndMenuBar.GetComboCtrl(); }
    bool SetButton(CMyToolBarComboBoxButton *button);
    CMyToolBarComboBoxButton *GetButton() const;
    // The button's box in screen coordinates and the number of items when it opened.
    void SetAnchor(const QRect &rect, int itemCount);
    bool IsAnchored() const { return m_bAnchored; }
    void CloseMenu(bool setFocus) override;

protected:
    bool OnCreateMenuBar() override;
    QSize ContentSize() override;
    QRect PopupGeometry(const QRect &anchor, bool rightAlign, QSize size) const override;
    void OnClosed() override;

private:
    bool m_bAnchored = false;
    QRect m_rectAnchor;
    int m_nItemCount = 0;
    ButtonRef<CMyToolBarComboBoxButton> m_pButton;
    CMyToolBarComboBoxButtonPopupMenuBar m_wndMenuBar;
};
