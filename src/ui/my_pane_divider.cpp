/*
 * Limits how far the separators between a main window's docked panes and its centre can be
 * dragged. The manager filters the window's mouse events: a left press on a separator leads to the
 * pane area beside it, whose visible panes are folded into one container to get a common size
 * limit and minimum. These give an offset range for the divider, then a range of widths or
 * heights, which the area's panes carry until the release. The dragging itself stays with
 * QMainWindow, as the press is passed on. Apart from the sizes saved for the drag, the layout is
 * read afresh on each call.
 */
#include "ui/my_pane_divider.h"

// std
#include <algorithm>
#include <cstdlib>
// Qt
#include <QMainWindow>
#include <QMouseEvent>
#include <QStyle>
// Local
#include "ui/my_dockable_pane.h"

using Alignment = CMyVisualManagerWindows7Ex::Alignment;

// Across the divider the extents add up together with its width; along it the larger one counts.
// Limits of 200 x 100 and 150 x 80 with a horizontal divider of 4 between them give 200 x 184. An
// absent part counts as 0 x 0.
QSize PaneContainerSizeLimit(const PaneContainerParts &parts)
{
    const QSize none(0, 0);
    const QSize left = parts.leftPaneLimit.value_or(none), right = parts.rightPaneLimit.value_or(none);
    const QSize leftMin = parts.leftContainerMin.value_or(none), rightMin = parts.rightContainerMin.value_or(none);
    // Without a visible divider nothing is added up: the left container's minimum wins, then the
    // right one's, and the panes' limits count only when neither is given.
    if (!parts.dividerVisible) {
        if (parts.leftContainerMin)
            return leftMin;
        if (parts.rightContainerMin)
            return rightMin;
        return left.expandedTo(right);
    }
    if (parts.dividerHorizontal)
        return QSize(std::max({left.width(), right.width(), leftMin.width(), rightMin.width()}),
                     left.height() + right.height() + leftMin.height() + rightMin.height() + parts.dividerWidth);
    return QSize(left.width() + right.width() + leftMin.width() + rightMin.width() + parts.dividerWidth,
                 std::max({left.height(), right.height(), leftMin.height(), rightMin.height()}));
}

// The offsets are counted from the divider's present left or top edge, negative towards the left
// or top. They are differences of edges, so the container, the client area and the divider must
// come in the same coordinates.
PaneDividerRange PaneDividerOffsets(Alignment alignment, const platform::Rect &container, QSize containerMin,
                                    QSize limit, const platform::Rect &clientArea, const platform::Rect &divider,
                                    int step)
{
    platform::Rect c = container;
    c.deflate(containerMin.width(), containerMin.height());
    platform::Rect a = clientArea;
    a.deflate(4, 4);
    PaneDividerRange range;
    range.step = step;
    switch (alignment) {
    case Alignment::Left:
        // For a container from x = 0 with a minimum width of 50 and its divider at 200, this is 50
        // - 200 + 1 = -149: the divider may go left until the container is 51 wide.
        range.minOffset = c.left - divider.left + 1;
        range.maxOffset = limit.width() - std::abs(range.minOffset);
        break;
    case Alignment::Top:
        range.minOffset = c.top - divider.top + 1;
        range.maxOffset = limit.height() - std::abs(range.minOffset);
        break;
    case Alignment::Right:
        // Here the client area bounds the way left. With its left edge at 0, deflated to 4, and
        // the divider at 796, this is 4 - 796 + 1 = -791, which leaves five pixels of the client
        // area.
        range.minOffset = a.left - divider.left + 1;
        range.maxOffset = limit.width();
        break;
    case Alignment::Bottom:
        range.minOffset = a.top - divider.top + 1;
        range.maxOffset = limit.height();
        break;
    }
    return range;
}

// --- Container -------------------------------------------------------------------------------

CMyPaneContainer::CMyPaneContainer(std::vector<CMyDockablePane *> panes, bool stacked, int dividerWidth)
    : m_panes(std::move(panes))
    , m_stacked(stacked)
    , m_dividerWidth(dividerWidth)
{ }

