/*
 * Shows a rows-by-columns layout in a box, opens a popup grid to change it, and reports a pick as
 * a WM_COMMAND message. OpenPopup gives the new popup its button and maximum; OnLayoutSelected
 * later clamps the pick, posts it and closes the popup. The toolbar button also stores the pick
 * and repaints, while the overflow menu's item posts it and keeps its own values. StoreLayout sets
 * rows, columns and box text together, so the text follows the numbers.
 */
#include "ui/toolbar/my_tool_bar_layout_button.h"

// std
#include <algorithm>
// Local
#include "platform/message.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"

namespace {
QString layoutText(int rows, int columns)
{
    return QString::asprintf("%dx%d", rows, columns);
}
} // namespace

CMyToolBarLayoutButton::CMyToolBarLayoutButton()
{
    // The member defaults have not gone through StoreLayout, so the text "1x1" is made here.
    m_strEdit = layoutText(m_nRows, m_nColumns);
}

// A maximum below 1 is raised to 1, because std::clamp needs an upper bound no lower than its
// lower bound.
CMyToolBarLayoutButton::CMyToolBarLayoutButton(int id, int image, const QString &label, unsigned comboStyle, int width,
                                               int rows, int columns, int maxColumns, int maxRows)
    : CMyToolBarComboBoxButton(id, image, label, comboStyle, width)
    , m_nMaxColumns(std::max(1, maxColumns))
    , m_nMaxRows(std::max(1, maxRows))
{
    // Relies on the maxima set above: 5 rows by 3 columns with both maxima 4 is stored as 4 by 3
    // and shown as "4x3".
    StoreLayout(rows, columns);
}

CMyToolBarLayoutButton::~CMyToolBarLayoutButton()
{
    // The alive token belongs to the base class and has not expired yet, so the popup could still
    // reach this half-destroyed button. Clearing its reference first keeps CloseMenu from using
    // the button.
    if (m_pLayoutPopup) {
        m_pLayoutPopup->SetButton(nullptr);
        m_pLayoutPopup->CloseMenu(false);
    }
}

std::unique_ptr<ToolBarButton> CMyToolBarLayoutButton::CreateSame() const
{
    return std::make_unique<CMyToolBarLayoutButton>();
}

void CMyToolBarLayoutButton::CopyFrom(const ToolBarButton &source)
{
    CMyToolBarComboBoxButton::CopyFrom(source);
    // A source of another class gives only what the combo copy takes; the rows, columns and maxima
    // here stay as they were.
    const auto *layout = dynamic_cast<const CMyToolBarLayoutButton *>(&source);
    if (!layout)
        return;
    m_nMaxRows = layout->m_nMaxRows;
    m_nMaxColumns = layout->m_nMaxColumns;
    m_nRows = layout->m_nRows;
    m_nColumns = layout->m_nColumns;
    m_strEdit = layout->m_strEdit;
}

// Needs no toolbar and repaints nothing, so the constructor can call it.
void CMyToolBarLayoutButton::StoreLayout(int rows, int columns)
{
    m_nRows = std::clamp(rows, 1, m_nMaxRows);
    m_nColumns = std::clamp(columns, 1, m_nMaxColumns);
    m_strEdit = layoutText(m_nRows, m_nColumns);
}

bool CMyToolBarLayoutButton::SetLayout(int rows, int columns)
{
    CMyToolBar *bar = GetParentToolBar();
    if (!bar)
        return false;
    // Compared after clamping: with 4 rows stored and a maximum of 4, a request for 7 stores 4
    // again and causes no repaint.
    const int oldRows = m_nRows;
    const int oldColumns = m_nColumns;
    StoreLayout(rows, columns);
    if (m_nRows == oldRows && m_nColumns == oldColumns)
        return true;
    bar->update(Rect());
    return true;
}

bool CMyToolBarLayoutButton::GetLayout(int &rows, int &columns) const
{
    rows = m_nRows;
    columns = m_nColumns;
    return true;
}

