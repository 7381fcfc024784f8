/*
 * Keeps a list of texts with data, shows one of them in a box drawn on a bar, and opens a popup to
 * choose another. A click goes to OpenPopup, which creates the popup; a picked row comes back
 * through OnSelectItem, which stores it, notifies by WM_COMMAND and closes the list. The overflow
 * menu's item overrides these two steps, because it lies on a menu bar and must also update the
 * toolbar button it stands for. Texts and data sit in two parallel vectors that have to change
 * together.
 */
#include "ui/toolbar/my_tool_bar_combo_box_button.h"

// std
#include <algorithm>
// Local
#include "platform/message.h"
#include "ui/my_global_data.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_combo_box_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolbar_drawing.h"

namespace {
bool inMenu(const ToolBarButton &button)
{
    // The parent widget's type tells a menu row from a toolbar, since GetComboRect gets no drawing
    // context to ask.
    return qobject_cast<ToolBarPopupMenuBar *>(button.GetParentWnd()) != nullptr;
}
} // namespace

CMyToolBarComboBoxButton::CMyToolBarComboBoxButton() = default;

// The scroll bar flag is added to whatever style the caller passes.
CMyToolBarComboBoxButton::CMyToolBarComboBoxButton(int id, int image, const QString &text, unsigned comboStyle,
                                                   int width)
    : ToolBarButton(id, image, text)
    , m_dwStyle(comboStyle | CBS_DISABLENOSCROLL)
    , m_iWidth(width)
{ }

CMyToolBarComboBoxButton::~CMyToolBarComboBoxButton()
{
    if (m_pPopupMenu) {
        // Detached first, because closing makes the popup ask for its button, and this one is
        // being destroyed.
        m_pPopupMenu->SetButton(nullptr);
        m_pPopupMenu->CloseMenu(false);
    }
}

std::unique_ptr<ToolBarButton> CMyToolBarComboBoxButton::CreateSame() const
{
    return std::make_unique<CMyToolBarComboBoxButton>();
}

void CMyToolBarComboBoxButton::CopyFrom(const ToolBarButton &source)
{
    ToolBarButton::CopyFrom(source);
    // A source of another type gives only the base fields; items and selection here stay as they
    // were. An open list is not copied, as it belongs to the source.
    const auto *combo = dynamic_cast<const CMyToolBarComboBoxButton *>(&source);
    if (!combo)
        return;
    m_lstItems = combo->m_lstItems;
    m_lstItemData = combo->m_lstItemData;
    m_iSelIndex = combo->m_iSelIndex;
    m_strEdit = combo->m_strEdit;
    m_dwStyle = combo->m_dwStyle;
    m_iWidth = combo->m_iWidth;
    m_boxText = combo->m_boxText;
}

QSize CMyToolBarComboBoxButton::OnCalculateSize(const ToolBarButtonContext &ctx) const
{
    if (!ctx.menuMode)
        return QSize(m_iWidth, ctx.rowHeight);
    const QSize box = MenuImageBox(ctx);
    const int label = ToolBarTextWidth(m_strText, ctx.font);
    // With a gutter of 30, a label of 60 and a box of 150 the row is 30 + 6 + 60 + 12 + 150 + 4 =
    // 262 wide.
    return QSize(ctx.menuGutter + 6 + label + 12 + m_iWidth + 4, std::max(box.height() + 4, ctx.textHeight + 10));
}

QRect CMyToolBarComboBoxButton::GetComboRect() const
{
    const QRect r = Rect();
    if (r.isEmpty())
        return QRect();
    // The box is one text line plus 8 high but leaves at least 2 pixels of the button free. A 30
    // pixel button with 14 pixel text gets a box of 22, starting 4 down.
    const int h = std::max(0, std::min(r.height() - 2, ToolkitTextHeight() + 8));
    const int top = r.y() + (r.height() - h) / 2;
    // In a menu the box keeps its own width at the right end, with the 4 pixel margin that
    // OnCalculateSize reserved.
    if (inMenu(*this))
        return QRect(r.x() + r.width() - 4 - m_iWidth, top, m_iWidth, h);
    return QRect(r.x(), top, r.width(), h);
}

QRect CMyToolBarComboBoxButton::GetDropButtonRect() const
{
    const QRect combo = GetComboRect();
    if (combo.isEmpty())
        return QRect();
    // One pixel stays free above, below and to the right. For a box at x 10 that is 150 wide, the
    // drop button starts at 10 + 150 - 1 - 15 = 144.
    return QRect(combo.x() + combo.width() - 1 - kDropButtonWidth, combo.y() + 1, kDropButtonWidth, combo.height() - 2);
}

QRect CMyToolBarComboBoxButton::GetScreenComboRect() const
{
    const QRect combo = GetComboRect();
    QWidget *parent = GetParentWnd();
    return parent ? QRect(parent->mapToGlobal(combo.topLeft()), combo.size()) : combo;
}

CMyToolBarComboBoxButtonPopupMenu *CMyToolBarComboBoxButton::GetPopupMenu() const
{
    return m_pPopupMenu;
}

