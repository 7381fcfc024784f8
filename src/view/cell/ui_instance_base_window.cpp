// The window side of CUIInstanceBase: the cell's geometry and visibility, kept whether or not it
// has a window now, and the window (CellSurface) it takes while it is shown with a size.
#include "view/cell/ui_instance_base.h"

// std
#include <utility>
// Qt
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
// Local
#include "model/cell_host.h"
#include "view/cell/cell_owners.h"
#include "view/cell/cell_surface.h"

QWidget *CUIInstanceBase::Surface() const
{
    return m_surface;
}

QWidget *CUIInstanceBase::parentWidget() const
{
    if (m_studyWindow)
        return m_studyWindow;
    QObject *owner = parent();
    return owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr;
}

void CUIInstanceBase::SetSeriesCell(SeriesCellWindow *cell)
{
    m_seriesWindow = cell;
    adoptOwner();
}

void CUIInstanceBase::adoptOwner()
{
    QObject *owner = m_studyWindow.data();
    auto *series = dynamic_cast<QWidget *>(m_seriesWindow);
    if (series && owner && series->parentWidget() == owner)
        owner = series;
    if (owner && parent() != owner)
        setParent(owner);
}

QWidget *CUIInstanceBase::DialogParent() const
{
    return m_surface ? m_surface : parentWidget();
}

QWidget *CUIInstanceBase::window() const
{
    if (QWidget *owner = parentWidget())
        return owner->window();
    return m_surface;
}

bool CUIInstanceBase::isVisible() const
{
    if (!m_shown)
        return false;
    if (m_surface)
        return m_surface->isVisible();
    const QWidget *owner = parentWidget();
    return owner && owner->isVisible();
}

void CUIInstanceBase::setGeometry(const QRect &rect)
{
    // A window's size is never negative.
    const QRect placed(rect.topLeft(), rect.size().expandedTo(QSize(0, 0)));
    if (placed == m_rect)
        return;
    m_rect = placed;
    if (m_surface && !m_rect.isEmpty())
        m_surface->setGeometry(m_rect); // the window hands the cell the resize, when it is visible
    syncSurface();
}

void CUIInstanceBase::setVisible(bool visible)
{
    if (visible == m_shown)
        return;
    m_shown = visible;
    // A figure under construction ends with the view of its image (a page turned away).
    if (!visible)
        if (CellAnnotationHost *host = GetAnnotationHost())
            host->DropFigureUnderWay();
    syncSurface();
}

void CUIInstanceBase::syncSurface()
{
    const bool wanted = m_shown && !m_rect.isEmpty() && !m_closing;
    if (!wanted) {
        // A shown cell emptied is resized to nothing first, as a window would be: it drops its
        // picture of itself.
        if (m_surface && m_shown && m_sizeSeen != m_rect.size() && m_surface->isVisible()) {
            QResizeEvent resized(m_rect.size(), m_sizeSeen);
            m_sizeSeen = m_rect.size();
            resizeEvent(&resized);
        }
        releaseSurface();
        return;
    }
    if (m_surface)
        return;
    m_surface = CellSurface::Take(parentWidget(), this);
    OnSurfaceTaken();
}

void CUIInstanceBase::releaseSurface()
{
    if (!m_surface)
        return;
    OnSurfaceReleased();
    // A text being typed over the image is kept as typed: its editor goes with the window.
    if (CellAnnotationHost *host = m_closing ? nullptr : GetAnnotationHost()) {
        const QWidget *editor = host->GetTextEditor();
        if (editor && m_surface->isAncestorOf(editor))
            host->EndTextEdit();
    }
    letGoOfFrame();
    m_smoothed = Smoothed();
    CellSurface *surface = m_surface;
    // The window still forwards the leave event its hiding may send.
    CellSurface::Release(surface);
    m_surface = nullptr;
}

void CUIInstanceBase::letGoOfFrame()
{
    CellSurface::KeepFrame(parentWidget(), std::exchange(m_frame, QImage()));
}

void CUIInstanceBase::update()
{
    if (m_surface)
        m_surface->update();
}

void CUIInstanceBase::update(const QRect &rect)
{
    if (m_surface)
        m_surface->update(rect);
}