// Folds the visible panes from first to last into one limit; with none visible the limit is 0 x 0.
void CMyPaneContainer::GetSizeLimit(QSize &limit) const
{
    std::optional<QSize> folded;
    for (const CMyDockablePane *pane : m_panes) {
        if (!pane->isVisible())
            continue;
        if (!folded) {
            folded = PaneContainerSizeLimit({pane->GetSizeLimit(), std::nullopt, std::nullopt, std::nullopt});
            continue;
        }
        // The result so far stands as the left pane and the next pane as the right one, so each
        // further pane adds one divider: three panes count two.
        PaneContainerParts parts;
        parts.leftPaneLimit = *folded;
        parts.rightPaneLimit = pane->GetSizeLimit();
        parts.dividerVisible = true;
        parts.dividerHorizontal = m_stacked;
        parts.dividerWidth = m_dividerWidth;
        folded = PaneContainerSizeLimit(parts);
    }
    limit = folded.value_or(QSize(0, 0));
}

QSize CMyPaneContainer::GetMinSize() const
{
    QSize size(0, 0);
    bool first = true;
    for (const CMyDockablePane *pane : m_panes) {
        if (!pane->isVisible())
            continue;
        // A size hint may be negative when a widget has none; the minimum size never is, so the
        // larger of the two can be added up.
        const QSize min = pane->minimumSizeHint().expandedTo(pane->minimumSize());
        if (m_stacked)
            size = QSize(std::max(size.width(), min.width()),
                         size.height() + min.height() + (first ? 0 : m_dividerWidth));
        else
            size = QSize(size.width() + min.width() + (first ? 0 : m_dividerWidth),
                         std::max(size.height(), min.height()));
        // The divider width counts only between panes: stacked minimums of 100 x 50 and 120 x 60
        // with a divider of 4 give 120 x 114.
        first = false;
    }
    return size;
}

// --- Manager ---------------------------------------------------------------------------------

namespace {

// A floating pane still has the main window as its parent, so callers that need a docked pane must
// check isFloating as well.
QMainWindow *dockSiteOf(const CMyDockablePane *pane)
{
    return pane ? qobject_cast<QMainWindow *>(pane->parentWidget()) : nullptr;
}

Alignment alignmentOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::RightDockWidgetArea:
        return Alignment::Right;
    case Qt::TopDockWidgetArea:
        return Alignment::Top;
    case Qt::BottomDockWidgetArea:
        return Alignment::Bottom;
    default:
        return Alignment::Left;
    }
}

// The panes come in the order of the window's children, not of their places on the screen. The
// callers only add up, take the largest or unite rectangles, so the order does not matter to them.
std::vector<CMyDockablePane *> panesInArea(QMainWindow *site, Qt::DockWidgetArea area)
{
    std::vector<CMyDockablePane *> panes;
    for (CMyDockablePane *pane : site->findChildren<CMyDockablePane *>(Qt::FindDirectChildrenOnly))
        if (!pane->isFloating() && pane->isVisible() && site->dockWidgetArea(pane) == area)
            panes.push_back(pane);
    return panes;
}

// The area's panes together, in the frame's coordinates.
QRect areaRect(const std::vector<CMyDockablePane *> &panes)
{
    QRect rect;
    for (const CMyDockablePane *pane : panes)
        rect = rect.united(pane->geometry());
    return rect;
}

// The divider next to the area, in the frame's coordinates (right and bottom edges outside).
platform::Rect dividerRect(const QRect &area, Alignment alignment, int width)
{
    const platform::Rect a = platform::Rect::fromQRect(area);
    switch (alignment) {
    case Alignment::Left:
        return platform::Rect(a.right, a.top, a.right + width, a.bottom);
    case Alignment::Right:
        return platform::Rect(a.left - width, a.top, a.left, a.bottom);
    case Alignment::Top:
        return platform::Rect(a.left, a.bottom, a.right, a.bottom + width);
    case Alignment::Bottom:
        return platform::Rect(a.left, a.top - width, a.right, a.top);
    }
    return a;
}

