#include "ui/my_context_menu_manager.h"

// Qt
#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
// Local
#include "platform/command_target.h"
#include "ui/menu_spec.h"
#include "ui/my_popup_menu.h"

namespace {
CMyContextMenuManager *g_manager = nullptr;
} // namespace

CMyContextMenuManager::CMyContextMenuManager()
{
    // One manager per process: a second one would close menus the first did not open.
    Q_ASSERT_X(!g_manager, "CMyContextMenuManager", "a second manager");
    g_manager = this;
}

CMyContextMenuManager::~CMyContextMenuManager()
{
    // The process's manager goes after the application object: no window may be touched then.
    if (QCoreApplication::instance())
        closeActive();
    if (g_manager == this)
        g_manager = nullptr;
}

CMyContextMenuManager &GetMyContextMenuManager()
{
    static CMyContextMenuManager manager;
    return manager;
}

void CMyContextMenuManager::closeActive()
{
    if (m_active)
        m_active->close();
    m_active = nullptr;
}

CMyPopupMenu *CMyContextMenuManager::ShowPopupMenu(const MenuSpec &menu, int x, int y, QWidget *owner, bool ownMessage,
                                                   bool, bool rightAlign)
{
    if (owner && qobject_cast<QDialog *>(owner) && !ownMessage)
        return nullptr;
    if (menu.IsEmpty())
        return nullptr;
    if (owner && !ownMessage)
        owner = owner->window();

    auto *popup = new CMyPopupMenu(owner);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->Fill(menu);
    QPointer<QWidget> target(owner);
    QObject::connect(popup, &QMenu::triggered, popup, [target](QAction *action) {
        const int id = CMyPopupMenu::CommandId(action);
        if (!id || !target)
            return;
        // Posted: the command runs once the menu has gone, as a posted command would.
        QMetaObject::invokeMethod(
            target.data(),
            [target, id] {
                if (auto *handler = dynamic_cast<platform::CommandTarget *>(target.data()))
                    handler->onCommand(id);
            },
            Qt::QueuedConnection);
    });

    closeActive();
    m_active = popup;
    popup->PopupAt(QPoint(x, y), rightAlign);
    return popup;
}

int CMyContextMenuManager::TrackPopupMenu(const MenuSpec &menu, int x, int y, QWidget *owner)
{
    if (menu.IsEmpty())
        return 0;
    closeActive();
    CMyPopupMenu popup(owner);
    popup.Fill(menu);
    return CMyPopupMenu::CommandId(popup.ExecAt(QPoint(x, y)));
}
