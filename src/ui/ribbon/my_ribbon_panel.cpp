/*
 * Measures, places, draws and hit-tests a group of ribbon elements, or the single button that
 * replaces them when space runs out. RecalcWidths offers the possible widths, Reposition turns the
 * one chosen into size modes and rects, and Draw and HitTest then follow those rects. An empty
 * rect is the shared sign for "not shown", and a non-empty rect on the default button is what
 * makes the panel count as collapsed. The application menu's panel replaces only the layout step
 * and inherits the rest.
 */
#include "ui/ribbon/my_ribbon_panel.h"

// std
#include <utility>
// Local
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {
int g_nextPanelId = -10;
} // namespace

int CMyRibbonDefaultPanelButton::NextId()
{
    return g_nextPanelId--;
}

CMyRibbonDefaultPanelButton::CMyRibbonDefaultPanelButton(CMyRibbonPanel *panel)
    : m_panelOwner(panel)
{
}

// The new button points at the same panel but takes neither icon nor id, since ids are drawn only
// in the panel's constructor.
std::unique_ptr<CMyRibbonBaseElement> CMyRibbonDefaultPanelButton::CreateEmpty() const
{
    return std::make_unique<CMyRibbonDefaultPanelButton>(m_panelOwner);
}

void CMyRibbonDefaultPanelButton::SetIcon(const QImage &icon)
{
    m_icon = icon;
    // Drops any pending source; otherwise the next GetIcon would run it and overwrite this icon.
    m_iconSource = {};
}

void CMyRibbonDefaultPanelButton::SetIconSource(std::function<QImage()> source)
{
    m_icon = QImage();
    m_iconSource = std::move(source);
}

QImage CMyRibbonDefaultPanelButton::GetIcon() const
{
    // The source is moved out before it is called, so it runs at most once, even if it yields a
    // null image. A nested GetIcon during the call would find no source and return the still empty
    // icon.
    if (m_iconSource)
        m_icon = std::exchange(m_iconSource, {})();
    return m_icon;
}

QSize CMyRibbonDefaultPanelButton::GetImageSize(const RibbonMetrics &m) const
{
    const int side = m.largeRibbonIcon ? 32 : 16;
    if (m.imageScale == 1.0)
        return QSize(side, side);
    // Adding 0.5 before the cut rounds to the nearest pixel: 16 at scale 1.1 gives 18.1, so 18; 32
    // at 1.25 gives 40.5, so 40.
    const int scaled = int(side * m.imageScale + 0.5);
    return QSize(scaled, scaled);
}

// The wider of icon and name decides the width: a 16 pixel icon needs 46, a name 60 pixels wide
// needs 68, so the result is 68. With a text height of 15 the height is 3 + 16 + 22 + 2 + 15 + 10
// = 68. LayoutParams uses this width as the panel's collapsed width.
QSize CMyRibbonDefaultPanelButton::GetRegularSize(const RibbonMetrics &m)
{
    const QSize image = GetImageSize(m);
    const int width = std::max(image.width() + 22 + 8, m.textWidth(m_text) + 8);
    const int height = 3 + image.height() + 22 + 2 + m.textHeight() + 10;
    return QSize(width, height);
}

void CMyRibbonDefaultPanelButton::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    // The rect is empty while the panel shows its elements, so nothing is drawn and a pending icon
    // source stays unused.
    if (m_rect.isEmpty())
        return;
    ribbon_draw::FillButtonFace(g, m_rect, m_highlighted, m_pressed || m_droppedDown, false, m_disabled);
    const QSize image = GetImageSize(m);
    const int smallHeight = m_category ? m_category->GetImages().smallSize.height() : 16;
    const ribbon_draw::DefaultPanelButtonGeometry geo = ribbon_draw::DefaultPanelButtonLayout(
        m_rect, image, !m_text.isEmpty(), smallHeight, m.textHeight());
    // The frame around the icon.
    g.gdiRectangle(QColor(89, 89, 89), 1, geo.image.adjusted(-5, -5, 5, 5));
    if (const QImage icon = GetIcon(); !icon.isNull())
        g.drawImage(icon, QRectF(geo.image), QRectF(icon.rect()), true);
    const QColor text = m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255);
    if (!geo.text.isEmpty())
        g.gdiDrawText(m_text, m.font, text, geo.text,
                      platform::DtCenter | platform::DtSingleLine | platform::DtNoPrefix | platform::DtEndEllipsis);
    // The white arrow goes first and one pixel lower, so the dark one drawn over it leaves a light
    // lower edge.
    ribbon_draw::DrawDropArrow(g, geo.arrow.adjusted(0, 1, 0, 1), QColor(255, 255, 255));
    ribbon_draw::DrawDropArrow(g, geo.arrow, m_disabled ? QColor(128, 128, 128) : QColor(0, 0, 0));
}