// The extent QMainWindow itself takes for its separators, so that the computed divider lies where
// the user sees and presses it.
int dividerWidthOf(QMainWindow *site)
{
    return site->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, site);
}

platform::Rect toScreen(QWidget *widget, const platform::Rect &rect)
{
    platform::Rect r = rect;
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    r.offset(origin.x(), origin.y());
    return r;
}

} // namespace

// The dock site is also the QObject parent and deletes the manager with itself. The filter sits on
// the site because the separators are no widgets of their own: their mouse events go to the main
// window.
CMyPaneContainerManager::CMyPaneContainerManager(QMainWindow *dockSite)
    : QObject(dockSite)
    , m_dockSite(dockSite)
{
    if (dockSite)
        dockSite->installEventFilter(this);
}

// The divider belongs to the whole area, so all docked panes of one area get the same one. Its
// rectangle is in screen coordinates.
std::optional<CMyPaneDivider> CMyPaneContainerManager::DefaultDividerOf(const CMyDockablePane *pane)
{
    QMainWindow *site = dockSiteOf(pane);
    if (!site || pane->isFloating())
        return std::nullopt;
    // dockWidgetArea takes a non-const pointer although it only looks the pane up.
    const Qt::DockWidgetArea area = site->dockWidgetArea(const_cast<CMyDockablePane *>(pane));
    if (area == Qt::NoDockWidgetArea)
        return std::nullopt;
    const Alignment alignment = alignmentOf(area);
    const int width = dividerWidthOf(site);
    const platform::Rect rect = dividerRect(areaRect(panesInArea(site, area)), alignment, width);
    return CMyPaneDivider(alignment, toScreen(site, rect), width);
}

CMyPaneContainer CMyPaneContainerManager::RootContainerOf(const CMyDockablePane *pane)
{
    QMainWindow *site = dockSiteOf(pane);
    if (!site)
        return CMyPaneContainer({}, true, 0);
    const Qt::DockWidgetArea area = site->dockWidgetArea(const_cast<CMyDockablePane *>(pane));
    // Panes in a side area count as lying one above the other, those at the top or bottom as side
    // by side.
    const bool stacked = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    return CMyPaneContainer(panesInArea(site, area), stacked, dividerWidthOf(site));
}

PaneDividerRange CMyPaneContainerManager::GetMinMaxOffsets(const CMyDockablePane *pane) const
{
    const std::optional<CMyPaneDivider> divider = DefaultDividerOf(pane);
    QMainWindow *site = dockSiteOf(pane);
    if (!divider || !site)
        return PaneDividerRange {};
    const CMyPaneContainer root = RootContainerOf(pane);
    QSize limit;
    root.GetSizeLimit(limit);
    const QRect area = areaRect(root.Panes());
    QWidget *central = site->centralWidget();
    // Without a central widget the whole inside of the main window bounds the divider.
    const QRect client = central ? central->geometry() : site->rect();
    return PaneDividerOffsets(divider->GetCurrentAlignment(), toScreen(site, platform::Rect::fromQRect(area)),
                              root.GetMinSize(), limit, toScreen(site, platform::Rect::fromQRect(client)),
                              divider->GetWindowRect(), -1);
}

