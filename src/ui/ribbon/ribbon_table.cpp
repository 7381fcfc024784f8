/*
 * Turns a flat list of rows into a live ribbon in a single pass. The builder remembers the
 * category and panel opened last, and later rows attach to them, so row order alone decides where
 * an element lands. makeElement translates one row into an element object, which is then handed
 * over to the panel or category. The layout is recalculated once, after the last row.
 */
#include "ui/ribbon/ribbon_table.h"

// Local
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_check_box.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_separator.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/ribbon/my_ribbon_text.h"

namespace {

// Fills in a default width where the row gives none; returns null for the kinds that are not
// elements, Category and Panel.
std::unique_ptr<CMyRibbonBaseElement> makeElement(const RibbonTableRow &row)
{
    using Kind = RibbonTableRow::Kind;
    std::unique_ptr<CMyRibbonBaseElement> e;
    switch (row.kind) {
    case Kind::Large:
    case Kind::Small:
    case Kind::Split:
    case Kind::Hidden: {
        // A Small row passes -1 as its large image even when the row names one. A Hidden row is
        // built as a full button, menu included.
        auto button = std::make_unique<CMyRibbonButton>(row.id, row.text, row.smallImage,
                                                        row.kind == Kind::Small ? -1 : row.largeImage);
        if (!row.menu.IsEmpty())
            button->SetMenu(row.menu, row.kind == Kind::Split);
        e = std::move(button);
        break;
    }
    case Kind::Check: e = std::make_unique<CMyRibbonCheckBox>(row.id, row.text); break;
    case Kind::Combo: {
        auto combo = std::make_unique<CMyRibbonComboBox>(row.id, true, row.width > 0 ? row.width : 100, row.text);
        for (const QString &item : row.items)
            combo->AddItem(item);
        e = std::move(combo);
        break;
    }
    case Kind::Slider: e = std::make_unique<CMyRibbonSlider>(row.id, row.width > 0 ? row.width : 100); break;
    case Kind::DateTime:
        e = std::make_unique<CMyRibbonDttmEdit>(row.id, row.width > 0 ? row.width : 130, row.text, row.smallImage);
        break;
    case Kind::Text: e = std::make_unique<CMyRibbonText>(row.id, row.text); break;
    case Kind::Separator: e = std::make_unique<CMyRibbonSeparator>(); break;
    // Leaving here keeps the tip and description calls below from running on a null element.
    default: return nullptr;
    }
    e->SetToolTip(row.toolTip);
    e->SetDescription(row.description);
    return e;
}

} // namespace

int BuildRibbonFromTable(CMyRibbonBar &bar, std::span<const RibbonTableRow> rows, const RibbonImageStrips &images)
{
    int built = 0;
    CMyRibbonCategory *category = nullptr;
    CMyRibbonPanel *panel = nullptr;
    for (const RibbonTableRow &row : rows) {
        switch (row.kind) {
        case RibbonTableRow::Kind::Category:
            category = bar.AddCategory(row.id, row.text, images);
            // Forgets the previous category's panel; without this, an element row directly after a
            // Category row would land in the category before it.
            panel = nullptr;
            // The comparison adds 1 or 0, so a category that was not created is not counted.
            built += category != nullptr;
            continue;
        case RibbonTableRow::Kind::Panel:
            // When this yields null, the element rows that follow are skipped until a later Panel
            // row succeeds.
            panel = category ? category->AddPanel(row.text) : nullptr;
            built += panel != nullptr;
            continue;
        case RibbonTableRow::Kind::Hidden:
            // Needs a category but no panel, so Hidden rows may come before the first Panel row.
            if (category && category->AddHidden(makeElement(row)))
                ++built;
            continue;
        default:
            if (panel && panel->Add(makeElement(row)))
                ++built;
            continue;
        }
    }
    bar.ForceRecalcLayout();
    return built;
}
