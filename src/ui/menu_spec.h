#pragma once

// Qt
#include <QString>
// std
#include <vector>

// A popup menu as the program builds it before showing it: items with command ids, texts,
// checks, a default item, separators and submenus. Plain data: it can be built, copied and
// checked without any window.
//
// An item with id 0 and no submenu is a separator. In a text, '&' marks the access key ("&&"
// shows one '&') and a tab starts the shortcut column ("&Copy\tCtrl+C"). Ids need not be unique.
struct MenuSpec {
    struct Item {
        int id = 0;
        QString text;
        bool checked = false;
        bool enabled = true;
        bool isDefault = false; // shown in bold
        bool isSubmenu = false;
        std::vector<Item> submenu;

        bool isSeparator() const { return id == 0 && !isSubmenu; }
    };

    std::vector<Item> items;

    MenuSpec &AppendItem(int id, const QString &text, bool checked = false, bool enabled = true);
    MenuSpec &AppendSeparator();
    MenuSpec &AppendSubmenu(const QString &text, const MenuSpec &submenu, bool enabled = true);
    // The first item with the id, at any depth; null when none.
    Item *FindItem(int id);
    const Item *FindItem(int id) const;
    // Apply to every item with the id, at any depth; false when there is none.
    bool CheckItem(int id, bool checked);
    bool EnableItem(int id, bool enabled);
    // Makes the first item with the id the default one and clears the others at its level.
    bool SetDefaultItem(int id);
    bool IsEmpty() const { return items.empty(); }
};