// The popup opens on the press, which is why the release handler is empty. A button without a
// panel, an owner or a bar ignores the click.
void CMyRibbonDefaultPanelButton::OnLButtonDown(QPoint)
{
    if (!m_disabled && m_panelOwner && m_owner && m_owner->RibbonBar())
        m_owner->RibbonBar()->ShowPanelPopup(m_panelOwner);
}

// Returns true only when a popup really came up, so the caller can tell a refused key tip from a
// handled one.
bool CMyRibbonDefaultPanelButton::OnKeyTip()
{
    if (m_disabled || !m_panelOwner || !m_owner || !m_owner->RibbonBar())
        return false;
    return m_owner->RibbonBar()->ShowPanelPopup(m_panelOwner) != nullptr;
}

CMyRibbonPanel::CMyRibbonPanel(const QString &name, const QImage &icon)
    : m_defaultButton(this)
{
    m_name = name;
    // Only the first line break splits: "Clipboard\nZC" gives the name "Clipboard" and the keys
    // "ZC". Without a break the whole string is the name and no keys are set.
    if (const qsizetype cut = name.indexOf(u'\n'); cut >= 0) {
        m_defaultButton.SetKeys(name.mid(cut + 1));
        m_name = name.left(cut);
    }
    m_defaultButton.SetText(m_name);
    m_defaultButton.SetID(CMyRibbonDefaultPanelButton::NextId());
    m_defaultButton.SetIcon(icon);
    m_defaultButton.SetSizeMode(CMyRibbonBaseElement::SizeMode::Large);
}

CMyRibbonPanel::~CMyRibbonPanel() = default;

// Passes the category on to the elements already present; those added later receive it in Add.
// SetOwner works the same way.
void CMyRibbonPanel::SetParentCategory(CMyRibbonCategory *category)
{
    m_category = category;
    m_defaultButton.SetParentCategory(category);
    for (const auto &e : m_elements)
        e->SetParentCategory(category);
}

void CMyRibbonPanel::SetOwner(RibbonElementOwner *owner)
{
    m_owner = owner;
    m_defaultButton.SetOwner(owner);
    for (const auto &e : m_elements)
        e->SetOwner(owner);
}

// Links the element to the panel, category and owner before storing it, so an element may be added
// before or after the panel itself is attached. The returned pointer stays owned by the panel.
CMyRibbonBaseElement *CMyRibbonPanel::Add(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (!element)
        return nullptr;
    element->SetParentPanel(this);
    element->SetParentCategory(m_category);
    element->SetOwner(m_owner);
    element->SetSizeMode(element->InitialMode());
    m_elements.push_back(std::move(element));
    // The cached widths were measured without the new element. Relayout takes an empty list as the
    // signal to measure again.
    m_widths.clear();
    if (m_category)
        m_category->InvalidateContents();
    return m_elements.back().get();
}

CMyRibbonBaseElement *CMyRibbonPanel::GetElement(int index) const
{
    return index >= 0 && index < int(m_elements.size()) ? m_elements[std::size_t(index)].get() : nullptr;
}

std::vector<CMyRibbonBaseElement *> CMyRibbonPanel::GetElements() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &e : m_elements)
        out.push_back(e.get());
    return out;
}

// The first match in adding order wins. The default button is not searched, so its negative id is
// not found here.
CMyRibbonBaseElement *CMyRibbonPanel::FindByID(int id, bool visibleOnly)
{
    for (const auto &e : m_elements)
        if (CMyRibbonBaseElement *found = e->FindByID(id, visibleOnly))
            return found;
    return nullptr;
}

