#include "dialogs/settings/preset_page_grid.h"

// Qt
#include <QHeaderView>
// Local
#include "ui/my_global_data.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

CMyPropertyGridCtrl *CreatePresetPageGrid(QWidget *parent, int controlId)
{
    auto *grid = new CMyPropertyGridCtrl(parent);
    SetupPresetPageGrid(*grid, controlId);
    return grid;
}

void SetupPresetPageGrid(CMyPropertyGridCtrl &grid, int controlId)
{
    grid.setObjectName(QStringLiteral("id%1").arg(controlId));
    grid.EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    // The sheet shows the standard system colours, not the program's dark look.
    const auto sys = [](int index) { return CMyGlobalData::GetSysColor(index); };
    grid.SetCustomColors(sys(COLOR_3DLIGHT), sys(COLOR_BTNTEXT), sys(COLOR_3DLIGHT), sys(COLOR_BTNTEXT),
                         sys(COLOR_WINDOW), sys(COLOR_MENUTEXT), sys(COLOR_GRAYTEXT));
    // Names are read whole: the name column takes what its longest name needs.
    grid.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

namespace {

void spanGroups(QTreeWidgetItem *item)
{
    if (static_cast<CMyPropertyGridProperty *>(item)->IsGroup())
        item->setFirstColumnSpanned(true);
    for (int i = 0; i < item->childCount(); ++i)
        spanGroups(item->child(i));
}

} // namespace

void SpanPresetPageGroups(CMyPropertyGridCtrl &grid)
{
    for (int i = 0; i < grid.topLevelItemCount(); ++i)
        spanGroups(grid.topLevelItem(i));
}
