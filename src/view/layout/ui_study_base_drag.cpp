// CUIStudyBase: the drag side of drag and drop, kept apart from the window's other mouse
// handling because it builds the drag item and runs the drag loop.
#include "view/layout/ui_study_base.h"

// Local
#include "view/cell/ui_instance_base.h"
#include "view/layout/drag_item.h"
#include "view/layout/drag_runner.h"
#include "view/layout/live_window_registry.h"
#include "view/layout/ui_study_base_drop_target.h"

bool CUIStudyBase::HasDragSource() const
{
    return m_pDropTarget != nullptr;
}

void CUIStudyBase::ExecuteDrag(QObject *source)
{
    DragItem item;
    if (auto *study = qobject_cast<CUIStudyBase *>(source)) {
        item.kind = DragItem::Kind::Study;
        item.screen = study->GetDisplayStatus().baseWord;
        item.position = study->GetDisplayStatus().m_bOnPage ? study->GetDisplayStatus().m_nPagePosition : -1;
    } else if (auto *cell = qobject_cast<CUIInstanceBase *>(source)) {
        item.kind = DragItem::Kind::Instance;
        item.screen = cell->GetDisplayStatus().baseWord;
        item.position = cell->GetDisplayStatus().cellIndex;
    } else {
        return;
    }
    item.id = LiveWindowRegistry::instance().idOf(source);
    DragRunner::instance().run(this, item.toMimeData());
}

bool CUIStudyBase::StartContentDrag(CUIInstanceBase *cell, unsigned flags)
{
    return cell && StartDrag(flags);
}
