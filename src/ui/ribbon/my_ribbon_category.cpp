/*
 * Holds the panels of one ribbon category, fits them into the given area and scrolls by whole
 * panels when they don't fit. Reposition() has the panels work out their possible widths, then
 * layoutPanels() picks one for each and places or hides the panel. Scroll() and EnsureVisible()
 * repeat only that second step with the metrics stored last. A panel's empty rectangle is the sign
 * that it is hidden, and scrolling depends on it. Elements in the hidden list can be looked up by
 * id but take no part in layout, drawing or hit tests.
 */
#include "ui/ribbon/my_ribbon_category.h"

// Qt
#include <QWidget>
// Local
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ribbon/ribbon_layout.h"

namespace {

// Decides whether PanelHeight() may reuse its stored result, so a setting that affects measuring
// has to be compared here too.
bool sameMetrics(const RibbonMetrics &a, const RibbonMetrics &b)
{
    return a.measurer == b.measurer && a.font == b.font && a.imageScale == b.imageScale
        && a.largeQuickAccess == b.largeQuickAccess && a.largeRibbonIcon == b.largeRibbonIcon;
}

} // namespace

CMyRibbonCategory::CMyRibbonCategory(const QString &name, const RibbonImageStrips &images)
    : m_images(images)
{
    m_name = name;
    // Text after the first line break holds the keys: "Home\nH" gives the name "Home" and the keys
    // "H".
    if (const qsizetype cut = name.indexOf(u'\n'); cut >= 0) {
        m_keys = name.mid(cut + 1);
        m_name = name.left(cut);
    }
}

CMyRibbonCategory::~CMyRibbonCategory() = default;

// Reaches what is already in the category; panels and hidden elements added later receive the
// owner when they are added.
void CMyRibbonCategory::SetOwner(RibbonElementOwner *owner)
{
    m_owner = owner;
    for (const auto &p : m_panels)
        p->SetOwner(owner);
    for (const auto &e : m_hidden)
        e->SetOwner(owner);
}

CMyRibbonPanel *CMyRibbonCategory::AddPanel(const QString &name, const QImage &icon)
{
    if (name.isEmpty())
        return nullptr;
    return AddPanel(std::make_unique<CMyRibbonPanel>(name, icon));
}

// The category owns the panel and the returned pointer is only borrowed. It stays valid when more
// panels are added, since the vector moves the smart pointers and not the panels.
CMyRibbonPanel *CMyRibbonCategory::AddPanel(std::unique_ptr<CMyRibbonPanel> panel)
{
    if (!panel)
        return nullptr;
    panel->SetParentCategory(this);
    panel->SetOwner(m_owner);
    m_panels.push_back(std::move(panel));
    InvalidateContents();
    return m_panels.back().get();
}

CMyRibbonPanel *CMyRibbonCategory::GetPanel(int index) const
{
    return index >= 0 && index < int(m_panels.size()) ? m_panels[std::size_t(index)].get() : nullptr;
}

int CMyRibbonCategory::GetPanelIndex(const CMyRibbonPanel *panel) const
{
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].get() == panel)
            return int(i);
    return -1;
}

CMyRibbonBaseElement *CMyRibbonCategory::AddHidden(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (!element)
        return nullptr;
    element->SetParentCategory(this);
    element->SetOwner(m_owner);
    m_hidden.push_back(std::move(element));
    return m_hidden.back().get();
}

std::vector<CMyRibbonBaseElement *> CMyRibbonCategory::GetHiddenElements() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &e : m_hidden)
        out.push_back(e.get());
    return out;
}

// Searches the hidden elements only, never the panels. The first match is destroyed, so borrowed
// pointers to it become invalid; a second element with the same id stays.
bool CMyRibbonCategory::RemoveElementById(int id)
{
    for (auto it = m_hidden.begin(); it != m_hidden.end(); ++it) {
        if ((*it)->GetID() == id) {
            m_hidden.erase(it);
            return true;
        }
    }
    return false;
}

// Panels come first, so an element on a panel wins over a hidden one with the same id. Hidden
// elements are searched without the visibility condition, as includeHidden alone decides about
// them.
CMyRibbonBaseElement *CMyRibbonCategory::FindByID(int id, bool visibleOnly, bool includeHidden)
{
    for (const auto &p : m_panels)
        if (CMyRibbonBaseElement *found = p->FindByID(id, visibleOnly))
            return found;
    if (includeHidden)
        for (const auto &e : m_hidden)
            if (CMyRibbonBaseElement *found = e->FindByID(id, false))
                return found;
    return nullptr;
}

std::vector<CMyRibbonBaseElement *> CMyRibbonCategory::GetAllElements() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &p : m_panels)
        for (CMyRibbonBaseElement *e : p->GetElements())
            e->CollectAll(out);
    return out;
}

