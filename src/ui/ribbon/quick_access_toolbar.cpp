/*
 * Keeps a row of copies of ribbon elements, found by command id, with the customize button as the
 * last element. Filling, adding and removing change the list and renumber the key tips; Layout
 * then gives out the rectangles. Elements that do not fit get an empty rectangle, and
 * RebuildQuickAccessHidden collects them for the customize button, whose picture, tooltip and key
 * tip depend on whether that list is empty. Many methods rely on the customize button being last,
 * so new elements go in before it.
 */
#include "ui/ribbon/quick_access_toolbar.h"

// std
#include <limits>
// Local
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_separator.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ui_text.h"

CMyRibbonQuickAccessCustomizeButton::CMyRibbonQuickAccessCustomizeButton()
    : m_moreButtons(TranslateUiText(QStringLiteral("More Buttons")))
{
    m_quickAccess = true;
    m_mode = SizeMode::Compact;
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonQuickAccessCustomizeButton::CreateEmpty() const
{
    return std::make_unique<CMyRibbonQuickAccessCustomizeButton>();
}

void CMyRibbonQuickAccessCustomizeButton::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonButton::CopyFrom(source);
    if (const auto *s = dynamic_cast<const CMyRibbonQuickAccessCustomizeButton *>(&source))
        m_moreButtons = s->m_moreButtons;
}

QString CMyRibbonQuickAccessCustomizeButton::GetToolTipText() const
{
    if (m_disabled)
        return QString();
    // The tooltip follows the picture: the set text for customizing, or "More Buttons" while some
    // elements are hidden.
    return m_hidden.empty() ? m_toolTip : m_moreButtons;
}

QSize CMyRibbonQuickAccessCustomizeButton::GetImageSize(const RibbonMetrics &m) const
{
    const int side = 9;
    if (m.imageScale == 1.0)
        return QSize(side, side);
    // Rounds to the nearest pixel: a scale of 1.5 gives int(13.5 + 0.5) = 14, and 1.25 gives 11.
    return QSize(int(side * m.imageScale + 0.5), int(side * m.imageScale + 0.5));
}

QSize CMyRibbonQuickAccessCustomizeButton::GetCompactSize(const RibbonMetrics &m)
{
    const QSize image = GetImageSize(m);
    // An unscaled picture of 9 by 9 gives a button 13 wide and 18 high.
    return QSize(image.width() + 4, 2 * image.height());
}

void CMyRibbonQuickAccessCustomizeButton::Draw(platform::Graphics &g, const RibbonMetrics &)
{
    if (m_rect.isEmpty())
        return;
    // The face stays pressed while the menu is dropped down, even after the mouse button is up.
    ribbon_draw::FillButtonFace(g, m_rect, m_highlighted, m_pressed || m_droppedDown, false, m_disabled);
    const QColor glyph(255, 255, 255);
    const int cx = m_rect.left() + m_rect.width() / 2;
    const int cy = m_rect.top() + m_rect.height() / 2;
    if (m_hidden.empty()) {
        // A bar over a down arrow: customize.
        g.gdiFillRect(QRect(cx - 3, cy - 4, 7, 1), glyph);
        ribbon_draw::DrawDropArrow(g, QRect(cx - 4, cy - 2, 9, 7), glyph);
    } else {
        // Two small chevrons: more buttons.
        for (int dx : {-3, 1}) {
            g.gdiLine(glyph, 1, QPoint(cx + dx, cy - 3), QPoint(cx + dx + 2, cy));
            g.gdiLine(glyph, 1, QPoint(cx + dx + 2, cy), QPoint(cx + dx - 1, cy + 3));
        }
    }
}

void CMyRibbonQuickAccessCustomizeButton::OnLButtonDown(QPoint)
{
    // Acts on the press, not on the release, and does nothing without an owner that has a ribbon
    // bar.
    if (!m_disabled && m_owner && m_owner->RibbonBar())
        m_owner->RibbonBar()->OnCustomizeButton(this);
}

bool CMyRibbonQuickAccessCustomizeButton::OnKeyTip()
{
    if (m_disabled || !m_owner || !m_owner->RibbonBar())
        return false;
    m_owner->RibbonBar()->OnCustomizeButton(this);
    // The key tip counts as handled only if the call really left a popup open.
    return m_owner->RibbonBar()->ActivePopup() != nullptr;
}

CMyRibbonQuickAccessToolBar::CMyRibbonQuickAccessToolBar() = default;
CMyRibbonQuickAccessToolBar::~CMyRibbonQuickAccessToolBar() = default;

void CMyRibbonQuickAccessToolBar::FillQuickAccessToolbar(CMyRibbonBar *bar, const std::vector<std::uint32_t> &ids,
                                                         const QString &toolTip)
{
    auto customize = std::make_unique<CMyRibbonQuickAccessCustomizeButton>();
    customize->SetToolTip(toolTip);
    ReplaceQuickAccessCommands(bar, ids, std::move(customize));
}

