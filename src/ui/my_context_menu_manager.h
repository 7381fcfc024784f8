#pragma once

// Qt
#include <QPoint>
#include <QPointer>

class CMyPopupMenu;
class QWidget;
struct MenuSpec;

// Shows the program's popup menus. One instance serves the process (GetMyContextMenuManager).
// A menu goes one of two ways:
// - ShowPopupMenu opens it and returns at once; the command chosen goes to the owner's
//   platform::CommandTarget::onCommand (posted, after the menu has closed). With ownMessage
//   false the owner's top-level window receives it instead, and a dialog owner is refused.
// - TrackPopupMenu opens it, waits and returns the id chosen (0 when none).
// Opening a menu closes the one still open. User-interface thread only.
class CMyContextMenuManager {
public:
    CMyContextMenuManager();
    ~CMyContextMenuManager();
    CMyContextMenuManager(const CMyContextMenuManager &) = delete;
    CMyContextMenuManager &operator=(const CMyContextMenuManager &) = delete;

    // The menu opened (it deletes itself when it closes), or null: an empty spec, or a dialog
    // owner without ownMessage. x, y: screen coordinates.
    CMyPopupMenu *ShowPopupMenu(const MenuSpec &menu, int x, int y, QWidget *owner, bool ownMessage = true,
                                bool autoDestroy = true, bool rightAlign = false);
    int TrackPopupMenu(const MenuSpec &menu, int x, int y, QWidget *owner);
    // The menu ShowPopupMenu opened last, while it is open.
    CMyPopupMenu *ActivePopupMenu() const { return m_active; }

private:
    void closeActive();

    QPointer<CMyPopupMenu> m_active;
};

// The process's one manager, made on first use.
CMyContextMenuManager &GetMyContextMenuManager();