// Copies the names, keys and images but not the panels or hidden elements, which stay as they are
// here.
void CMyRibbonCategory::CopyFrom(const CMyRibbonCategory &source)
{
    m_key = source.m_key;
    m_name = source.m_name;
    m_keys = source.m_keys;
    m_images = source.m_images;
    InvalidateContents();
}

int CMyRibbonCategory::PanelHeight(const RibbonMetrics &m)
{
    // A negative height means nothing has been measured yet. The stored value holds only for the
    // metrics it was computed with.
    if (m_panelHeight >= 0 && sameMetrics(m_panelHeightMetrics, m))
        return m_panelHeight;
    int tallest = 0;
    int collapsed = 0;
    for (const auto &p : m_panels) {
        // The button that stands for a collapsed panel is measured too, so the row is worked out
        // with both forms of a panel in mind.
        collapsed = std::max(collapsed, p->GetDefaultButton().GetRegularSize(m).height());
        for (CMyRibbonBaseElement *e : p->GetElements())
            tallest = std::max(tallest, e->HasLargeMode() ? e->GetRegularSize(m).height()
                                                          : e->GetIntermediateSize(m).height());
    }
    const int caption = m.textHeight() + 2;
    m_panelHeight
        = ribbon_layout::PanelHeight(m.textHeight(), m_images.smallSize.height(), collapsed, tallest) + caption;
    m_panelHeightMetrics = m;
    return m_panelHeight;
}

// Measuring is repeated only when the widths are invalid or the height has changed, because panels
// compute their widths for a given height. A different area also resets the scroll position, and
// that includes showing the category again after it was hidden with an empty rectangle.
void CMyRibbonCategory::Reposition(const RibbonMetrics &m, const QRect &rect)
{
    const bool sameArea = rect == m_rect;
    m_rect = rect;
    m_lastMetrics = m;
    if (rect.isEmpty()) {
        // Edit windows of the panels hide too.
        for (const auto &p : m_panels) {
            p->Hide();
            p->AfterChangeRect(m);
        }
        return;
    }
    if (!m_widthsValid || m_widthsHeight != rect.height()) {
        for (const auto &p : m_panels)
            p->RecalcWidths(m, rect.height());
        m_widthsValid = true;
        m_widthsHeight = rect.height();
    }
    if (!sameArea)
        m_scrollOffset = 0;
    layoutPanels(m);
}

void CMyRibbonCategory::layoutPanels(const RibbonMetrics &m)
{
    std::vector<std::vector<int>> widths;
    for (const auto &p : m_panels)
        widths.push_back(p->GetWidths());
    const int inner = std::max(0, m_rect.width() - 4);
    const ribbon_layout::CategoryChoice choice = ribbon_layout::ChooseCategoryWidths(widths, inner);
    m_scroll = choice.scroll;
    m_contentWidth = choice.totalWidth;
    if (!m_scroll)
        m_scrollOffset = 0;
    // The offset counts panels, not pixels. Its upper limit keeps the last panel from being
    // scrolled out.
    m_scrollOffset = std::clamp(m_scrollOffset, 0, std::max(0, int(m_panels.size()) - 1));
    // Scrolled panels are hidden; the shown ones start after the left scroll button.
    int x = m_rect.left() + 2 + (CanScrollLeft() ? kScrollButtonWidth : 0);
    // This is the first x past the usable area, as QRect's right() is still inside. When scrolling
    // is on, room for the right button is held back even at the end of the row.
    const int right = m_rect.right() + 1 - (m_scroll ? kScrollButtonWidth : 0);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        CMyRibbonPanel *p = m_panels[i].get();
        // A panel without widths has nothing to choose from, so it must be skipped before the
        // index is used.
        if (int(i) < m_scrollOffset || p->GetWidths().empty()) {
            p->Hide();
            continue;
        }
        const int w = p->GetWidths()[std::size_t(choice.index[i])];
        // A panel that would be cut off is hidden completely. This leaves its rectangle empty,
        // which CanScrollRight() looks for.
        if (m_scroll && x + w > right) {
            p->Hide();
            continue;
        }
        p->Reposition(m, QRect(x, m_rect.top(), w, m_rect.height()));
        // Moves on by the width the panel really has after placing, which need not be w.
        x += p->GetRect().width();
    }
    // Runs after the whole row is settled and includes the hidden panels, so that their edit
    // windows follow as well.
    for (const auto &p : m_panels)
        p->AfterChangeRect(m);
}

bool CMyRibbonCategory::CanScrollRight() const
{
    if (!m_scroll || m_panels.empty())
        return false;
    const CMyRibbonPanel *last = m_panels.back().get();
    return last->GetRect().isEmpty();
}

