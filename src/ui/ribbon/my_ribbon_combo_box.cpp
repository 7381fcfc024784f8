/*
 * Runs a ribbon combo box whose text is shown either by a child edit window or by painting.
 * Measuring sets the label width, from which the edit and drop rectangles follow; a new rectangle
 * then creates, places, hides or destroys the window. The stored edit text outlives the window and
 * fills the next one. Picks from the popup list go through OnSelectItem, which selects and may
 * send the command, while SetEditText passes text on to the combo boxes with the same id.
 */
#include "ui/ribbon/my_ribbon_combo_box.h"

// Qt
#include <QWidget>
// Local
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_rich_edit_ctrl.h"
#include "ui/ribbon/ribbon_drawing.h"

CMyRibbonComboBox::CMyRibbonComboBox() = default;

// A negative width means the default of 100; zero is kept as given.
CMyRibbonComboBox::CMyRibbonComboBox(int id, bool hasEditBox, int width, const QString &label, int imageIndex)
    : m_hasEditBox(hasEditBox)
    , m_width(width < 0 ? 100 : width)
{
    m_id = id;
    m_smallImage = imageIndex;
    SetText(label); // a key tip after a line break is no part of the label
    m_label = m_text;
}

CMyRibbonComboBox::~CMyRibbonComboBox()
{
    destroyEdit();
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonComboBox::CreateEmpty() const
{
    return std::make_unique<CMyRibbonComboBox>();
}

void CMyRibbonComboBox::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    // A source of another type gives only its base part.
    if (const auto *s = dynamic_cast<const CMyRibbonComboBox *>(&source)) {
        m_items = s->m_items;
        m_selection = s->m_selection;
        m_readOnly = s->m_readOnly;
        m_hasEditBox = s->m_hasEditBox;
        m_width = s->m_width;
        m_label = s->m_label;
        m_editText = s->m_editText;
    }
}

void CMyRibbonComboBox::AddItem(const QString &text)
{
    m_items.push_back(text);
}

void CMyRibbonComboBox::RemoveAllItems()
{
    m_items.clear();
    m_selection = -1;
}

QString CMyRibbonComboBox::GetItem(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : QString();
}

// Stores the text before handing it to the window. Other combo boxes with the same id are not
// touched here, unlike in SetEditText.
bool CMyRibbonComboBox::SelectItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_selection = index;
    m_editText = m_items[index];
    if (m_edit)
        m_edit->setText(m_editText);
    Redraw();
    return true;
}

void CMyRibbonComboBox::OnSelectItem(int index)
{
    // Read before SelectItem overwrites it and stored only on success: with item 2 selected, a
    // pick of 5 leaves previous 2 and current 5, while a refused index changes neither. It is
    // stored before the command goes out, so a handler can already ask for it.
    const int previous = m_selection;
    if (!SelectItem(index))
        return;
    m_previousSelection = previous;
    // The command is held back only when the flag is set and the user can type; a read-only box or
    // one without an edit part still sends it.
    const bool editable = m_hasEditBox && !m_readOnly;
    if (!(m_notifyOnlyReadOnly && editable))
        NotifyCommand();
    if (m_edit && m_edit->parentWidget())
        m_edit->parentWidget()->setFocus();
    Redraw();
}

bool CMyRibbonComboBox::SetReadOnly(bool on)
{
    m_readOnly = on;
    if (m_edit)
        m_edit->setReadOnly(on);
    return true;
}

void CMyRibbonComboBox::SetHasEditBox(bool on)
{
    m_hasEditBox = on;
    // Switching on goes through the layout step, which makes the window only if the element
    // already has a rectangle and a display widget; otherwise a later layout does it.
    if (!on)
        destroyEdit();
    else
        OnAfterChangeRect(RibbonMetrics::current());
}