// Gives one item per element in the same order, hidden ones included with visible set to false.
// Reposition relies on this when it uses the index of an element to read its mode and rect from
// the result.
std::vector<ribbon_layout::PanelItem> CMyRibbonPanel::LayoutItems(const RibbonMetrics &m)
{
    using ribbon_layout::Mode;
    std::vector<ribbon_layout::PanelItem> items;
    for (const auto &e : m_elements) {
        ribbon_layout::PanelItem item;
        item.hasLarge = e->HasLargeMode();
        item.hasIntermediate = e->HasIntermediateMode();
        item.hasCompact = e->HasCompactMode();
        item.large = item.hasLarge ? e->GetRegularSize(m) : QSize();
        item.intermediate = e->GetIntermediateSize(m);
        item.compact = item.hasCompact ? e->GetCompactSize(m) : QSize();
        switch (e->InitialMode()) {
        case CMyRibbonBaseElement::SizeMode::Large: item.initial = Mode::Large; break;
        case CMyRibbonBaseElement::SizeMode::Compact: item.initial = Mode::Compact; break;
        default: item.initial = Mode::Intermediate; break;
        }
        item.visible = e->IsVisible();
        item.wholeHeight = e->IsWholeRowHeight();
        items.push_back(item);
    }
    return items;
}

ribbon_layout::PanelParams CMyRibbonPanel::LayoutParams(const RibbonMetrics &m)
{
    ribbon_layout::PanelParams p;
    p.captionHeight = m_showCaption ? m.textHeight() + 2 : 0;
    p.captionWidth = m.textWidth(m_name);
    p.collapsedWidth = m_defaultButton.GetRegularSize(m).width();
    return p;
}

// The returned reference is to the cache itself: Add empties it and the next call replaces its
// contents.
const std::vector<int> &CMyRibbonPanel::RecalcWidths(const RibbonMetrics &m, int height)
{
    m_widths = ribbon_layout::PanelWidths(LayoutItems(m), LayoutParams(m), height);
    return m_widths;
}

void CMyRibbonPanel::Reposition(const RibbonMetrics &m, const QRect &rect)
{
    m_rect = rect;
    const ribbon_layout::PanelResult r = ribbon_layout::LayoutPanel(LayoutItems(m), LayoutParams(m), rect.width(),
                                                                    rect.height());
    // Collapsed: the elements get empty rects so that they can't be hit, and the button takes the
    // whole panel rect at the width the layout returned. Size modes stay as they were.
    if (r.collapsed) {
        for (const auto &e : m_elements)
            e->SetRect(QRect());
        m_rect.setWidth(r.width);
        m_defaultButton.SetRect(m_rect);
        m_captionRect = QRect();
        return;
    }
    // Emptying the button's rect is what ends the collapsed state; left in place, Draw and HitTest
    // would still choose the button.
    m_defaultButton.SetRect(QRect());
    m_rect.setWidth(r.width);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        CMyRibbonBaseElement *e = m_elements[i].get();
        switch (r.modes[i]) {
        case ribbon_layout::Mode::Large: e->SetSizeMode(CMyRibbonBaseElement::SizeMode::Large); break;
        case ribbon_layout::Mode::Compact: e->SetSizeMode(CMyRibbonBaseElement::SizeMode::Compact); break;
        default: e->SetSizeMode(CMyRibbonBaseElement::SizeMode::Intermediate); break;
        }
        // Measure again in the mode chosen: groups keep their children's widths from it.
        e->GetSize(m);
        // The layout works from (0, 0), so its rects are moved to the panel's corner. With the
        // panel at (100, 5), an element at (4, 2) lands at (104, 7).
        e->SetRect(r.rects[i].isEmpty() ? QRect() : r.rects[i].translated(rect.topLeft()));
    }
    m_captionRect = r.caption.isEmpty() ? QRect() : r.caption.translated(rect.topLeft());
}

