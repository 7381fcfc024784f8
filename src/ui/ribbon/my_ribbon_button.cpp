/*
 * Measures, draws and operates a ribbon button with an optional drop-down whose entries are
 * elements the button owns. SetMenu() turns a menu description into sub-items, and BuildMenu()
 * turns them back into a description with fresh states each time the drop-down opens. The size
 * methods and Draw() rely on the same margins and the same label split, so a change on one side
 * needs its match on the other. CommandRect() and MenuRect() divide the face for both painting and
 * mouse handling. Pictures come from the category and popups go through the owner.
 */
#include "ui/ribbon/my_ribbon_button.h"

// std
#include <algorithm>
// Local
#include "platform/command_target.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_separator.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ribbon/ribbon_options.h"
// Qt
#include <QWidget>

namespace {
// Both ends are inclusive, so the range covers 16 ids.
constexpr int kFirstWindowListId = 57648;
constexpr int kLastWindowListId = 57663;
} // namespace

CMyRibbonButton::CMyRibbonButton() = default;

CMyRibbonButton::CMyRibbonButton(int id, const QString &text, int smallImageIndex, int largeImageIndex,
                                 bool alwaysShowDescription)
    : m_alwaysShowDescription(alwaysShowDescription)
{
    m_id = id;
    SetText(text);
    m_smallImage = smallImageIndex;
    m_largeImage = largeImageIndex;
    // InitialMode() picks the mode from m_largeImage, so the image indexes must be stored first.
    // Inside a constructor the virtual call runs this class's version, not one of a derived class.
    m_mode = InitialMode();
}

CMyRibbonButton::~CMyRibbonButton() = default;

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonButton::CreateEmpty() const
{
    return std::make_unique<CMyRibbonButton>();
}

// Makes a deep copy: each sub-item is cloned and gets this button as its parent, so the two
// buttons share no items. A source of another type hands over only what the base class copies.
void CMyRibbonButton::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    if (const auto *s = dynamic_cast<const CMyRibbonButton *>(&source)) {
        m_noSubItemMenu = s->m_noSubItemMenu;
        m_defaultCommand = s->m_defaultCommand;
        m_rightAlign = s->m_rightAlign;
        m_windowList = s->m_windowList;
        m_fromMenu = s->m_fromMenu;
        m_alwaysShowDescription = s->m_alwaysShowDescription;
        m_subItems.clear();
        for (const auto &item : s->m_subItems) {
            std::unique_ptr<CMyRibbonBaseElement> copy = item->Clone();
            copy->SetParentElement(this);
            m_subItems.push_back(std::move(copy));
        }
    }
    // The fallback is written into m_largeImage at copy time, so HasLargeMode() turns true as well
    // when the small index is valid, and the copy keeps the value if the option is switched off
    // later.
    if (GetRibbonOptions().largeQuickAccess && m_largeImage < 0)
        m_largeImage = m_smallImage;
}

CMyRibbonButton::SizeMode CMyRibbonButton::InitialMode() const
{
    return m_largeImage >= 0 ? SizeMode::Large : SizeMode::Intermediate;
}

void CMyRibbonButton::SetMenu(const MenuSpec &menu, bool isDefaultCommand, bool rightAlign)
{
    // Cleared first, so the flag speaks for the menu given last and not for an earlier one.
    m_windowList = false;
    for (const MenuSpec::Item &item : menu.items) {
        if (item.isSeparator()) {
            auto separator = std::make_unique<CMyRibbonSeparator>(true);
            AddSubItem(std::move(separator));
            continue;
        }
        // A text such as "Open\tCtrl+O" ends up as "Open", because the tab and what follows it are
        // cut off.
        QString text = item.text.left(1024);
        if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0)
            text.truncate(tab);
        // An entry that opens a sub-menu carries -1 instead of a command id. Its children are
        // filled in by the nested SetMenu() before ownership passes to this button.
        auto sub = std::make_unique<CMyRibbonButton>(item.isSubmenu ? -1 : item.id, text);
        sub->SetMenuMode(true);
        sub->SetChecked(item.checked);
        sub->SetDisabled(!item.enabled);
        if (item.isSubmenu) {
            MenuSpec submenu;
            submenu.items = item.submenu;
            sub->SetMenu(submenu);
        }
        // Looks at the ids of this level only; the nested call sets the flag on the sub-button for
        // its own entries.
        if (item.id >= kFirstWindowListId && item.id <= kLastWindowListId)
            m_windowList = true;
        AddSubItem(std::move(sub));
    }
    // Depends on m_id, so the button needs its id before SetMenu() is called; with 0 or -1 there
    // is no command to send and the whole face drops the menu.
    m_defaultCommand = isDefaultCommand && m_id != 0 && m_id != -1;
    m_rightAlign = rightAlign;
    m_fromMenu = true;
}