bool CMyToolBarComboBoxButton::IsDroppedDown() const
{
    // A popup that is closing may still exist for a while, so the pointer alone does not mean an
    // open list.
    return m_pPopupMenu && !m_pPopupMenu->IsClosing();
}

void CMyToolBarComboBoxButton::DrawBox(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx)
{
    ComboBoxDrawState state;
    state.combo = GetComboRect();
    state.dropButton = GetDropButtonRect();
    state.text = m_strEdit;
    state.disabled = IsDisabled();
    state.highlighted = ctx.highlighted;
    state.droppedDown = IsDroppedDown();
    state.font = ctx.font;
    // The shorter text is asked for only while the box really shows the selected item. After
    // AddItem the box can show a text with no selection, and then there is no index to pass.
    if (m_boxText && m_iSelIndex >= 0 && m_iSelIndex < GetCount() && m_strEdit == m_lstItems[size_t(m_iSelIndex)]) {
        const int room = ComboBoxTextRect(state).width();
        // The test holds references to locals of this call, so the callback must not keep it.
        const auto fits = [&](const QString &text) { return g.gdiTextExtent(text, state.font).width() <= room; };
        if (!fits(state.text))
            state.text = m_boxText(m_iSelIndex, fits);
    }
    DrawToolBarComboBox(g, state);
}

void CMyToolBarComboBoxButton::OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx)
{
    if (!ctx.menuMode) {
        DrawBox(g, rect, ctx);
        return;
    }
    ButtonInteriorState interior;
    interior.onPopupMenuBar = true;
    interior.highlighted = ctx.highlighted;
    interior.disabled = IsDisabled();
    FillToolBarButtonInterior(g, rect, interior);
    const QSize boxSize = MenuImageBox(ctx);
    const QRect box(rect.x() + (ctx.menuGutter - boxSize.width()) / 2,
                    rect.y() + (rect.height() - boxSize.height()) / 2, boxSize.width(), boxSize.height());
    DrawImage(g, box, ctx);
    const QRect combo = GetComboRect();
    // The label ends 6 pixels before the box. In a 262 wide row at x 0 with a gutter of 30 it runs
    // from 36 to 102.
    const QRect label(rect.x() + ctx.menuGutter + 6, rect.y(), combo.x() - 6 - (rect.x() + ctx.menuGutter + 6),
                      rect.height());
    const CMyGlobalData &look = GetGlobalData();
    g.gdiDrawText(m_strText, ctx.font, IsDisabled() ? look.clrGrayedText : look.clrWindowText, label,
                  platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtEndEllipsis);
    ToolBarButtonContext plain = ctx;
    // The row's interior already shows the highlight, so the box inside it is drawn plain.
    plain.highlighted = false;
    DrawBox(g, rect, plain);
}

bool CMyToolBarComboBoxButton::OnClick(QWidget *parent, bool)
{
    // The result is ignored: a click counts as handled even when it only closed a popup or the
    // list is empty.
    OpenPopup();
    if (parent)
        parent->update(GetComboRect());
    return true;
}

bool CMyToolBarComboBoxButton::CloseOtherPopup() const
{
    ToolBarPopupMenu *active = ToolBarPopupMenu::GetActiveMenu();
    // The menu this button itself lies on is not another popup; without this test an overflow item
    // would close its own menu.
    if (!active || active->GetMenuBar() == GetParentWnd())
        return false;
    active->CloseMenu(false);
    return true;
}

bool CMyToolBarComboBoxButton::OpenPopup()
{
    CMyToolBar *bar = GetParentToolBar();
    // The order matters: CloseOtherPopup acts as well as tests, so a click on an empty box still
    // closes a popup that is open.
    if (!bar || CloseOtherPopup() || m_lstItems.empty())
        return false;
    auto *popup = new CMyToolBarComboBoxButtonPopupMenu(bar);
    m_pPopupMenu = popup;
    // Button and anchor are set before Create, because the list is filled from the one and placed
    // by the other.
    popup->SetButton(this);
    const QRect anchor = GetScreenComboRect();
    popup->SetAnchor(anchor, GetCount());
    return popup->Create(bar->GetOwner(), anchor);
}

bool CMyToolBarComboBoxButton::OnSelectItem(int index)
{
    CMyToolBar *bar = GetParentToolBar();
    // The open list holds its own copy of the rows, so a picked row may no longer be an item here.
    if (!bar || index < 0 || index >= GetCount())
        return false;
    StoreSelection(index);
    bar->update(Rect());
    // Taken before the notice: after a synchronous send this button may be gone, so the code below
    // uses locals only, and the QPointer reads null if the popup was deleted too.
    const QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = m_pPopupMenu;
    const platform::Message message {WM_COMMAND, MakeWParam(m_nID, CBN_SELENDOK), 0};
    if (m_bSynchronousNotify)
        platform::sendMessage(bar->GetOwner(), message); // the owner may have rebuilt the toolbar meanwhile
    else
        platform::postMessage(bar->GetOwner(), message);
    if (popup)
        popup->CloseMenu(true);
    return true;
}

