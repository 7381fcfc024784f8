#pragma once

// Qt
#include <QPointer>
// Local
#include "ui/toolbar/toolbar_popup_menu.h"

class CMyCustomizeButtonPopupMenu;

// The overflow menu's bar. Its items stand for the hidden buttons: combo-box and layout items open
// their list or grid as a child popup, and while one is open (ChildPopupOpen) the bar ignores the
// release of the click that opened it; other items send their command to the menu's message
// window. Item states come from that window's updateCommand; commands it does not know stay
// enabled.
class CMyCustomizeButtonPopupMenuBar : public ToolBarPopupMenuBar {
    Q_OBJECT
public:
    explicit CMyCustomizeButtonPopupMenuBar(QWidget *parent = nullptr);

    void SetChildPopupOpen(bool open) { m_bChildPopupOpen = open; }
    bool IsChildPopupOpen() const { return m_bChildPopupOpen; }
    CMyCustomizeButtonPopupMenu *GetOverflowPopup() const;
    // The overflow bar the button lies on, when its menu is open; else null.
    static CMyCustomizeButtonPopupMenuBar *OpenBarOf(const ToolBarButton *button);

protected:
    void OnLButtonUp(QPoint point) override;

private:
    bool m_bChildPopupOpen = false;
};

class CMyCustomizeButtonPopupMenu : public ToolBarPopupMenu {
    Q_OBJECT
public:
    explicit CMyCustomizeButtonPopupMenu(QWidget *parent);
    ~CMyCustomizeButtonPopupMenu() override;

    ToolBarPopupMenuBar *GetMenuBar() override { return &m_wndMenuBar; }
    CMyCustomizeButtonPopupMenuBar *GetOverflowBar() { return &m_wndMenuBar; }

protected:
    bool OnCreateMenuBar() override;
    // A list or grid still open from an item goes with the menu.
    void OnClosed() override;

private:
    CMyCustomizeButtonPopupMenuBar m_wndMenuBar;
};

// The overflow button at the end of a toolbar (CMyToolBar::EnableCustomizeButton). A click opens a
// menu of the hidden buttons in order, leading and trailing separators left out: a combo-box button
// becomes an item that opens the same list, a layout button one that opens the same grid (with its
// maximum), any other button a menu item with its command; combo and layout items, and items
// without a text, show the tip of their command (CommandTextTable). A positive customize command
// adds one item of its own at the end. Commands go to the toolbar's owner.
class CMyCustomizeButton : public ToolBarButton {
public:
    CMyCustomizeButton() = default;
    CMyCustomizeButton(int customizeCmd, const QString &customizeText);

    std::unique_ptr<ToolBarButton> CreateSame() const override;
    void CopyFrom(const ToolBarButton &source) override;
    QSize OnCalculateSize(const ToolBarButtonContext &ctx) const override;
    void OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx) override;
    bool OpensOnPress() const override { return true; }
    bool OnClick(QWidget *parent, bool delay) override;

    // The menu to open, or null.
    virtual CMyCustomizeButtonPopupMenu *CreatePopupMenu();
    virtual void OnAfterCreatePopupMenu(CMyCustomizeButtonPopupMenu *popup);
    CMyCustomizeButtonPopupMenu *GetPopupMenu() const { return m_pPopup; }

    int GetCustomizeCmdId() const { return m_iCustomizeCmdId; }
    void SetCustomizeCmdId(int id) { m_iCustomizeCmdId = id; }
    QString GetCustomizeText() const { return m_strCustomizeText; }
    void SetCustomizeText(const QString &text) { m_strCustomizeText = text; }
    // The menu's right edge goes under the button's right edge.
    void SetMenuRightAlign(bool rightAlign) { m_bMenuRightAlign = rightAlign; }

private:
    int m_iCustomizeCmdId = -1;
    QString m_strCustomizeText;
    bool m_bMenuRightAlign = true;
    QPointer<CMyCustomizeButtonPopupMenu> m_pPopup;
};
