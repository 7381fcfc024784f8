#include "ui/toolbar/my_customize_button.h"

// Local
#include "ui/my_global_data.h"
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/toolbar_drawing.h"

// --- Menu bar -------------------------------------------------------------------------------

CMyCustomizeButtonPopupMenuBar::CMyCustomizeButtonPopupMenuBar(QWidget *parent)
    : ToolBarPopupMenuBar(parent)
{ }

CMyCustomizeButtonPopupMenu *CMyCustomizeButtonPopupMenuBar::GetOverflowPopup() const
{
    return qobject_cast<CMyCustomizeButtonPopupMenu *>(GetPopup());
}

// Null for a null button, for a button on another kind of window, and also while the menu is
// closing, so that callers do not act on a menu about to go.
CMyCustomizeButtonPopupMenuBar *CMyCustomizeButtonPopupMenuBar::OpenBarOf(const ToolBarButton *button)
{
    auto *bar = button ? qobject_cast<CMyCustomizeButtonPopupMenuBar *>(button->GetParentWnd()) : nullptr;
    CMyCustomizeButtonPopupMenu *popup = bar ? bar->GetOverflowPopup() : nullptr;
    return popup && !popup->IsClosing() ? bar : nullptr;
}

void CMyCustomizeButtonPopupMenuBar::OnLButtonUp(QPoint point)
{
    // The release of the click that opened a list or grid is not a menu command.
    if (m_bChildPopupOpen)
        return;
    ToolBarPopupMenuBar::OnLButtonUp(point);
}

// --- Popup ----------------------------------------------------------------------------------

CMyCustomizeButtonPopupMenu::CMyCustomizeButtonPopupMenu(QWidget *parent)
    : ToolBarPopupMenu(parent)
    , m_wndMenuBar(this)
{ }

CMyCustomizeButtonPopupMenu::~CMyCustomizeButtonPopupMenu() = default;

bool CMyCustomizeButtonPopupMenu::OnCreateMenuBar()
{
    // Items are never greyed for want of a handler: only the owner's update disables them.
    m_wndMenuBar.OnUpdateCmdUI(GetMessageWindow());
    // The bar takes its calculated size first, as the layout then works within that size.
    m_wndMenuBar.resize(m_wndMenuBar.CalcSize());
    m_wndMenuBar.AdjustLayout();
    return true;
}

void CMyCustomizeButtonPopupMenu::OnClosed()
{
    // The list is a copy made beforehand, so children that vanish while closing do not upset the
    // loop. Only direct children are looked up.
    const QList<ToolBarPopupMenu *> children = findChildren<ToolBarPopupMenu *>(Qt::FindDirectChildrenOnly);
    for (ToolBarPopupMenu *child : children)
        child->CloseMenu(false);
}

// --- Button ---------------------------------------------------------------------------------

CMyCustomizeButton::CMyCustomizeButton(int customizeCmd, const QString &customizeText)
    : m_iCustomizeCmdId(customizeCmd)
    , m_strCustomizeText(customizeText)
{ }

std::unique_ptr<ToolBarButton> CMyCustomizeButton::CreateSame() const
{
    return std::make_unique<CMyCustomizeButton>();
}

// The open popup is not copied: it belongs to the source button. A source of another class passes
// on only the base part.
void CMyCustomizeButton::CopyFrom(const ToolBarButton &source)
{
    ToolBarButton::CopyFrom(source);
    if (const auto *customize = dynamic_cast<const CMyCustomizeButton *>(&source)) {
        m_iCustomizeCmdId = customize->m_iCustomizeCmdId;
        m_strCustomizeText = customize->m_strCustomizeText;
        m_bMenuRightAlign = customize->m_bMenuRightAlign;
    }
}

QSize CMyCustomizeButton::OnCalculateSize(const ToolBarButtonContext &ctx) const
{
    return QSize(CMyToolBar::kOverflowButtonWidth, ctx.rowHeight);
}

void CMyCustomizeButton::OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx)
{
    ButtonInteriorState state;
    state.customizeButton = true;
    // Stays highlighted while its menu is open, even with the mouse elsewhere. The guarded pointer
    // turns null once the popup is deleted, so it needs no resetting.
    state.highlighted = ctx.highlighted || (m_pPopup && !m_pPopup->IsClosing());
    FillToolBarButtonInterior(g, rect, state);
    DrawOverflowChevron(g, rect, GetGlobalData().clrBtnText);
}

// Returns true on every path, including those where no menu opens.
bool CMyCustomizeButton::OnClick(QWidget *, bool)
{
    CMyToolBar *bar = GetParentToolBar();
    if (!bar)
        return true;
    // With any popup menu active, the click only closes it, so a second click on the button does
    // not open the menu again.
    if (ToolBarPopupMenu *active = ToolBarPopupMenu::GetActiveMenu()) {
        active->CloseMenu(false);
        return true;
    }
    CMyCustomizeButtonPopupMenu *popup = CreatePopupMenu();
    if (!popup)
        return true;
    // Stored before Create, so GetPopupMenu and OnDraw already know the popup while it is being
    // opened.
    m_pPopup = popup;
    // The popup is a window of its own, so the button's rectangle is converted to screen
    // coordinates.
    const QRect anchor(bar->mapToGlobal(Rect().topLeft()), Rect().size());
    if (popup->Create(bar->GetOwner(), anchor, m_bMenuRightAlign))
        OnAfterCreatePopupMenu(popup);
    // Repaints the button, as its highlight depends on the popup just stored.
    bar->update(Rect());
    return true;
}