int CMyToolBarComboBoxButton::AddItem(const QString &text, qint64 data)
{
    // Only the text is taken, not the selection: after adding A and B to an empty box it shows A
    // while GetCurSel is still -1.
    if (m_strEdit.isEmpty()) {
        m_strEdit = text;
        if (GetParentWnd())
            GetParentWnd()->update(Rect());
    }
    m_lstItems.push_back(text);
    m_lstItemData.push_back(data);
    return GetCount() - 1;
}

void CMyToolBarComboBoxButton::RemoveAllItems()
{
    m_lstItems.clear();
    m_lstItemData.clear();
    m_iSelIndex = -1;
    m_strEdit.clear();
    if (GetParentWnd())
        GetParentWnd()->update(Rect());
}

QString CMyToolBarComboBoxButton::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_lstItems[size_t(index)] : QString();
}

qint64 CMyToolBarComboBoxButton::GetItemData(int index) const
{
    // A bad index gives 0, which is also the default data of an item, so the result cannot tell
    // the two apart.
    return index >= 0 && index < GetCount() ? m_lstItemData[size_t(index)] : 0;
}

void CMyToolBarComboBoxButton::StoreSelection(int index)
{
    m_iSelIndex = index >= 0 && index < GetCount() ? index : -1;
    m_strEdit = GetItem(m_iSelIndex);
}

bool CMyToolBarComboBoxButton::SelectItem(int index)
{
    // Negative indexes pass on purpose: StoreSelection turns them into -1 and an empty text.
    if (index >= GetCount())
        return false;
    const int previous = m_iSelIndex;
    const QString previousText = m_strEdit;
    StoreSelection(index);
    // The text is compared too, because the index can be -1 while the first added text shows;
    // SelectItem(-1) then clears it and has to repaint.
    if (previous == m_iSelIndex && previousText == m_strEdit)
        return true;
    if (QWidget *parent = GetParentWnd())
        parent->update(Rect());
    return true;
}

bool CMyToolBarComboBoxButton::SelectItemByData(qint64 data)
{
    const auto it = std::find(m_lstItemData.begin(), m_lstItemData.end(), data);
    return it != m_lstItemData.end() && SelectItem(int(it - m_lstItemData.begin()));
}

// --- The overflow menu's item ---------------------------------------------------------------

std::unique_ptr<ToolBarButton> CMyToolBarComboBoxMenuButton::CreateSame() const
{
    return std::make_unique<CMyToolBarComboBoxMenuButton>();
}

void CMyToolBarComboBoxMenuButton::CopyFrom(const ToolBarButton &source)
{
    CMyToolBarComboBoxButton::CopyFrom(source);
    // The derived type is tested first, since a menu item is also a combo button: a copy of an
    // item must point to the toolbar button, not to the item. The const is cast away because a
    // pick writes to that button.
    if (const auto *item = dynamic_cast<const CMyToolBarComboBoxMenuButton *>(&source))
        m_pSourceButton = item->m_pSourceButton;
    else if (const auto *combo = dynamic_cast<const CMyToolBarComboBoxButton *>(&source))
        m_pSourceButton = const_cast<CMyToolBarComboBoxButton *>(combo);
    else
        m_pSourceButton = nullptr;
}

bool CMyToolBarComboBoxMenuButton::OpenPopup()
{
    CMyCustomizeButtonPopupMenuBar *bar = CMyCustomizeButtonPopupMenuBar::OpenBarOf(this);
    if (!bar || CloseOtherPopup() || m_lstItems.empty())
        return false;
    CMyCustomizeButtonPopupMenu *overflow = bar->GetOverflowPopup();
    // Tells the menu bar that a list hangs on it; the list's CloseMenu takes this back.
    bar->SetChildPopupOpen(true);
    auto *popup = new CMyToolBarComboBoxButtonPopupMenu(overflow);
    m_pPopupMenu = popup;
    popup->SetButton(this);
    return popup->Create(overflow->GetMessageWindow(), GetScreenComboRect());
}

bool CMyToolBarComboBoxMenuButton::OnSelectItem(int index)
{
    CMyCustomizeButtonPopupMenuBar *bar = CMyCustomizeButtonPopupMenuBar::OpenBarOf(this);
    if (!bar || index < 0 || index >= GetCount())
        return false;
    StoreSelection(index);
    if (CMyToolBarComboBoxButton *source = m_pSourceButton.get()) {
        // The hidden button's list may have changed since the copy. If row 4 is picked and it now
        // has 3 items, its selection is cleared.
        source->StoreSelection(index < source->GetCount() ? index : -1);
        if (QWidget *parent = source->GetParentWnd())
            parent->update(source->Rect());
    }
    // Posted whatever the notify mode says.
    platform::postMessage(bar->GetOverflowPopup()->GetMessageWindow(),
                          platform::Message {WM_COMMAND, MakeWParam(m_nID, CBN_SELENDOK), 0});
    if (m_pPopupMenu)
        m_pPopupMenu->CloseMenu(true);
    return true;
}
