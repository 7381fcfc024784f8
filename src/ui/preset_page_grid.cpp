/*
 * Sets up the property grids of the preset pages and sizes their name column. SetupPresetPageGrid
 * configures a grid and attaches a filter that refits the column on resize and show events.
 * SpanPresetPageGroups walks the rows, so it has to run after they are added. The walks cast every
 * tree item to CMyPropertyGridProperty without a check, so the grid must hold nothing else.
 */
#include "ui/preset_page_grid.h"

// Qt
#include <QEvent>
#include <QHeaderView>
// std
#include <algorithm>
// Local
#include "ui/my_global_data.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

namespace {

// The widest name of a value row, with its indentation.
int widestName(const CMyPropertyGridCtrl &grid, QTreeWidgetItem *item, int depth)
{
    const auto *row = static_cast<CMyPropertyGridProperty *>(item);
    // Group names span both columns and do not count. With an indentation of 20, an 80-pixel name
    // at depth 1 needs 2 * 20 + 80 = 120.
    int widest = row->IsGroup() ? 0
                                : (depth + 1) * grid.indentation() + grid.fontMetrics().horizontalAdvance(row->GetName());
    for (int i = 0; i < item->childCount(); ++i)
        widest = std::max(widest, widestName(grid, item->child(i), depth + 1));
    return widest;
}

void fitNameColumn(CMyPropertyGridCtrl &grid)
{
    int wanted = 0;
    for (int i = 0; i < grid.topLevelItemCount(); ++i)
        wanted = std::max(wanted, widestName(grid, grid.topLevelItem(i), 0));
    // Twelve pixels of slack, then the cap: in a 300-pixel viewport a 150-pixel name gets 162,
    // while a 200-pixel one is held to 180.
    wanted += 12;
    grid.setColumnWidth(0, std::min(wanted, grid.viewport()->width() * 3 / 5));
}

class NameColumnFitter : public QObject {
public:
    // The grid is the parent, so the filter is deleted with it and m_grid needs no null check.
    explicit NameColumnFitter(CMyPropertyGridCtrl *grid)
        : QObject(grid)
        , m_grid(grid)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fitNameColumn(*m_grid);
        // False lets the grid handle the event itself as well.
        return false;
    }

private:
    CMyPropertyGridCtrl *m_grid;
};

} // namespace

CMyPropertyGridCtrl *CreatePresetPageGrid(QWidget *parent, int controlId)
{
    auto *grid = new CMyPropertyGridCtrl(parent);
    SetupPresetPageGrid(*grid, controlId);
    return grid;
}

// Each call installs another filter, so call it once per grid; CreatePresetPageGrid already does.
void SetupPresetPageGrid(CMyPropertyGridCtrl &grid, int controlId)
{
    grid.setObjectName(QStringLiteral("id%1").arg(controlId));
    grid.EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    // The sheet shows the standard system colours, not the program's dark look.
    const auto sys = [](int index) { return CMyGlobalData::GetSysColor(index); };
    grid.SetCustomColors(sys(COLOR_3DLIGHT), sys(COLOR_BTNTEXT), sys(COLOR_3DLIGHT), sys(COLOR_BTNTEXT),
                         sys(COLOR_WINDOW), sys(COLOR_MENUTEXT), sys(COLOR_GRAYTEXT));
    // Names are read whole where they can be: the name column takes what its longest name
    // needs, up to three fifths of the grid.
    grid.installEventFilter(new NameColumnFitter(&grid));
}

namespace {

void spanGroups(QTreeWidgetItem *item)
{
    // Spanning only takes effect on an item that is already in a tree.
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
    fitNameColumn(grid);
}
