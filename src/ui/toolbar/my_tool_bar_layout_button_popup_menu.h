#pragma once

// Local
#include "ui/toolbar/my_ribbon_layout_ctrl.h"
#include "ui/toolbar/toolbar_popup_menu.h"

class CMyToolBarLayoutButton;

class CMyToolBarLayoutButtonPopupMenuBar : public ToolBarPopupMenuBar {
    Q_OBJECT
public:
    explicit CMyToolBarLayoutButtonPopupMenuBar(QWidget *parent = nullptr);
    // The popup is sized by its grid alone.
    QSize CalcSize() const override { return QSize(0, 0); }
    CMyRibbonLayoutCtrl *GetLayoutCtrl() { return &m_wndLayout; }
    // Shows the grid at its preferred size, starting at the layout of the popup's button.
    bool CreateGrid();

private:
    CMyRibbonLayoutCtrl m_wndLayout;
};

// The popup of a layout button: the grid in a frame of the system highlight colour. Closing it from
// an overflow menu item closes the whole menu.
class CMyToolBarLayoutButtonPopupMenu : public ToolBarPopupMenu {
    Q_OBJECT
public:
    explicit CMyToolBarLayoutButtonPopupMenu(QWidget *parent);
    ~CMyToolBarLayoutButtonPopupMenu() override;

    ToolBarPopupMenuBar *GetMenuBar() override { return &m_wndMenuBar; }
    CMyRibbonLayoutCtrl *GetLayoutCtrl() { return m_wndMenuBar.GetLayoutCtrl(); }
    bool SetButton(CMyToolBarLayoutButton *button);
    CMyToolBarLayoutButton *GetButton() const;
    void SetMaxLayout(int maxRows, int maxColumns);
    void CloseMenu(bool setFocus) override;

protected:
    bool OnCreateMenuBar() override;
    QSize ContentSize() override;
    void OnClosed() override;
    void DrawFrame(platform::Graphics &g) override;

private:
    ButtonRef<CMyToolBarLayoutButton> m_pButton;
    CMyToolBarLayoutButtonPopupMenuBar m_wndMenuBar;
};
