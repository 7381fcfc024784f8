/*
 * Turns the drag events of one registered window into calls of the virtual handlers and answers
 * each event by what they return. Register puts an event filter on the window; Revoke takes it off
 * again, as does the destructor. Drag events end here, refused ones too, while other events pass
 * on to the window.
 */
#include "ui/my_ole_drop_target.h"

// Qt
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

CMyOleDropTarget::CMyOleDropTarget(QWidget *studyWindow)
    : m_studyWindow(studyWindow)
{ }

CMyOleDropTarget::~CMyOleDropTarget()
{
    Revoke();
}

bool CMyOleDropTarget::Register(QWidget *window)
{
    if (!window)
        return false;
    // One window is watched at a time, so the former one stops accepting drops before the new one
    // starts.
    Revoke();
    m_window = window;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    return true;
}

void CMyOleDropTarget::Revoke()
{
    // The QPointer is null once the window has been destroyed; there is then nothing to undo.
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setAcceptDrops(false);
    }
    m_window = nullptr;
}

bool CMyOleDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        if (OnDragEnter(e))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (OnDragOver(e))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave(static_cast<QDragLeaveEvent *>(event));
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (OnDrop(e))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    default:
        return false;
    }
}
