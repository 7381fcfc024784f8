/*
 * Hosts the layout grid of a layout button in a popup. The menu bar object owns the grid and sets
 * it to the button's current layout when the popup builds its bar; the popup then takes its
 * content size from the grid. The button is held through a reference that reads null once it is
 * gone, so the button must be checked on each use. For an item of an overflow menu, closing also
 * updates and then closes that menu.
 */
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"

// Local
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/toolbar_drawing.h"

CMyToolBarLayoutButtonPopupMenuBar::CMyToolBarLayoutButtonPopupMenuBar(QWidget *parent)
    : ToolBarPopupMenuBar(parent)
    , m_wndLayout(this)
{
    m_wndLayout.hide();
}

bool CMyToolBarLayoutButtonPopupMenuBar::CreateGrid()
{
    // Without a popup or a button the grid keeps the layout it has, and is still shown.
    auto *popup = qobject_cast<CMyToolBarLayoutButtonPopupMenu *>(GetPopup());
    if (CMyToolBarLayoutButton *button = popup ? popup->GetButton() : nullptr) {
        int rows = 1;
        int columns = 1;
        button->GetLayout(rows, columns);
        m_wndLayout.SetLayout(rows, columns);
    }
    m_wndLayout.setGeometry(QRect(QPoint(0, 0), m_wndLayout.GetPreferredSize()));
    m_wndLayout.show();
    return true;
}

CMyToolBarLayoutButtonPopupMenu::CMyToolBarLayoutButtonPopupMenu(QWidget *parent)
    : ToolBarPopupMenu(parent)
    , m_wndMenuBar(this)
{ }

CMyToolBarLayoutButtonPopupMenu::~CMyToolBarLayoutButtonPopupMenu() = default;

bool CMyToolBarLayoutButtonPopupMenu::SetButton(CMyToolBarLayoutButton *button)
{
    // Null is allowed and detaches the popup, as the button's destructor does before closing it.
    m_pButton = button;
    return true;
}

CMyToolBarLayoutButton *CMyToolBarLayoutButtonPopupMenu::GetButton() const
{
    return m_pButton.get();
}

void CMyToolBarLayoutButtonPopupMenu::SetMaxLayout(int maxRows, int maxColumns)
{
    GetLayoutCtrl()->SetMaxLayout(maxRows, maxColumns);
}

bool CMyToolBarLayoutButtonPopupMenu::OnCreateMenuBar()
{
    return m_wndMenuBar.CreateGrid();
}

QSize CMyToolBarLayoutButtonPopupMenu::ContentSize()
{
    return GetLayoutCtrl()->GetPreferredSize();
}

void CMyToolBarLayoutButtonPopupMenu::CloseMenu(bool setFocus)
{
    if (CMyCustomizeButtonPopupMenuBar *bar
        = CMyCustomizeButtonPopupMenuBar::OpenBarOf(dynamic_cast<CMyToolBarLayoutMenuButton *>(GetButton()))) {
        // Undoes the flag set by the item's OpenPopup, before the base class closes this popup.
        bar->SetChildPopupOpen(false);
        if (setFocus)
            bar->setFocus();
    }
    ToolBarPopupMenu::CloseMenu(setFocus);
}

void CMyToolBarLayoutButtonPopupMenu::OnClosed()
{
    if (CMyCustomizeButtonPopupMenuBar *bar
        = CMyCustomizeButtonPopupMenuBar::OpenBarOf(dynamic_cast<CMyToolBarLayoutMenuButton *>(GetButton())))
        bar->GetOverflowPopup()->CloseMenu(true);
}

void CMyToolBarLayoutButtonPopupMenu::DrawFrame(platform::Graphics &g)
{
    DrawLayoutPopupFrame(g, rect());
}