// Takes ownership and ties the item to this button; null is ignored. Category and owner are the
// ones the button has at this moment. GetIntermediateSize() hands the category on again, which
// covers items added before the button had one.
void CMyRibbonButton::AddSubItem(std::unique_ptr<CMyRibbonBaseElement> item)
{
    if (!item)
        return;
    item->SetParentElement(this);
    item->SetParentCategory(m_category);
    item->SetOwner(m_owner);
    item->SetMenuMode(true);
    m_subItems.push_back(std::move(item));
}

// Destroys the items, so pointers obtained from GetSubItems() are no longer valid. The alignment
// and the custom flag keep their values.
void CMyRibbonButton::RemoveAllSubItems()
{
    m_subItems.clear();
    m_defaultCommand = false;
    m_windowList = false;
    m_fromMenu = false;
}

// The pointers are borrowed: the button still owns the items.
std::vector<CMyRibbonBaseElement *> CMyRibbonButton::GetSubItems() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &item : m_subItems)
        out.push_back(item.get());
    return out;
}

// Walks the sub-items in order and recurses into nested buttons. Nothing is cached, so each call
// reflects the states of that moment.
MenuSpec CMyRibbonButton::BuildMenu() const
{
    MenuSpec spec;
    for (const auto &item : m_subItems) {
        if (item->IsSeparator()) {
            spec.AppendSeparator();
            continue;
        }
        if (item->HasMenu()) {
            // Only a CMyRibbonButton can supply a nested menu; an item of another type that
            // reports a menu is left out. The sub-menu entry uses the item's own enabled flag and
            // is not put to the owner.
            if (const auto *button = dynamic_cast<const CMyRibbonButton *>(item.get()))
                spec.AppendSubmenu(item->GetText(), button->BuildMenu(), !item->IsDisabled());
            continue;
        }
        // The item's own flags are the starting values, which the owner may replace. Without an
        // owner they go into the menu as they are. The item's text is used unless the state brings
        // one.
        platform::CommandState state;
        state.enabled = !item->IsDisabled();
        state.checked = item->IsChecked();
        if (m_owner)
            m_owner->QueryCommandState(item->GetID(), state);
        spec.AppendItem(item->GetID(), state.hasText ? state.text : item->GetText(), state.checked, state.enabled);
    }
    return spec;
}

// Returns the small image's index for a large quick-access copy without a large image. The index
// is then looked up among the large images, so the two strips have to agree on positions.
int CMyRibbonButton::effectiveLargeIndex(const RibbonMetrics &m) const
{
    if (quickAccessLarge(m) && m_largeImage < 0)
        return m_smallImage;
    return m_largeImage;
}

QSize CMyRibbonButton::GetImageSize(bool large) const
{
    // A copy asks its original for the size; the test against this keeps a button that is its own
    // original from recursing forever.
    if (m_original && m_original != this)
        if (const auto *orig = dynamic_cast<const CMyRibbonButton *>(m_original))
            return orig->GetImageSize(large);
    return StripImageSize(large);
}

QSize CMyRibbonButton::GetSize(const RibbonMetrics &m)
{
    if (quickAccessLarge(m)) {
        const int index = effectiveLargeIndex(m);
        // An index without a large image counts as 0 x 0, which leaves just the 6 pixels of
        // padding.
        QSize image = m_category && m_category->GetImages().hasImage(index, true) ? m_category->GetImages().largeSize
                                                                                 : QSize(0, 0);
        int width = image.width() + 6;
        // The divisions are integer ones, so 3 / 2 is 1: a split button adds 11 pixels and a plain
        // drop-down 7. With a 32-pixel image the widths are 49 and 45. The 11 equal what
        // CommandRect() cuts off for the arrow, leaving 38 for the command part.
        if (HasMenu())
            width += m_defaultCommand ? kDropWidth + 3 / 2 + 1 : kDropWidth - 3 / 2 - 1;
        return QSize(width, image.height() + 6);
    }
    return CMyRibbonBaseElement::GetSize(m);
}

