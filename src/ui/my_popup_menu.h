#pragma once

// Qt
#include <QMenu>
// Local
#include "ui/menu_spec.h"

namespace platform {
class Graphics;
}

// A popup menu of the program: a QMenu built from a MenuSpec, in the flat dark look (a grey
// outer line, a dark fill), that always shows its finished content: opening animations are off
// for it. Every action carries its command id (QAction::data). User-interface thread only.
class CMyPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMyPopupMenu(QWidget *parent = nullptr);
    // The items of spec, appended; submenus become child CMyPopupMenus.
    void Fill(const MenuSpec &spec);
    // The command id of an action of this menu or its submenus; 0 for a separator or null.
    static int CommandId(const QAction *action);
    // Opens the menu at a screen point without animation; rightAlign puts its right edge there.
    void PopupAt(QPoint global, bool rightAlign = false);
    // Opens the menu at a screen point, waits, and returns the action chosen (null for none).
    QAction *ExecAt(QPoint global);

    // The border drawn over the menu's own painting.
    void DrawBorder(platform::Graphics &g) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