void CMyRibbonComboBox::SetEditText(const QString &text, int selStart, int selEnd)
{
    // The siblings come first, even when this element already has the text, so one that differs is
    // still brought into step. m_siblingUpdate is set on the receiver to keep it from passing the
    // text back, which would recurse without end.
    if (!m_siblingUpdate) {
        if (CMyRibbonBar *bar = GetTopLevelRibbonBar()) {
            for (CMyRibbonBaseElement *e : bar->GetElementsByID(m_id)) {
                auto *other = dynamic_cast<CMyRibbonComboBox *>(e);
                if (!other || other == this)
                    continue;
                other->m_siblingUpdate = true;
                other->SetEditText(text, selStart, selEnd);
                other->m_siblingUpdate = false;
            }
        }
    }
    if (text == m_editText)
        return;
    m_editText = text;
    if (m_edit) {
        m_edit->setText(text);
        m_edit->setFocus();
        // The window takes a start and a length: 2 and 5 become 2 and 3, and an end before the
        // start selects nothing.
        m_edit->setSelection(selStart, std::max(0, selEnd - selStart));
    }
    Redraw();
}

void CMyRibbonComboBox::SetEditTextNoUpdate(const QString &text)
{
    if (text != m_editText)
        m_editText = text;
}

bool CMyRibbonComboBox::HasEditFocus() const
{
    // Without a window the focus is the element's own flag, which DropDownList sets while the list
    // is open.
    if (m_hasEditBox && m_edit)
        return m_edit->hasFocus();
    return m_focused;
}

void CMyRibbonComboBox::SetEditFocus()
{
    if (m_hasEditBox && m_edit)
        m_edit->setFocus();
}

QSize CMyRibbonComboBox::GetIntermediateSize(const RibbonMetrics &m)
{
    // Kept for EditRect, Draw and DropDownList, so the element must be measured before these are
    // used. Of the 6 px, Draw leaves 2 before the label and the rest separates it from the box.
    m_labelWidth = m_label.isEmpty() || m_quickAccess ? 0 : m.textWidth(m_label) + 6;
    // Scaling only enlarges: 100 becomes 150 at a scale of 1.5 and stays 100 below 1. For a box
    // without an edit part, a 120 px item then asks for 3 + 120 + 3 + 15 = 141.
    int width = int(m_width * std::max(1.0, m.imageScale));
    // A list the user only chooses from shows each choice whole, as far from the arrow as the
    // text starts from the box's left edge (3 px); the width asked for is the least.
    if (!m_hasEditBox)
        for (const QString &item : m_items)
            width = std::max(width, 3 + m.textWidth(item) + 3 + kDropWidth);
    return QSize(m_labelWidth + width, std::max(m.textHeight() + 8, 22));
}

QRect CMyRibbonComboBox::EditRect() const
{
    if (m_rect.isEmpty())
        return QRect();
    return QRect(m_rect.left() + m_labelWidth, m_rect.top() + 2, m_rect.width() - m_labelWidth - kDropWidth,
                 m_rect.height() - 4);
}

QRect CMyRibbonComboBox::DropButtonRect() const
{
    if (m_rect.isEmpty())
        return QRect();
    // QRect::right() is the last pixel inside, hence the +1. In a rectangle 100 wide starting at 0
    // without a label, the button covers 85 to 99 and EditRect 0 to 84, so they meet without a
    // gap.
    return QRect(m_rect.right() + 1 - kDropWidth, m_rect.top() + 2, kDropWidth, m_rect.height() - 4);
}

void CMyRibbonComboBox::SetDisplayWidget(QWidget *widget)
{
    CMyRibbonBaseElement::SetDisplayWidget(widget);
    // Qt hides a widget when its parent changes; the show() in OnAfterChangeRect brings it back.
    if (m_edit && widget && m_edit->parentWidget() != widget)
        m_edit->setParent(widget);
}

void CMyRibbonComboBox::createEdit()
{
    if (m_edit || !m_display)
        return;
    m_edit = new CMyRibbonRichEditCtrl(this, m_display);
    m_edit->setText(m_editText);
    m_edit->setReadOnly(m_readOnly);
}

void CMyRibbonComboBox::destroyEdit()
{
    // Detach comes first because the window was built with a pointer to this element. m_edit is a
    // QPointer, so a window already deleted with its parent reads as null here and is not deleted
    // twice.
    if (m_edit) {
        m_edit->Detach();
        delete m_edit.data();
    }
    m_edit = nullptr;
}