// Tries a break at each space and keeps the one whose wider line is narrowest, counting the arrow
// as part of the second line. At 6 pixels a character and an 11-pixel arrow, "Paste Special" needs
// 78 pixels unbroken, but max(30, 42 + 11) = 53 when split. A label without spaces stays whole,
// with an empty second string.
std::pair<QString, QString> CMyRibbonButton::SplitLabel(const QString &label, const RibbonMetrics &m, int arrowWidth)
{
    std::pair<QString, QString> best {label, QString()};
    int bestWidth = std::max(m.textWidth(label), arrowWidth);
    for (qsizetype i = label.indexOf(u' '); i >= 0; i = label.indexOf(u' ', i + 1)) {
        const QString first = label.left(i);
        const QString second = label.mid(i + 1);
        const int width = std::max(m.textWidth(first), m.textWidth(second) + arrowWidth);
        // The strict comparison keeps the leftmost break when two are equally wide.
        if (width < bestWidth) {
            bestWidth = width;
            best = {first, second};
        }
    }
    return best;
}

QSize CMyRibbonButton::GetRegularSize(const RibbonMetrics &m)
{
    if (m_largeImage < 0 || m_menuMode)
        return GetIntermediateSize(m);
    const QSize image = GetImageSize(true);
    const int arrow = HasMenu() ? kDropWidth + 2 : 0;
    const auto [first, second] = SplitLabel(m_text, m, arrow);
    const int textWidth = std::max(m.textWidth(first), m.textWidth(second) + arrow);
    const int width = std::max(std::max(image.width(), 32) + 2 * kMarginX, textWidth + 2 * kMarginX + 2);
    // Two text lines are counted even if the label fits on one, so large buttons with equal image
    // heights come out equally tall. With a 32-pixel image and 13-pixel text this is 3 + 32 + 3 +
    // 26 + 3 = 67.
    const int height = kMarginY + std::max(image.height(), 32) + 3 + 2 * m.textHeight() + kMarginY;
    return QSize(width, height);
}

QSize CMyRibbonButton::GetIntermediateSize(const RibbonMetrics &m)
{
    // Sub-items may have been added before the button got its category, so it is passed on here,
    // ahead of any measuring.
    for (const auto &item : m_subItems)
        item->SetParentCategory(m_category);
    // GetCompactSize() falls back to this method only for buttons outside the quick-access bar.
    // Keep the two conditions opposite, or the methods would call each other without end.
    if (m_quickAccess)
        return GetCompactSize(m);
    const int drop = HasMenu() ? kDropWidth : 0;
    QSize image = GetImageSize(false);
    if (m.largeRibbonIcon) {
        image.setWidth(image.width() + 16);
        image.setHeight(std::max(image.height(), 32));
    } else {
        image.setHeight(std::max(image.height(), 16));
    }
    const int height = std::max(m.textHeight(), image.height()) + 2 * kMarginY;
    // A 16-pixel image, a 40-pixel label and a drop-down give 16 + 6 + 9 + 40 + 3 + 1 = 75; in
    // menu mode 22 more are added.
    int width = image.width() + 2 * kMarginX + drop + m.textWidth(m_text) + kTextOffset + 1;
    if (m_menuMode)
        width += 6 + 16;
    return QSize(width, height);
}

QSize CMyRibbonButton::GetCompactSize(const RibbonMetrics &m)
{
    const QSize image = GetImageSize(false);
    const int drop = HasMenu() ? kDropWidth : 0;
    const int side = std::max(image.height(), 16);
    // Without a picture a compact button would be blank, so it is measured with its label instead;
    // a quick-access copy keeps the minimum of 16 pixels.
    if (image.isEmpty() && !m_quickAccess)
        return GetIntermediateSize(m);
    return QSize(std::max(image.width(), 16) + 2 * kMarginX + drop, side + 2 * kMarginY);
}

