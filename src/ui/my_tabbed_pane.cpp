/*
 * Keeps a list of dock widgets that share one tab area, and passes menu requests on to the one on
 * top. The list holds guarded pointers, so a destroyed pane leaves a null entry; queries go
 * through live(), which filters those out. Each pane also points back to its group, and AddTab and
 * RemoveTab keep that pointer and the list in step.
 */
#include "ui/my_tabbed_pane.h"

// Qt
#include <QMainWindow>
// Local
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/my_dockable_pane.h"

CMyTabbedPane::CMyTabbedPane(QMainWindow *dockSite)
    : QObject(dockSite)
    , m_dockSite(dockSite)
{ }

std::vector<QPointer<CMyDockablePane>> CMyTabbedPane::live() const
{
    std::vector<QPointer<CMyDockablePane>> tabs;
    for (const QPointer<CMyDockablePane> &tab : m_tabs)
        if (tab)
            tabs.push_back(tab);
    return tabs;
}

bool CMyTabbedPane::AddTab(CMyDockablePane *pane)
{
    if (!pane || !m_dockSite || pane->GetTabbedPane() || pane->parentWidget() != m_dockSite)
        return false;
    const std::vector<QPointer<CMyDockablePane>> tabs = live();
    // The first pane stays where it is. Later ones are docked if floating and then tabbed onto the
    // first pane still alive.
    if (!tabs.empty()) {
        pane->setFloating(false);
        m_dockSite->tabifyDockWidget(tabs.front(), pane);
    }
    m_tabs.push_back(pane);
    pane->SetTabbedPane(this);
    return true;
}

void CMyTabbedPane::RemoveTab(CMyDockablePane *pane)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end();) {
        // Entries of destroyed panes are cleared as well, so they cannot keep an otherwise empty
        // group alive.
        if (*it == pane || !*it)
            it = m_tabs.erase(it);
        else
            ++it;
    }
    if (pane && pane->GetTabbedPane() == this)
        pane->SetTabbedPane(nullptr);
    // Deferred, so that a caller inside this group, such as DetachActiveTab, can finish after the
    // last tab has left.
    if (m_tabs.empty())
        deleteLater();
}

int CMyTabbedPane::GetTabsNum() const
{
    return int(live().size());
}

int CMyTabbedPane::GetVisibleTabsNum() const
{
    int count = 0;
    for (const QPointer<CMyDockablePane> &tab : live())
        if (!tab->isHidden())
            ++count;
    return count;
}

CMyDockablePane *CMyTabbedPane::GetTab(int index) const
{
    const std::vector<QPointer<CMyDockablePane>> tabs = live();
    // The index counts living panes only, so it shifts down when an earlier pane is destroyed. Out
    // of range gives null.
    return index >= 0 && index < int(tabs.size()) ? tabs[size_t(index)].data() : nullptr;
}

CMyDockablePane *CMyTabbedPane::GetActiveTab() const
{
    // Qt leaves the tabs under the one on top hidden from view, not hidden.
    for (const QPointer<CMyDockablePane> &tab : live())
        if (tab->isVisible() && !tab->visibleRegion().isEmpty())
            return tab;
    return nullptr;
}

bool CMyTabbedPane::DetachActiveTab()
{
    CMyDockablePane *tab = GetActiveTab();
    if (!tab || !tab->CanFloat())
        return false;
    // The pane is looked up before this, because GetActiveTab no longer finds it once it has left
    // the group.
    RemoveTab(tab);
    tab->FloatPane();
    return true;
}

MenuSpec CMyTabbedPane::BuildControlBarMenu() const
{
    CMyDockablePane *tab = GetActiveTab();
    return tab ? tab->BuildControlBarMenu() : MenuSpec();
}

bool CMyTabbedPane::OnShowControlBarMenu(QPoint global)
{
    CMyDockablePane *tab = GetActiveTab();
    return tab ? tab->OnShowControlBarMenu(global) : false;
}
