/*
 * Builds a menu as a tree of plain items and changes or looks up entries by command id. The append
 * methods add to the top level and return the menu itself, so calls can be chained. Lookups and
 * changes go through three recursive helpers that walk depth first in menu order and pass over
 * separators and submenu headings.
 */
#include "ui/menu_spec.h"

namespace {

template<class ItemT, class Visit> bool forEachWithId(std::vector<ItemT> &items, int id, const Visit &visit)
{
    bool found = false;
    for (ItemT &item : items) {
        if (!item.isSeparator() && item.id == id && !item.isSubmenu) {
            visit(item);
            found = true;
        }
        // The recursive call stands left of the ||, so it runs even after a match; the other way
        // round, submenus after the first match would be skipped.
        if (item.isSubmenu)
            found = forEachWithId(item.submenu, id, visit) || found;
    }
    return found;
}

// Id 0 finds nothing, as an item with that id is a separator or a submenu heading.
const MenuSpec::Item *findIn(const std::vector<MenuSpec::Item> &items, int id)
{
    for (const MenuSpec::Item &item : items) {
        if (!item.isSubmenu && !item.isSeparator() && item.id == id)
            return &item;
        if (item.isSubmenu)
            if (const MenuSpec::Item *found = findIn(item.submenu, id))
                return found;
    }
    return nullptr;
}

bool setDefaultIn(std::vector<MenuSpec::Item> &items, int id)
{
    for (MenuSpec::Item &item : items) {
        if (!item.isSubmenu && !item.isSeparator() && item.id == id) {
            // Only this level is cleared, so a default item in a parent menu or in another submenu
            // stays. An unknown id changes nothing.
            for (MenuSpec::Item &other : items)
                other.isDefault = false;
            item.isDefault = true;
            return true;
        }
        if (item.isSubmenu && setDefaultIn(item.submenu, id))
            return true;
    }
    return false;
}

} // namespace

MenuSpec &MenuSpec::AppendItem(int id, const QString &text, bool checked, bool enabled)
{
    Item item;
    item.id = id;
    item.text = text;
    item.checked = checked;
    item.enabled = enabled;
    items.push_back(std::move(item));
    return *this;
}

MenuSpec &MenuSpec::AppendSeparator()
{
    items.push_back(Item());
    return *this;
}

MenuSpec &MenuSpec::AppendSubmenu(const QString &text, const MenuSpec &submenu, bool enabled)
{
    Item item;
    item.text = text;
    item.enabled = enabled;
    item.isSubmenu = true;
    // The items are copied: later changes to the menu passed in do not show up here.
    item.submenu = submenu.items;
    items.push_back(std::move(item));
    return *this;
}

// The pointer goes into the item vectors, so appending to the menu can leave it dangling.
MenuSpec::Item *MenuSpec::FindItem(int id)
{
    return const_cast<Item *>(findIn(items, id));
}

const MenuSpec::Item *MenuSpec::FindItem(int id) const
{
    return findIn(items, id);
}

bool MenuSpec::CheckItem(int id, bool checked)
{
    return forEachWithId(items, id, [checked](Item &item) { item.checked = checked; });
}

bool MenuSpec::EnableItem(int id, bool enabled)
{
    return forEachWithId(items, id, [enabled](Item &item) { item.enabled = enabled; });
}

bool MenuSpec::SetDefaultItem(int id)
{
    return setDefaultIn(items, id);
}