// Without a menu the whole face sends the command; with a menu but no default command the result
// is empty. A large split button gives its upper half, other sizes all but the last 11 pixels.
QRect CMyRibbonButton::CommandRect() const
{
    if (!HasMenu() || !m_defaultCommand)
        return HasMenu() ? QRect() : m_rect;
    if (m_mode == SizeMode::Large && !m_quickAccess)
        return QRect(m_rect.left(), m_rect.top(), m_rect.width(), m_rect.height() / 2);
    return QRect(m_rect.left(), m_rect.top(), m_rect.width() - kDropWidth - 2, m_rect.height());
}

// Takes exactly what CommandRect() leaves over. A large face 67 pixels high splits into 33 for the
// command and 34 for the menu, so the odd pixel is not lost. The + 1 is needed because QRect's
// bottom() and right() lie inside the rectangle.
QRect CMyRibbonButton::MenuRect() const
{
    if (!HasMenu())
        return QRect();
    if (!m_defaultCommand)
        return m_rect;
    const QRect command = CommandRect();
    if (m_mode == SizeMode::Large && !m_quickAccess)
        return QRect(m_rect.left(), command.bottom() + 1, m_rect.width(), m_rect.height() - command.height());
    return QRect(command.right() + 1, m_rect.top(), m_rect.width() - command.width(), m_rect.height());
}

void CMyRibbonButton::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    const bool disabled = m_disabled;
    // Drop-down entries have a look of their own, without a picture, and return before the button
    // faces are painted.
    if (m_menuMode && !m_quickAccess) {
        if (m_highlighted && !disabled)
            g.gdiFillRect(m_rect.adjusted(1, 0, -1, 0), QColor::fromRgba(ribbon_draw::kButtonHot));
        if (m_checked)
            ribbon_draw::DrawCheckBox(g, QRect(m_rect.left() + 4, m_rect.center().y() - 6, 13, 13), true, false,
                                      !disabled);
        const QColor text = disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255);
        g.gdiDrawText(m_text, m.font, text, m_rect.adjusted(26, 0, -kDropWidth - 2, 0),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
        if (HasMenu())
            ribbon_draw::DrawDropArrow(g, QRect(m_rect.right() - kDropWidth, m_rect.top(), kDropWidth, m_rect.height()),
                                       text);
        return;
    }
    // The parts of a split button are painted separately: an open menu presses only the arrow
    // part, and the checked state shows only on the command part.
    if (m_defaultCommand && HasMenu()) {
        ribbon_draw::FillButtonFace(g, CommandRect(), m_highlighted, m_pressed && !m_droppedDown, m_checked, disabled);
        ribbon_draw::FillButtonFace(g, MenuRect(), m_highlighted, m_droppedDown, false, disabled);
    } else {
        ribbon_draw::FillButtonFace(g, m_rect, m_highlighted, m_pressed || m_droppedDown, m_checked, disabled);
    }
    // A checked button draws its label white whatever the face says.
    QColor text = disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor::fromRgba(ribbon_draw::kActiveText);
    if (m_checked)
        text = QColor(255, 255, 255);

    // Two separate questions: which picture to take, and further down which layout to use. A large
    // quick-access copy takes the large picture but still goes through the one-row layout.
    const bool large = (m_mode == SizeMode::Large && !m_quickAccess) || quickAccessLarge(m);
    const int index = large ? effectiveLargeIndex(m) : m_smallImage;
    const QImage image = m_category ? m_category->GetImages().image(index, large) : QImage();
    if (m_mode == SizeMode::Large && !m_quickAccess) {
        // A picture drawn for a high-density screen has more pixels than its size on the screen.
        const QSize size = image.isNull() ? QSize(32, 32) : image.deviceIndependentSize().toSize();
        const QRect target(m_rect.left() + (m_rect.width() - size.width()) / 2, m_rect.top() + kMarginY, size.width(),
                           size.height());
        if (!image.isNull())
            g.drawImage(image, QRectF(target), QRectF(image.rect()));
        const int arrow = HasMenu() ? kDropWidth + 2 : 0;
        const auto [first, second] = SplitLabel(m_text, m, arrow);
        const int th = m.textHeight();
        // bottom() is the last row of the picture, so + 4 leaves the 3 free rows that
        // GetRegularSize() counts.
        const int top = target.bottom() + 4;
        const unsigned flags = platform::DtCenter | platform::DtSingleLine | platform::DtNoPrefix | platform::DtVCenter;
        g.gdiDrawText(first, m.font, text, QRect(m_rect.left(), top, m_rect.width(), th), flags);
        // The second line and the arrow are centred as one block. If the label fits on the first
        // line, the arrow stands alone below it.
        const int secondWidth = m.textWidth(second) + arrow;
        const QRect line2(m_rect.left() + (m_rect.width() - secondWidth) / 2, top + th, secondWidth, th);
        if (!second.isEmpty())
            g.gdiDrawText(second, m.font, text, line2.adjusted(0, 0, -arrow, 0), flags);
        if (HasMenu())
            ribbon_draw::DrawDropArrow(g, QRect(line2.right() - kDropWidth + 1, line2.top(), kDropWidth, th), text);
        return;
    }
    const QSize size = image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize();
    // The room matches what the size methods reserve, and the picture is centred in it: with the
    // large icon option a 16-pixel picture sits in the middle of 32.
    const int imageRoom = m_quickAccess ? size.width() : (m.largeRibbonIcon ? std::max(size.width() + 16, 32)
                                                                             : std::max(size.width(), 16));
    int x = m_rect.left() + kMarginX;
    if (!image.isNull()) {
        const QRect target(x + (imageRoom - size.width()) / 2, m_rect.top() + (m_rect.height() - size.height()) / 2,
                           size.width(), size.height());
        g.drawImage(image, QRectF(target), QRectF(image.rect()));
    }
    x += imageRoom;
    // A compact button without an image is measured with its text (GetCompactSize), so it shows it.
    if ((m_mode != SizeMode::Compact || image.isNull()) && !m_quickAccess) {
        // No picture was drawn, so the label moves back to the left margin instead of leaving a
        // gap.
        if (image.isNull())
            x = m_rect.left() + kMarginX;
        g.gdiDrawText(m_text, m.font, text, QRect(x + kTextOffset, m_rect.top(), m_rect.right() - x, m_rect.height()),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
    }
    if (HasMenu())
        ribbon_draw::DrawDropArrow(
            g, QRect(m_rect.right() + 1 - kDropWidth - 1, m_rect.top(), kDropWidth, m_rect.height()), text);
}