void CMyRibbonComboBox::OnAfterChangeRect(const RibbonMetrics &m)
{
    // On the quick-access toolbar even an editable box has no window; Draw paints its text
    // instead.
    if (!m_hasEditBox || m_quickAccess) {
        destroyEdit();
        return;
    }
    // An element without a place only hides its window, which keeps its contents for the next
    // layout.
    if (m_rect.isEmpty()) {
        if (m_edit)
            m_edit->hide();
        return;
    }
    createEdit();
    // Still null when there is no display widget to hold the window.
    if (!m_edit)
        return;
    if (m_edit->parentWidget() != m_display)
        m_edit->setParent(m_display);
    m_edit->setFont(m.font.family.isEmpty() ? m_edit->font() : m_edit->font());
    m_edit->setReadOnly(m_readOnly);
    // The inset keeps the window off the border that Draw paints around the box.
    m_edit->setGeometry(EditRect().adjusted(2, 1, -1, -1));
    m_edit->show();
}

void CMyRibbonComboBox::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    if (m_labelWidth > 0)
        g.gdiDrawText(m_label, m.font, m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255),
                      QRect(m_rect.left() + 2, m_rect.top(), m_labelWidth - 2, m_rect.height()),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
    // One frame goes around both parts; the button's fill is then inset at the top, right and
    // bottom so as not to cover it.
    const QRect edit = EditRect().united(DropButtonRect());
    g.gdiRectangle(QColor::fromRgba(ribbon_draw::kEditBorder), 1, edit,
                   m_disabled ? QColor(200, 200, 200) : QColor(255, 255, 255));
    const QRect drop = DropButtonRect();
    g.gdiFillRect(drop.adjusted(0, 1, -1, -1), m_highlighted || m_droppedDown ? QColor(200, 200, 200) : QColor(230, 230, 230));
    ribbon_draw::DrawDropArrow(g, drop, m_disabled ? QColor(128, 128, 128) : QColor(0, 0, 0));
    if (!m_edit || !m_edit->isVisible()) {
        // While the list is open the text is black like the highlighted box's.
        g.gdiDrawText(m_editText, m.font, QColor(0, 0, 0), EditRect().adjusted(3, 0, 0, 0),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix
                          | platform::DtEndEllipsis);
    }
}

void CMyRibbonComboBox::OnLButtonDown(QPoint point)
{
    if (m_disabled)
        return;
    // Without an edit part a click anywhere opens the list; with one, only the arrow does.
    if (DropButtonRect().contains(point) || !m_hasEditBox)
        DropDownList();
}

bool CMyRibbonComboBox::OnKeyTip()
{
    // An editable box without a window, as on the quick-access toolbar, opens its list instead.
    if (m_hasEditBox && m_edit) {
        m_edit->setFocus();
        m_edit->selectAll();
    } else {
        DropDownList();
    }
    return false;
}

void CMyRibbonComboBox::DropDownList()
{
    if (m_disabled || !m_display || m_items.isEmpty())
        return;
    MenuSpec spec;
    // Ids start at 1 because the handler below takes 0 as no command: item 0 is sent as 1 and
    // turned back by id - 1. A selection of -1 checks no item.
    for (int i = 0; i < m_items.size(); ++i)
        spec.AppendItem(i + 1, m_items[i], i == m_selection);
    auto *menu = new CMyPopupMenu(m_display);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->Fill(spec);
    menu->setMinimumWidth(m_rect.width() - m_labelWidth);
    SetFocused(true);
    SetHighlighted(true);
    SetDroppedDown(true);
    Redraw();
    // The element outlives its menu: both belong to the same window.
    QObject::connect(menu, &QMenu::triggered, menu, [this](QAction *action) {
        if (const int id = CMyPopupMenu::CommandId(action))
            OnSelectItem(id - 1);
    });
    // Runs whether an item was picked or the menu was dismissed, so the open look is undone either
    // way.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] {
        SetFocused(false);
        SetHighlighted(false);
        SetDroppedDown(false);
        Redraw();
    });
    menu->PopupAt(m_display->mapToGlobal(QPoint(m_rect.left() + m_labelWidth, m_rect.bottom() + 1)));
}

CMyRibbonRichEditCtrl *CMyRibbonComboBox::EditWindow() const
{
    return m_edit;
}
