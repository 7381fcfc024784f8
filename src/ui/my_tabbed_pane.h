#pragma once

// Qt
#include <QObject>
#include <QPointer>
// std
#include <vector>
// Local
#include "ui/menu_spec.h"

class CMyDockablePane;
class QMainWindow;

// Panes docked as tabs of one another in a frame. The group keeps its tabs in the order they
// were added and deletes itself when the last one leaves. Its pane menu is that of its tab on
// top; "Floating" detaches that tab. User-interface thread only.
class CMyTabbedPane : public QObject {
    Q_OBJECT
public:
    explicit CMyTabbedPane(QMainWindow *dockSite);

    // Adds a docked pane as the last tab (it joins the first tab's area); false when it is in a
    // group already or belongs to another frame.
    bool AddTab(CMyDockablePane *pane);
    // Takes the pane out of the group (it stays where it is); the group deletes itself when
    // empty.
    void RemoveTab(CMyDockablePane *pane);
    int GetTabsNum() const;
    // The tabs that are not hidden.
    int GetVisibleTabsNum() const;
    CMyDockablePane *GetTab(int index) const;
    // The tab on top: the first one not covered by another; null when none shows.
    CMyDockablePane *GetActiveTab() const;
    // Floats the tab on top.
    bool DetachActiveTab();

    MenuSpec BuildControlBarMenu() const;
    bool OnShowControlBarMenu(QPoint global);
    // Tabs have no caption buttons.
    void SetCaptionButtons() { }

private:
    std::vector<QPointer<CMyDockablePane>> live() const;

    QPointer<QMainWindow> m_dockSite;
    std::vector<QPointer<CMyDockablePane>> m_tabs;
};