bool CMyToolBarLayoutButton::SetMaxLayout(int maxColumns, int maxRows)
{
    m_nMaxColumns = std::max(1, maxColumns);
    m_nMaxRows = std::max(1, maxRows);
    return true;
}

CMyToolBarLayoutButtonPopupMenu *CMyToolBarLayoutButton::GetLayoutPopup() const
{
    return m_pLayoutPopup;
}

bool CMyToolBarLayoutButton::IsDroppedDown() const
{
    // A popup that is closing can still exist, so the pointer alone does not mean that the grid is
    // open.
    return m_pLayoutPopup && !m_pLayoutPopup->IsClosing();
}

bool CMyToolBarLayoutButton::OpenPopup()
{
    CMyToolBar *bar = GetParentToolBar();
    // The toolbar is tested first, so without one no other popup gets closed.
    if (!bar || CloseOtherPopup())
        return false;
    auto *popup = new CMyToolBarLayoutButtonPopupMenu(bar);
    m_pLayoutPopup = popup;
    // The button goes in before Create because building the grid reads the starting layout from
    // it.
    popup->SetButton(this);
    popup->SetMaxLayout(m_nMaxRows, m_nMaxColumns);
    return popup->Create(bar->GetOwner(), GetScreenComboRect());
}

bool CMyToolBarLayoutButton::OnLayoutSelected(int rows, int columns)
{
    CMyToolBar *bar = GetParentToolBar();
    if (!bar)
        return false;
    // Clamps and stores first, so the message below carries the stored values. Picking the current
    // layout again still posts: 3 rows by 4 columns travel as 0x00040003, rows in the low word.
    SetLayout(rows, columns);
    platform::postMessage(bar->GetOwner(),
                          platform::Message {WM_COMMAND, MakeWParam(m_nID, CBN_SELENDOK),
                                             MakeLParam(m_nRows, m_nColumns)});
    if (m_pLayoutPopup)
        m_pLayoutPopup->CloseMenu(true);
    return true;
}

// --- The overflow menu's item ---------------------------------------------------------------

std::unique_ptr<ToolBarButton> CMyToolBarLayoutMenuButton::CreateSame() const
{
    // Without this override a clone would be a plain layout button, whose OpenPopup needs a
    // toolbar that the item does not have.
    return std::make_unique<CMyToolBarLayoutMenuButton>();
}

bool CMyToolBarLayoutMenuButton::OpenPopup()
{
    CMyCustomizeButtonPopupMenuBar *bar = CMyCustomizeButtonPopupMenuBar::OpenBarOf(this);
    if (!bar || CloseOtherPopup())
        return false;
    CMyCustomizeButtonPopupMenu *overflow = bar->GetOverflowPopup();
    // The popup's CloseMenu sets this back to false.
    bar->SetChildPopupOpen(true);
    auto *popup = new CMyToolBarLayoutButtonPopupMenu(overflow);
    m_pLayoutPopup = popup;
    popup->SetButton(this);
    // The hidden button's own maximum: a 4 x 4 picker stays 4 x 4 in the overflow menu.
    popup->SetMaxLayout(m_nMaxRows, m_nMaxColumns);
    return popup->Create(overflow->GetMessageWindow(), GetScreenComboRect());
}

bool CMyToolBarLayoutMenuButton::OnLayoutSelected(int rows, int columns)
{
    CMyCustomizeButtonPopupMenuBar *bar = CMyCustomizeButtonPopupMenuBar::OpenBarOf(this);
    if (!bar)
        return false;
    // The item lies on no toolbar, so it keeps its own layout; the pick itself is what goes out.
    const int pickedRows = std::clamp(rows, 1, m_nMaxRows);
    const int pickedColumns = std::clamp(columns, 1, m_nMaxColumns);
    platform::postMessage(bar->GetOverflowPopup()->GetMessageWindow(),
                          platform::Message {WM_COMMAND, MakeWParam(m_nID, CBN_SELENDOK),
                                             MakeLParam(pickedRows, pickedColumns)});
    if (m_pLayoutPopup)
        m_pLayoutPopup->CloseMenu(true);
    return true;
}