void CUIInstanceBase::repaint()
{
    if (m_surface)
        m_surface->repaint();
}

void CUIInstanceBase::setUpdatesEnabled(bool enable)
{
    m_updatesEnabled = enable;
    if (m_surface)
        m_surface->setUpdatesEnabled(enable);
}

QPoint CUIInstanceBase::mapToGlobal(QPoint point) const
{
    return mapToGlobal(QPointF(point)).toPoint();
}

QPointF CUIInstanceBase::mapToGlobal(QPointF point) const
{
    if (m_surface)
        return m_surface->mapToGlobal(point);
    if (const QWidget *owner = parentWidget())
        return owner->mapToGlobal(point + QPointF(m_rect.topLeft()));
    return point + QPointF(m_rect.topLeft());
}

QPoint CUIInstanceBase::mapFromGlobal(QPoint point) const
{
    return mapFromGlobal(QPointF(point)).toPoint();
}

QPointF CUIInstanceBase::mapFromGlobal(QPointF point) const
{
    if (m_surface)
        return m_surface->mapFromGlobal(point);
    if (const QWidget *owner = parentWidget())
        return owner->mapFromGlobal(point) - QPointF(m_rect.topLeft());
    return point - QPointF(m_rect.topLeft());
}

QPoint CUIInstanceBase::mapTo(const QWidget *ancestor, QPoint point) const
{
    if (m_surface)
        return m_surface->mapTo(ancestor, point);
    const QWidget *owner = parentWidget();
    const QPoint inOwner = point + m_rect.topLeft();
    if (!owner || owner == ancestor)
        return inOwner;
    return owner->mapTo(ancestor, inOwner);
}

QPoint CUIInstanceBase::mapFrom(const QWidget *ancestor, QPoint point) const
{
    if (m_surface)
        return m_surface->mapFrom(ancestor, point);
    const QWidget *owner = parentWidget();
    const QPoint inOwner = !owner || owner == ancestor ? point : owner->mapFrom(ancestor, point);
    return inOwner - m_rect.topLeft();
}

void CUIInstanceBase::setCursor(const QCursor &cursor)
{
    // The cursor is asked for at every mouse move; a picture cursor set again would go to the
    // window system again each time.
    if (m_hasCursor && m_cursor == cursor)
        return;
    m_cursor = cursor;
    m_hasCursor = true;
    if (m_surface)
        m_surface->setCursor(cursor);
}

void CUIInstanceBase::unsetCursor()
{
    m_cursor = QCursor();
    m_hasCursor = false;
    if (m_surface)
        m_surface->unsetCursor();
}

bool CUIInstanceBase::underMouse() const
{
    return m_surface && m_surface->underMouse();
}

void CUIInstanceBase::setFocus()
{
    if (m_surface)
        m_surface->setFocus();
}

void CUIInstanceBase::setFocusPolicy(Qt::FocusPolicy policy)
{
    m_focusPolicy = policy;
    if (m_surface)
        m_surface->setFocusPolicy(policy);
}

QPixmap CUIInstanceBase::grab()
{
    if (m_surface)
        return m_surface->grab();
    if (m_rect.isEmpty())
        return QPixmap();
    QImage picture(m_rect.size(), QImage::Format_RGB32);
    Paint(picture);
    return QPixmap::fromImage(picture);
}

bool CUIInstanceBase::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::Gesture:
        return DeliverEvent(event);
    default:
        return QObject::event(event);
    }
}

bool CUIInstanceBase::DeliverEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::Leave:
        leaveEvent(event);
        return true;
    case QEvent::Gesture:
        gestureEvent(static_cast<QGestureEvent *>(event));
        return true;
    default:
        return false;
    }
}

void CUIInstanceBase::OnSurfaceEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        paintEvent(static_cast<QPaintEvent *>(event));
        break;
    case QEvent::Resize: {
        // A window taken again at the size the cell last had, or one reused at another cell's
        // size, tells the cell only what changed for it.
        auto *resized = static_cast<QResizeEvent *>(event);
        if (resized->size() == m_sizeSeen)
            break;
        QResizeEvent own(resized->size(), m_sizeSeen);
        m_sizeSeen = resized->size();
        resizeEvent(&own);
        break;
    }
    default:
        DeliverEvent(event);
        break;
    }
}
