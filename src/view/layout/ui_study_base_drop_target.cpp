/*
 * Answers the drag events of one study window by decoding the dragged item anew at each step and
 * looking its source up by id, so no pointer to the source is kept between events. The event
 * filter sends enter and move to OnDragOver, which leaves a mark in the window's display status
 * and a side flag in the hovered cell. OnDrop reads both back, so an image drop works only after a
 * move over the same cell. A study drop needs no mark, only the screen and position given through
 * SetTarget.
 */
#include "view/layout/ui_study_base_drop_target.h"

// Qt
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
// Local
#include "view/cell/cell_surface.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/drag_item.h"
#include "view/layout/live_window_registry.h"
#include "view/layout/study_swap_receiver.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_base_manager.h"

namespace {

struct ImageDrop {
    CUIInstanceBase *source = nullptr;
    CUIInstanceBase *target = nullptr;
    bool before = false;
};

} // namespace

CUIStudyBaseDropTarget::CUIStudyBaseDropTarget(CUIStudyBase *window)
    : QObject(window)
    , m_window(window)
{
    // The window is the QObject parent as well as a guarded pointer, so this object is deleted
    // with it. A null window gets no filter and every request is then refused.
    if (window) {
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }
}

void CUIStudyBaseDropTarget::SetTarget(int screen, int position)
{
    m_targetScreen = screen;
    m_targetPosition = position;
}

CUIInstanceBase *CUIStudyBaseDropTarget::CellAt(QPoint point) const
{
    if (!m_window)
        return nullptr;
    // childAt gives the deepest child, which may lie inside a cell, so the walk climbs until a
    // widget belongs to one. The first cell met decides: if it is not live the answer is null, and
    // the climb does not go on.
    for (QWidget *w = m_window->childAt(point); w && w != m_window; w = w->parentWidget()) {
        if (auto *cell = CellSurface::CellOf(w))
            return cell->IsLive() ? cell : nullptr;
    }
    return nullptr;
}

void CUIStudyBaseDropTarget::setMark(CUIStudyBase *window, int index)
{
    if (!window)
        return;
    // Only clearing a mark that is already clear is skipped. An unchanged index of 0 or more still
    // repaints, because the cursor may have crossed the cell's centre and changed the side.
    if (window->GetDisplayStatus().m_nDragInstance == index && index < 0)
        return;
    window->GetDisplayStatus().m_nDragInstance = index;
    for (CUIInstanceBase *cell : window->GetLayoutCells()) {
        if (cell && cell->IsLive())
            cell->update();
    }
    window->update();
}

Qt::DropAction CUIStudyBaseDropTarget::OnDragEnter(const QMimeData *data, QPoint point)
{
    return OnDragOver(data, point);
}

Qt::DropAction CUIStudyBaseDropTarget::OnDragOver(const QMimeData *data, QPoint point)
{
    if (!m_window)
        return Qt::IgnoreAction;
    const DragItem item = DragItem::fromMimeData(data);
    if (item.kind == DragItem::Kind::Study) {
        if (!LiveWindowRegistry::instance().resolveAs<CUIStudyBase>(item.id))
            return Qt::IgnoreAction;
        return m_targetScreen == item.screen && item.position != -1 ? Qt::MoveAction : Qt::IgnoreAction;
    }
    if (item.kind != DragItem::Kind::Instance)
        return Qt::IgnoreAction;
    auto *source = LiveWindowRegistry::instance().resolveAs<CUIInstanceBase>(item.id);
    CUIInstanceBase *target = CellAt(point);
    // Only a move inside the dragged image's own series of this window has an effect, so only
    // that shows a mark and a move cursor.
    const bool ownSeries = source && source->IsLive() && target && target != source
                           && source->GetStudyCell() == m_window.data() && target->GetSeriesCell()
                           && target->GetSeriesCell() == source->GetSeriesCell();
    if (!ownSeries || m_targetScreen != item.screen || item.position == -1) {
        // This also removes the mark of the cell the cursor has just left.
        setMark(m_window, -1);
        return Qt::IgnoreAction;
    }
    const QRect r = target->geometry();
    // The centre itself counts as before: with left 100 and width 200, x 200 gives before and x
    // 201 gives after.
    const bool before = !(r.left() + r.width() / 2 < point.x());
    target->GetDisplayStatus().dropBefore = before ? 1 : 0;
    setMark(m_window, target->GetDisplayStatus().cellIndex);
    target->update();
    return Qt::MoveAction;
}

bool CUIStudyBaseDropTarget::OnDrop(const QMimeData *data, QPoint point)
{
    if (!m_window)
        return false;
    const DragItem item = DragItem::fromMimeData(data);
    if (item.kind == DragItem::Kind::Study) {
        auto *source = LiveWindowRegistry::instance().resolveAs<CUIStudyBase>(item.id);
        // OnDragOver does not compare positions, so a study released over its own place is turned
        // down here.
        if (!source || m_targetScreen != item.screen || item.position == -1 || m_targetPosition == item.position)
            return false;
        auto *manager = qobject_cast<CUIStudyBaseManager *>(m_window->parentWidget());
        StudySwapReceiver *receiver = manager ? manager->GetStudySwapReceiver() : nullptr;
        if (!receiver)
            return false;
        StudySwapRequest request;
        request.target = m_window;
        request.sourceScreen = item.screen;
        request.sourcePosition = item.position;
        request.targetScreen = m_targetScreen;
        request.targetPosition = m_targetPosition;
        return receiver->OnStudySwapRequest(request);
    }
    if (item.kind != DragItem::Kind::Instance)
        return false;
    // The mark is cleared whatever the outcome, as the drag is over.
    const int mark = m_window->GetDisplayStatus().m_nDragInstance;
    setMark(m_window, -1);
    auto *source = LiveWindowRegistry::instance().resolveAs<CUIInstanceBase>(item.id);
    if (!source || !source->IsLive() || m_targetScreen != item.screen || item.position == -1)
        return false;
    CUIInstanceBase *target = CellAt(point);
    if (!target || target == source || source->GetStudyCell() != m_window.data())
        return false;
    // The cell under the cursor must be the one marked last. This also ensures that the side flag
    // read below was set during this drag's hovering and is not left over from an earlier one.
    if (mark != target->GetDisplayStatus().cellIndex)
        return false;
    auto *series = dynamic_cast<CUISeriesBase *>(source->GetSeriesCell());
    if (!series || target->GetSeriesCell() != source->GetSeriesCell())
        return false;
    return series->MoveCell(source, target, target->GetDisplayStatus().dropBefore != 0);
}

void CUIStudyBaseDropTarget::OnDragLeave()
{
    setMark(m_window, -1);
}

bool CUIStudyBaseDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true below ends the handling of the event, so the window's own drag handlers do
    // not see it.
    if (watched != m_window.data())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives the drag enter event from the drag move event, so one cast serves both.
        auto *e = static_cast<QDragMoveEvent *>(event);
        const QPoint p = e->position().toPoint();
        const Qt::DropAction action = event->type() == QEvent::DragEnter ? OnDragEnter(e->mimeData(), p)
                                                                          : OnDragOver(e->mimeData(), p);
        // A drag enter of our own data is taken even where it is refused, so that the moves
        // over the other cells of the window still arrive.
        const bool keep = action != Qt::IgnoreAction
                          || (event->type() == QEvent::DragEnter && DragItem::fromMimeData(e->mimeData()).isValid());
        e->setDropAction(action);
        if (keep)
            e->accept();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (OnDrop(e->mimeData(), e->position().toPoint())) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
