// Self
#include "anno/core/anno_cursor_placer.h"

// Qt
#include <QWidget>
// Local
#include "anno/core/anno_view_data.h"
#include "platform/cursor_service.h"

// Moves the cursor to a cell point, asking for the cell anew at each placement.
CellCursorPlacer::CellCursorPlacer(std::function<QWidget *()> cell, const _ANNO_VIEW_DATA_ &view)
    : m_cell(std::move(cell))
    , m_view(view)
{ }

bool CellCursorPlacer::PlaceAt(QPoint cellPoint)
{
    if (!m_view.MoveCursor || !m_cell)
        return false;
    // Asked once, so the widget tested for visibility is the one that maps.
    QWidget *cell = m_cell();
    if (!cell || !cell->isVisible())
        return false;
    CursorService::instance().moveTo(cell->mapToGlobal(cellPoint));
    return true;
}