// Shared by separators, copies and the customize button; it adds at the end, so the order of the
// calls is the order on screen. The bar may be null, and then no display widget is set.
void CMyRibbonQuickAccessToolBar::append(std::unique_ptr<CMyRibbonBaseElement> element, CMyRibbonBar *bar)
{
    element->SetOwner(bar);
    element->SetQuickAccessMode(true);
    if (bar)
        element->SetDisplayWidget(bar);
    m_elements.push_back(std::move(element));
}

void CMyRibbonQuickAccessToolBar::ReplaceQuickAccessCommands(
    CMyRibbonBar *bar, const std::vector<std::uint32_t> &ids,
    std::unique_ptr<CMyRibbonQuickAccessCustomizeButton> customize)
{
    // The default state is recorded on a fill that brings its own customize button while none is
    // stored yet; later fills leave it alone. It gets only the ids that were really added, without
    // separators.
    const bool recordDefault = customize && m_defaultState.empty();
    std::unique_ptr<CMyRibbonBaseElement> button;
    if (customize) {
        button = std::move(customize);
    } else {
        // Without a new button the present one is kept, and an empty toolbar has none to keep.
        if (m_elements.empty())
            return;
        // Taken out before the clear below, which would destroy it.
        button = std::move(m_elements.back());
        m_elements.pop_back();
    }
    m_elements.clear();
    // The active category's key guides the search for the ids; 0 is used when there is no bar or
    // no active category.
    const int key = bar && bar->GetActiveCategory() ? bar->GetActiveCategory()->GetKey() : 0;
    for (std::uint32_t id : ids) {
        // An id of 0 in the list stands for a separator.
        if (id == 0) {
            append(std::make_unique<CMyRibbonSeparator>(true), bar);
            continue;
        }
        // Ids past int range, unknown ids and duplicates of ids no element has are skipped.
        if (id > std::uint32_t(std::numeric_limits<int>::max()) || !bar)
            continue;
        CMyRibbonBaseElement *found = bar->FindByIdInKeyGroup(key, int(id), false);
        if (!found || !found->CanBeAddedToQuickAccessToolBar())
            continue;
        std::unique_ptr<CMyRibbonBaseElement> copy = found->CreateEmpty();
        copy->CopyFrom(*found);
        // The copy keeps a link to the ribbon element it was made from.
        copy->SetOriginal(found);
        if (auto *slider = dynamic_cast<CMyRibbonSlider *>(copy.get()))
            slider->SetQuickAccessCopy(true);
        append(std::move(copy), bar);
        if (recordDefault)
            m_defaultState.push_back(id);
    }
    // Has to come after all copies, because GetCustomizeButton looks only at the last element.
    append(std::move(button), bar);
    RenumberKeyTips();
}