// Emptying the button's rect also makes IsCollapsed false. The cached widths survive, so a later
// Reposition can show the panel again without measuring them anew.
void CMyRibbonPanel::Hide()
{
    m_rect = QRect();
    m_captionRect = QRect();
    m_defaultButton.SetRect(QRect());
    for (const auto &e : m_elements)
        e->SetRect(QRect());
}

void CMyRibbonPanel::SetDisplayWidget(QWidget *widget)
{
    m_defaultButton.SetDisplayWidget(widget);
    for (const auto &e : m_elements)
        e->SetDisplayWidget(widget);
}

// To be called after Reposition, once the elements have their final rects, as the popup's Relayout
// does.
void CMyRibbonPanel::AfterChangeRect(const RibbonMetrics &m)
{
    for (const auto &e : m_elements)
        e->OnAfterChangeRect(m);
}

void CMyRibbonPanel::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    if (IsCollapsed()) {
        m_defaultButton.Draw(g, m);
        if (!m_menuMode)
            ribbon_draw::DrawPanelStrip(g, m_rect);
        return;
    }
    for (const auto &e : m_elements)
        e->Draw(g, m);
    if (!m_captionRect.isEmpty())
        g.gdiDrawText(m_name, m.font, QColor(200, 200, 200), m_captionRect,
                      platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix
                          | platform::DtEndEllipsis);
    if (!m_menuMode)
        ribbon_draw::DrawPanelStrip(g, m_rect);
}

CMyRibbonBaseElement *CMyRibbonPanel::HitTest(QPoint point)
{
    // True only while collapsed, as the button's rect is empty otherwise.
    if (m_defaultButton.GetRect().contains(point))
        return &m_defaultButton;
    for (const auto &e : m_elements)
        if (CMyRibbonBaseElement *hit = e->HitTest(point))
            return hit;
    return nullptr;
}

// The panel owns the element through Add; m_bottom keeps only a bare pointer that marks it for the
// bottom rows. Null is refused by Add and so never marked.
void CMyRibbonMainPanel::AddToBottom(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (CMyRibbonBaseElement *added = Add(std::move(element)))
        m_bottom.push_back(added);
}

// Only the top-left corner of the given rect matters: the size follows from the content and is
// stored in m_rect at the end.
void CMyRibbonMainPanel::Reposition(const RibbonMetrics &m, const QRect &rect)
{
    const int marginX = 4;
    const int marginY = 2;
    m_rect = rect;
    m_defaultButton.SetRect(QRect());
    int width = 0;
    int y = rect.top() + marginY;
    std::vector<CMyRibbonBaseElement *> menu;
    for (const auto &e : m_elements)
        if (std::find(m_bottom.begin(), m_bottom.end(), e.get()) == m_bottom.end())
            menu.push_back(e.get());
    // The widest menu element must be known first, because all of them are given that width.
    for (CMyRibbonBaseElement *e : menu)
        width = std::max(width, e->GetIntermediateSize(m).width());
    for (CMyRibbonBaseElement *e : menu) {
        const QSize s = e->GetIntermediateSize(m);
        e->SetRect(s.isEmpty() ? QRect() : QRect(rect.left() + marginX, y, width, s.height()));
        y += s.height();
    }
    int x = rect.left() + marginX + width;
    int rowTop = y + marginY;
    int rowHeight = 0;
    // Filled from the right edge with the last added button first, so within a row the buttons
    // read left to right in adding order.
    for (auto it = m_bottom.rbegin(); it != m_bottom.rend(); ++it) {
        const QSize s = (*it)->GetIntermediateSize(m) + QSize(3, 0);
        // Starts a new row when the button would cross the left margin. With left 0 and width 100,
        // x starts at 104; a 60 wide button goes to 44 and leaves x at 40, so a second one would
        // start at -20 and wraps back to 104.
        if (x - s.width() < rect.left() + marginX) {
            x = rect.left() + marginX + width;
            rowTop += rowHeight + 4;
            rowHeight = 0;
        }
        x -= s.width();
        (*it)->SetRect(QRect(x, rowTop, s.width(), s.height()));
        x -= 4;
        rowHeight = std::max(rowHeight, s.height());
    }
    m_rect = QRect(rect.left(), rect.top(), width + 2 * marginX, rowTop + rowHeight + marginY - rect.top());
}