// Turns the divider's offsets into the widths (left, right) or heights (top, bottom) the area may
// take. A pane without a divider gets the full range, which restricts nothing.
std::pair<int, int> CMyPaneContainerManager::ExtentRange(const CMyDockablePane *pane) const
{
    const std::optional<CMyPaneDivider> divider = DefaultDividerOf(pane);
    if (!divider)
        return {0, QWIDGETSIZE_MAX};
    const PaneDividerRange range = GetMinMaxOffsets(pane);
    const CMyPaneContainer root = RootContainerOf(pane);
    QSize limit;
    root.GetSizeLimit(limit);
    const QRect area = areaRect(root.Panes());
    const Alignment alignment = divider->GetCurrentAlignment();
    const bool across = alignment == Alignment::Left || alignment == Alignment::Right;
    const int extent = across ? area.width() : area.height();
    const int minimum = across ? root.GetMinSize().width() : root.GetMinSize().height();
    // In this direction the container takes the largest limit of its panes and adds no divider
    // widths, so several panes with unset limits still give no more than one pixel.
    const bool limited = (across ? limit.width() : limit.height()) > 1;
    // The divider of a left or top area moves with the area's far edge; of a right or bottom
    // area with its near edge, so that an offset to the right shrinks the area.
    const bool farEdge = alignment == Alignment::Left || alignment == Alignment::Top;
    // A left area 200 wide with a lowest offset of -149 may shrink to 51. A right area 200 wide
    // with a lowest offset of -791 may grow to 991, as the ends change places there.
    int lowest = farEdge ? extent + range.minOffset : extent - range.maxOffset;
    int highest = farEdge ? extent + range.maxOffset : extent - range.minOffset;
    // An unset limit (the default of one pixel) would pin the area at its minimum: it bounds
    // nothing.
    if (!limited) {
        if (farEdge)
            highest = QWIDGETSIZE_MAX;
        else
            lowest = minimum;
    }
    // The minimum goes before the limit: when the two conflict, both ends meet at the lower bound
    // and the range is never reversed.
    lowest = std::max(lowest, minimum);
    highest = std::max(highest, lowest);
    return {lowest, highest};
}

// Returns the first pane whose area has its divider under the point. Which pane of the area it is
// makes no difference, since beginDrag works on the whole area. Floating panes have no divider and
// drop out.
CMyDockablePane *CMyPaneContainerManager::paneAtDivider(QPoint windowPos) const
{
    if (!m_dockSite)
        return nullptr;
    for (CMyDockablePane *pane : m_dockSite->findChildren<CMyDockablePane *>(Qt::FindDirectChildrenOnly)) {
        const std::optional<CMyPaneDivider> divider = DefaultDividerOf(pane);
        if (divider && divider->GetWindowRect().contains(m_dockSite->mapToGlobal(windowPos)))
            return pane;
    }
    return nullptr;
}

// The pane must have a divider, as those from paneAtDivider do; the divider is used without a
// check.
void CMyPaneContainerManager::beginDrag(CMyDockablePane *pane)
{
    // Sizes still held from an earlier press are given back first. Otherwise the narrowed sizes
    // would enter the new range and be saved as the panes' own.
    endDrag();
    const auto [lowest, highest] = ExtentRange(pane);
    const std::optional<CMyPaneDivider> divider = DefaultDividerOf(pane);
    const bool across
        = divider->GetCurrentAlignment() == Alignment::Left || divider->GetCurrentAlignment() == Alignment::Right;
    const CMyPaneContainer root = RootContainerOf(pane);
    for (CMyDockablePane *member : root.Panes()) {
        m_held.push_back({member, member->minimumSize(), member->maximumSize()});
        if (across) {
            // The range only tightens what a pane already has: with 51 to 400, a pane of 100 to
            // 300 keeps its sizes, and one without limits gets 51 to 400.
            member->setMinimumWidth(std::max(member->minimumWidth(), lowest));
            member->setMaximumWidth(std::min(member->maximumWidth(), highest));
        } else {
            member->setMinimumHeight(std::max(member->minimumHeight(), lowest));
            member->setMaximumHeight(std::min(member->maximumHeight(), highest));
        }
    }
}

// Does nothing when no sizes are held, so a release that follows a press elsewhere is harmless.
void CMyPaneContainerManager::endDrag()
{
    for (const Held &held : m_held) {
        if (!held.pane)
            continue;
        held.pane->setMinimumSize(held.minimum);
        held.pane->setMaximumSize(held.maximum);
    }
    m_held.clear();
}

bool CMyPaneContainerManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dockSite)
        return false;
    // The filter runs before the window handles the press, so the panes have their narrowed sizes
    // by the time QMainWindow starts moving the separator.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            if (CMyDockablePane *pane = paneAtDivider(mouse->position().toPoint()))
                beginDrag(pane);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        endDrag();
    }
    // Returning true here would keep the mouse events from QMainWindow, and the separators could
    // not be dragged.
    return false;
}