CMyRibbonBaseElement *CMyRibbonQuickAccessToolBar::FindQuickAccessCopy(int id) const
{
    // Matches the element's own id and passes over the customize button, which is no copy.
    for (const auto &e : m_elements)
        if (e->GetID() == id && !dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(e.get()))
            return e.get();
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonQuickAccessToolBar::FindQuickAccessCommand(int id) const
{
    // Searches only the items below the buttons, not the buttons themselves; FindAnywhere starts
    // from the elements.
    for (const auto &e : m_elements)
        if (dynamic_cast<CMyRibbonButton *>(e.get()))
            for (CMyRibbonBaseElement *sub : e->GetSubItems())
                if (CMyRibbonBaseElement *found = sub->FindByID(id, false))
                    return found;
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonQuickAccessToolBar::FindAnywhere(int id) const
{
    for (const auto &e : m_elements)
        if (CMyRibbonBaseElement *found = e->FindByID(id, false))
            return found;
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonQuickAccessToolBar::QuickAccessHitTest(QPoint point) const
{
    for (const auto &e : m_elements)
        if (CMyRibbonBaseElement *hit = e->HitTest(point))
            return hit;
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonQuickAccessToolBar::GetLastQuickAccessCommand() const
{
    // With fewer than two elements there is nothing before the customize button.
    if (m_elements.size() < 2)
        return nullptr;
    return m_elements[m_elements.size() - 2].get();
}

bool CMyRibbonQuickAccessToolBar::RemoveQuickAccessCopy(int id)
{
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        if ((*it)->GetID() == id && !dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(it->get())) {
            m_elements.erase(it);
            // The hidden list holds plain pointers and may still name the erased element, so it is
            // rebuilt at once.
            RebuildQuickAccessHidden();
            RenumberKeyTips();
            return true;
        }
    }
    return false;
}

bool CMyRibbonQuickAccessToolBar::AddQuickAccessCopy(CMyRibbonBar *bar, const CMyRibbonBaseElement &element)
{
    if (element.GetID() <= 0)
        return false;
    std::unique_ptr<CMyRibbonBaseElement> copy = element.CreateEmpty();
    copy->CopyFrom(element);
    // When the source is itself a copy, the new one links to the ribbon element behind it and not
    // to the copy, which may be removed sooner.
    copy->SetOriginal(element.GetOriginal() ? element.GetOriginal() : const_cast<CMyRibbonBaseElement *>(&element));
    copy->SetOwner(bar);
    copy->SetQuickAccessMode(true);
    if (bar)
        copy->SetDisplayWidget(bar);
    // Inserted just before the customize button, so that it stays last.
    const auto at = m_elements.empty() ? m_elements.end() : m_elements.end() - 1;
    m_elements.insert(at, std::move(copy));
    RenumberKeyTips();
    return true;
}

std::vector<std::uint32_t> CMyRibbonQuickAccessToolBar::GetCommandIds() const
{
    std::vector<std::uint32_t> ids;
    // Stops before the customize button; writing i + 1 < size avoids the unsigned wrap of size - 1
    // on an empty list. Ids of 0 or below are left out.
    for (std::size_t i = 0; i + 1 < m_elements.size(); ++i)
        if (m_elements[i]->GetID() > 0)
            ids.push_back(std::uint32_t(m_elements[i]->GetID()));
    return ids;
}

std::vector<CMyRibbonBaseElement *> CMyRibbonQuickAccessToolBar::GetElements() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &e : m_elements)
        out.push_back(e.get());
    return out;
}

CMyRibbonQuickAccessCustomizeButton *CMyRibbonQuickAccessToolBar::GetCustomizeButton() const
{
    return m_elements.empty() ? nullptr : dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(m_elements.back().get());
}

int CMyRibbonQuickAccessToolBar::DesiredWidth(const RibbonMetrics &m)
{
    int width = 0;
    // Each element, the customize button too, counts one pixel of gap: widths 22, 22 and 13 give
    // 60.
    for (const auto &e : m_elements)
        width += e->GetSize(m).width() + 1;
    return width;
}

void CMyRibbonQuickAccessToolBar::Layout(const RibbonMetrics &m, const QRect &rect, bool onTop)
{
    m_rect = rect;
    CMyRibbonQuickAccessCustomizeButton *customize = GetCustomizeButton();
    const int customizeWidth = customize ? customize->GetSize(m).width() : 0;
    int x = rect.left();
    // The end of the room for copies. In a rectangle 200 wide from x = 0 with a customize button
    // 13 wide this is 187 on top and 181 otherwise, where 6 more pixels are kept free.
    const int right = rect.right() + 1 - customizeWidth - (onTop ? 0 : 6);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        CMyRibbonBaseElement *e = m_elements[i].get();
        if (e == customize)
            break;
        const QSize s = e->GetSize(m);
        // The loop goes on after an element that does not fit, so a narrower one behind it can
        // still be placed.
        if (rect.isEmpty() || x + s.width() > right) {
            e->SetRect(QRect());
            continue;
        }
        const int h = std::min(s.height(), rect.height());
        e->SetRect(QRect(x, rect.top() + (rect.height() - h) / 2, s.width(), h));
        x += s.width() + 1;
    }
    // Has to run between the two steps: it reads the rectangles just set, and HasHidden decides
    // below where the customize button goes.
    RebuildQuickAccessHidden();
    if (customize) {
        if (rect.isEmpty()) {
            customize->SetRect(QRect());
        } else {
            const QSize s = customize->GetSize(m);
            // With hidden elements the button sits at the right end, in the numbers above at 187
            // in both cases; otherwise it follows the last copy.
            const int cx = customize->HasHidden() ? right + (onTop ? 0 : 6) : x + (onTop ? 0 : 6);
            customize->SetRect(QRect(cx, rect.top() + (rect.height() - s.height()) / 2, s.width(),
                                     s.height() + (onTop ? 0 : 1)));
        }
    }
    for (const auto &e : m_elements)
        e->OnAfterChangeRect(m);
}

void CMyRibbonQuickAccessToolBar::RebuildQuickAccessHidden()
{
    CMyRibbonQuickAccessCustomizeButton *customize = GetCustomizeButton();
    if (!customize)
        return;
    customize->HiddenElements().clear();
    for (const auto &e : m_elements) {
        if (e.get() == customize)
            break;
        // An empty toolbar rectangle means that nothing is shown at all, so no element counts as
        // hidden then.
        if (e->GetRect().isEmpty() && !m_rect.isEmpty())
            customize->HiddenElements().push_back(e.get());
    }
    // The key tip exists only while there is something to reveal. "00" cannot clash with the
    // copies, whose keys are a digit from 1 to 9 or a 0 with a letter.
    customize->SetKeys(customize->HasHidden() ? QStringLiteral("00") : QString());
}

void CMyRibbonQuickAccessToolBar::SetDisplayWidget(QWidget *widget)
{
    for (const auto &e : m_elements)
        e->SetDisplayWidget(widget);
}

void CMyRibbonQuickAccessToolBar::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    for (const auto &e : m_elements)
        e->Draw(g, m);
}

void CMyRibbonQuickAccessToolBar::RenumberKeyTips()
{
    int n = 0;
    for (const auto &e : m_elements) {
        // Separators and the customize button use up no number.
        if (dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(e.get()) || e->IsSeparator())
            continue;
        // The first nine get "1" to "9", the tenth (n = 9) "0A" and the 35th "0Z"; std::min keeps
        // the letter from running past Z.
        e->SetKeys(n < 9 ? QString::number(n + 1) : QStringLiteral("0") + QChar(u'A' + std::min(n - 9, 25)));
        ++n;
    }
}