// Builds the popup without showing it; the toolbar is its Qt parent. Returns null only when the
// button is on no toolbar. With no hidden buttons and no customize command, the menu comes back
// empty.
CMyCustomizeButtonPopupMenu *CMyCustomizeButton::CreatePopupMenu()
{
    CMyToolBar *bar = GetParentToolBar();
    if (!bar)
        return nullptr;
    auto *popup = new CMyCustomizeButtonPopupMenu(bar);
    CMyCustomizeButtonPopupMenuBar *menu = popup->GetOverflowBar();
    // A locked toolbar gives its menu no images, and each item then gets image -1.
    const bool images = !bar->IsLocked();
    if (images)
        menu->SetImages(bar->Images());

    const std::vector<ToolBarButton *> hidden = bar->GetHiddenButtons();
    for (size_t i = 0; i < hidden.size(); ++i) {
        const ToolBarButton *button = hidden[i];
        if (button->IsSeparator()) {
            // Drops leading separators and one in last place. For separator, A, separator,
            // separator, the first is skipped, A and the next separator go in and the last is
            // skipped; the loop further down then removes the one left after A.
            if (menu->GetCount() > 0 && i + 1 < hidden.size())
                menu->InsertSeparator();
            continue;
        }
        const int id = button->GetID();
        const int image = images ? button->GetImage() : -1;
        std::unique_ptr<ToolBarButton> item;
        // Looked up ahead of the chain because the text rule below needs it as well.
        const auto *combo = dynamic_cast<const CMyToolBarComboBoxButton *>(button);
        if (dynamic_cast<const CMyToolBarMenuButton *>(button)) {
            // Already a menu button, so it is cloned whole and keeps its own menu type; only the
            // image is replaced.
            item = button->Clone();
            item->SetImage(image);
        } else if (id == 0) {
            // Without an id there is no command to send, so such a button is shown as a separator.
            item = ToolBarButton::Separator();
        } else if (const auto *layout = dynamic_cast<const CMyToolBarLayoutButton *>(button)) {
            int rows = 1;
            int columns = 1;
            layout->GetLayout(rows, columns);
            item = std::make_unique<CMyToolBarLayoutMenuButton>(id, image, layout->Text(), layout->GetComboStyle(),
                                                                layout->GetWidth(), rows, columns);
            item->CopyFrom(*layout);
            // Set again after the copy, so that the -1 of a locked bar stands whatever image the
            // copy brought along.
            item->SetImage(image);
        } else if (combo) {
            item = std::make_unique<CMyToolBarComboBoxMenuButton>(id, image, combo->Text(), combo->GetComboStyle(),
                                                                  combo->GetWidth());
            item->CopyFrom(*combo);
            item->SetImage(image);
        } else {
            item = std::make_unique<CMyToolBarMenuButton>(id, image, button->Text(), button->IsUserButton());
        }
        // A combo box takes its command's tip even when it has a text, since that text can be its
        // current selection rather than a name. Without a tip the item keeps what it has.
        if (!item->IsSeparator() && (item->Text().isEmpty() || combo) && id != 0) {
            if (const std::optional<QString> tip = CommandTextTable::instance().secondLine(id))
                item->SetText(*tip);
        }
        item->SetShowText(true);
        menu->InsertButton(std::move(item));
    }
    // A run of separators left at the end (hidden buttons ending in separators) is dropped too.
    while (menu->GetCount() > 0 && menu->GetButton(menu->GetCount() - 1)->IsSeparator())
        menu->RemoveButton(menu->GetCount() - 1);

    // The default id of -1 adds no item. The separator goes in only when there are items above to
    // set apart.
    if (m_iCustomizeCmdId > 0) {
        if (menu->GetCount() > 0)
            menu->InsertSeparator();
        auto customize = std::make_unique<CMyToolBarMenuButton>(m_iCustomizeCmdId, -1, m_strCustomizeText);
        customize->SetShowText(true);
        menu->InsertButton(std::move(customize));
    }
    return popup;
}

// Runs once the popup has been created. The items were built before their window was up, so each
// is told its parent here, and the layout is recalculated last to take in any size the items
// changed in response.
void CMyCustomizeButton::OnAfterCreatePopupMenu(CMyCustomizeButtonPopupMenu *popup)
{
    if (!popup)
        return;
    CMyCustomizeButtonPopupMenuBar *menu = popup->GetOverflowBar();
    for (int i = 0; i < menu->GetCount(); ++i)
        menu->GetButton(i)->OnChangeParentWnd(menu);
    popup->RecalcLayout();
}