// The menu opens on the press, while commands wait for the release in OnLButtonUp().
void CMyRibbonButton::OnLButtonDown(QPoint point)
{
    if (m_disabled)
        return;
    if (HasMenu() && MenuRect().contains(point))
        OnShowPopupMenu();
}

void CMyRibbonButton::OnLButtonUp(QPoint point)
{
    if (m_disabled)
        return;
    // A button with a menu must not reach the base handler. Only the command part of a split
    // button acts here, as the menu part has already reacted to the press.
    if (HasMenu()) {
        if (m_defaultCommand && CommandRect().contains(point))
            NotifyCommand();
        return;
    }
    CMyRibbonBaseElement::OnLButtonUp(point);
}

// A key tip opens the menu even on a split button, so the default command is not sent this way.
// The result is true only if a menu was opened.
bool CMyRibbonButton::OnKeyTip()
{
    if (m_disabled)
        return false;
    if (HasMenu())
        return OnShowPopupMenu();
    NotifyCommand();
    return false;
}

bool CMyRibbonButton::OnShowPopupMenu()
{
    if (m_disabled || !HasMenu() || !m_owner || !m_display)
        return false;
    // QRect's corners lie inside the rectangle, so one pixel is added to get just past the edge: a
    // button at x 10, 50 wide and 20 high from y 0, anchors at (10, 20), or at (60, 20) when
    // right-aligned. The point is then converted from widget to screen coordinates.
    const QPoint at = m_rightAlign ? m_rect.bottomRight() + QPoint(1, 1) : m_rect.bottomLeft() + QPoint(0, 1);
    return m_owner->ShowElementMenu(this, BuildMenu(), m_display->mapToGlobal(at), m_rightAlign);
}
