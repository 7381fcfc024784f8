#pragma once

// Qt
#include <QString>
// std
#include <span>
// Local
#include "ui/menu_spec.h"
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonBar;

// One row of a ribbon described as a table, in building order: a Category row starts a category
// (id: its key), a Panel row a panel of it, and each element row adds an element to the last panel
// (Hidden rows add a hidden command to the category). Texts may carry a key tip after a line break.
// Every member has its initializer, so that a table's row names only the fields its kind uses.
struct RibbonTableRow {
    enum class Kind { Category, Panel, Large, Small, Split, Check, Combo, Slider, DateTime, Text, Separator, Hidden };
    Kind kind = Kind::Large;
    int id = 0;
    QString text {};
    int smallImage = -1;
    int largeImage = -1;
    QString toolTip {};
    QString description {};
    int width = 0;         // combo, slider and date/time widths
    MenuSpec menu {};      // a button's drop-down (a Split row: with its own command)
    QStringList items {};  // a combo box's items
};

// Builds the rows into the bar with the same calls code would use (AddCategory, AddPanel, Add,
// AddHidden, SetMenu). Every category gets the strips. Rows that cannot be placed (an element
// before any panel, a panel before any category, an empty name) are skipped; the count of rows
// built is returned.
int BuildRibbonFromTable(CMyRibbonBar &bar, std::span<const RibbonTableRow> rows, const RibbonImageStrips &images);