QRect CMyRibbonCategory::ScrollLeftRect() const
{
    return CanScrollLeft() ? QRect(m_rect.left(), m_rect.top(), kScrollButtonWidth, m_rect.height()) : QRect();
}

QRect CMyRibbonCategory::ScrollRightRect() const
{
    return CanScrollRight() ? QRect(m_rect.right() + 1 - kScrollButtonWidth, m_rect.top(), kScrollButtonWidth,
                                    m_rect.height())
                            : QRect();
}

// Moves by one panel and returns false when there is nothing further that way. It calls
// layoutPanels() directly with the metrics of the last Reposition(), so the panel widths are not
// measured again.
bool CMyRibbonCategory::Scroll(int direction)
{
    if ((direction < 0 && !CanScrollLeft()) || (direction > 0 && !CanScrollRight()))
        return false;
    m_scrollOffset += direction < 0 ? -1 : 1;
    layoutPanels(m_lastMetrics);
    return true;
}

// Does nothing for an element that already has a rectangle or while the category itself is hidden.
// Otherwise it scrolls panel by panel until the element's panel is shown.
void CMyRibbonCategory::EnsureVisible(CMyRibbonBaseElement *element)
{
    if (m_rect.isEmpty() || !element || !element->GetRect().isEmpty())
        return;
    CMyRibbonPanel *panel = element->GetParentPanel();
    // The button of a collapsed panel may have no parent panel set, so it is asked for the panel
    // it stands for.
    if (!panel && dynamic_cast<CMyRibbonDefaultPanelButton *>(element))
        panel = static_cast<CMyRibbonDefaultPanelButton *>(element)->GetPanel();
    const int index = GetPanelIndex(panel);
    // The index test must come first: a null panel yields -1 and is not dereferenced.
    if (index < 0 || !panel->GetRect().isEmpty())
        return;
    const int direction = index < m_scrollOffset ? -1 : 1;
    // With offset 0 and the wanted panel at index 3, each step drops one panel on the left until
    // the fourth fits. The counter and a refused Scroll() both end the loop if it never does.
    for (int guard = 0; guard < int(m_panels.size()) && panel->GetRect().isEmpty(); ++guard)
        if (!Scroll(direction))
            break;
}

// AddPanel() does not pass the widget on, so a panel added afterwards needs another call.
void CMyRibbonCategory::SetDisplayWidget(QWidget *widget)
{
    for (const auto &p : m_panels)
        p->SetDisplayWidget(widget);
}

void CMyRibbonCategory::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    for (const auto &p : m_panels)
        p->Draw(g, m);
    const QColor arrow(255, 255, 255);
    // Scroll buttons are painted after the panels so that they stay on top; an empty rectangle
    // means the button is not shown.
    if (const QRect r = ScrollLeftRect(); !r.isEmpty()) {
        g.gdiFillRect(r, QColor(70, 70, 70));
        g.fillPolygon(platform::Brush::solid(arrow), QPolygonF({QPointF(r.left() + 8, r.center().y() - 4),
                                                                QPointF(r.left() + 8, r.center().y() + 4),
                                                                QPointF(r.left() + 4, r.center().y())}));
    }
    if (const QRect r = ScrollRightRect(); !r.isEmpty()) {
        g.gdiFillRect(r, QColor(70, 70, 70));
        g.fillPolygon(platform::Brush::solid(arrow), QPolygonF({QPointF(r.left() + 4, r.center().y() - 4),
                                                                QPointF(r.left() + 4, r.center().y() + 4),
                                                                QPointF(r.left() + 8, r.center().y())}));
    }
}

CMyRibbonBaseElement *CMyRibbonCategory::HitTest(QPoint point)
{
    // Scroll buttons are no elements, so a point on them gives null before any panel is asked.
    if (ScrollLeftRect().contains(point) || ScrollRightRect().contains(point))
        return nullptr;
    for (const auto &p : m_panels)
        if (CMyRibbonBaseElement *hit = p->HitTest(point))
            return hit;
    return nullptr;
}

CMyRibbonPanel *CMyRibbonCategory::PanelAt(QPoint point) const
{
    for (const auto &p : m_panels)
        if (p->GetRect().contains(point))
            return p.get();
    return nullptr;
}

// Trims the popup to the work area horizontally instead of moving it; top and height stay. With a
// work area from 0 to 1024, a popup at 900 that is 300 wide keeps 124, and one at -50 that is 200
// wide becomes 150 wide at 0. Entirely outside, the width is 0.
QRect CMyRibbonCategory::ClampPopupRect(QRect rect, const QRect &workArea)
{
    if (workArea.isEmpty())
        return rect;
    const int right = std::min(rect.left() + rect.width(), workArea.left() + workArea.width());
    const int left = std::max(rect.left(), workArea.left());
    return QRect(left, rect.top(), std::max(0, right - left), rect.height());
}
