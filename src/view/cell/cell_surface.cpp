#include "view/cell/cell_surface.h"

// Qt
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QPointer>
// std
#include <algorithm>
#include <vector>
// Local
#include "view/cell/touch_hold_gesture.h"
#include "view/cell/ui_instance_base.h"

namespace {

// A page of the largest grid on four screens, or a strip of thumbnails, fits; more would be
// windows nobody shows.
constexpr size_t kMaxSpares = 64;

std::vector<QPointer<CellSurface>> &spares()
{
    static std::vector<QPointer<CellSurface>> list;
    return list;
}

// A page of a 4 x 4 grid, and no more than the cells of a large screen hold.
constexpr size_t kMaxFrames = 16;
constexpr qint64 kMaxFrameBytes = 48LL * 1024 * 1024;

struct SpareFrame {
    QPointer<QWidget> parent;
    QImage frame;
};

// The buffers of windows gone (a study closed) go at the next use.
std::vector<SpareFrame> &spareFrames()
{
    static std::vector<SpareFrame> list;
    std::erase_if(list, [](const SpareFrame &s) { return s.parent.isNull(); });
    return list;
}

} // namespace

void CellSurface::KeepFrame(QWidget *parent, QImage frame)
{
    if (frame.isNull() || !parent)
        return;
    std::vector<SpareFrame> &list = spareFrames();
    list.push_back({parent, std::move(frame)});
    qint64 bytes = 0;
    for (const SpareFrame &s : list)
        bytes += s.frame.sizeInBytes();
    while (list.size() > kMaxFrames || bytes > kMaxFrameBytes) {
        bytes -= list.front().frame.sizeInBytes();
        list.erase(list.begin());
    }
}

QImage CellSurface::TakeFrame(QWidget *parent, QSize size)
{
    std::vector<SpareFrame> &list = spareFrames();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->parent == parent && it->frame.size() == size) {
            QImage frame = std::move(it->frame);
            list.erase(it);
            return frame;
        }
    }
    return QImage();
}

CellSurface::CellSurface(QWidget *parent)
    : QWidget(parent)
{
    // Paint fills every pixel of the cell.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("CellSurface"));
    setMouseTracking(true);
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
    grabGesture(TouchHoldGestureType());
}

CellSurface::~CellSurface()
{
    // Deleted with its parent before its cell: the cell has no window from now on.
    if (m_cell)
        m_cell->m_surface = nullptr;
}

CellSurface *CellSurface::Take(QWidget *parent, CUIInstanceBase *cell)
{
    CellSurface *surface = nullptr;
    std::vector<QPointer<CellSurface>> &list = spares();
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<CellSurface> &s) { return s.isNull(); }),
               list.end());
    // One still showing first: it need not be shown again.
    auto it = std::find_if(list.begin(), list.end(), [parent](const QPointer<CellSurface> &s) {
        return s->parentWidget() == parent && s->isVisible();
    });
    if (it == list.end())
        it = std::find_if(list.begin(), list.end(),
                          [parent](const QPointer<CellSurface> &s) { return s->parentWidget() == parent; });
    if (it != list.end()) {
        surface = it->data();
        list.erase(it);
    }
    const QRect rect = cell->geometry();
    if (surface && surface->isVisible()) {
        // A window let go of in this same pass and still showing (a page step): handed on as it
        // stands, for the new cell to paint over.
        surface->m_cell = cell;
        const QSize before = surface->size();
        surface->setGeometry(rect);
        if (surface->size() == before && cell->m_sizeSeen != before) {
            QResizeEvent resized(before, before);
            cell->OnSurfaceEvent(&resized);
        }
        surface->raise();
        surface->update();
    } else if (surface) {
        surface->setGeometry(rect);
        // A window new to this cell tells it its size when it shows, as a new window would.
        if (cell->m_sizeSeen != rect.size())
            surface->setAttribute(Qt::WA_PendingResizeEvent);
        surface->raise();
    } else {
        surface = new CellSurface(parent);
        surface->setGeometry(rect);
    }
    surface->m_cell = cell;
    surface->setUpdatesEnabled(cell->m_updatesEnabled);
    surface->setFocusPolicy(cell->m_focusPolicy);
    if (cell->m_hasCursor)
        surface->setCursor(cell->m_cursor);
    else
        surface->unsetCursor();
    surface->show();
    return surface;
}

void CellSurface::Release(CellSurface *surface)
{
    if (!surface)
        return;
    // A window under the mouse's implicit grab is never handed on: the rest of the press would
    // go to another cell.
    std::vector<QPointer<CellSurface>> &list = spares();
    const bool grabbed = QWidget::mouseGrabber() == surface || QGuiApplication::mouseButtons() != Qt::NoButton;
    const bool bare = !surface->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (grabbed || !bare || list.size() >= kMaxSpares) {
        surface->hide();
        surface->m_cell = nullptr;
        surface->deleteLater();
        return;
    }
    // Hidden at the end of this pass of the event loop, unless a cell takes it first: a page
    // step lets one cell's window go and the next cell takes it, and hiding and showing a
    // window under the mouse asks the window system where the pointer is, and which window is
    // under it, three times each (X11 round trips, each a wake-up of the server and back).
    // The cell gets the leave its window's hiding would have sent it.
    if (surface->isVisible() && surface->underMouse() && surface->m_cell) {
        QEvent leave(QEvent::Leave);
        surface->m_cell->OnSurfaceEvent(&leave);
    }
    surface->m_cell = nullptr;
    list.emplace_back(surface);
    if (surface->isVisible()) {
        QMetaObject::invokeMethod(
            surface,
            [surface] {
                if (!surface->m_cell)
                    surface->hide();
            },
            Qt::QueuedConnection);
    }
}

CUIInstanceBase *CellSurface::CellOf(const QObject *widget)
{
    const auto *surface = qobject_cast<const CellSurface *>(widget);
    return surface ? surface->m_cell : nullptr;
}

int CellSurface::SpareCount()
{
    std::vector<QPointer<CellSurface>> &list = spares();
    return int(std::count_if(list.begin(), list.end(), [](const QPointer<CellSurface> &s) { return !s.isNull(); }));
}

bool CellSurface::event(QEvent *event)
{
    if (m_cell) {
        switch (event->type()) {
        case QEvent::Resize:
            m_cell->OnSurfaceEvent(event);
            return QWidget::event(event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::Gesture:
            m_cell->OnSurfaceEvent(event);
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void CellSurface::paintEvent(QPaintEvent *event)
{
    if (m_cell) {
        m_cell->OnSurfaceEvent(event);
        return;
    }
    // A window let go of and not yet hidden shows no picture of the cell it had.
    QPainter(this).fillRect(event->rect(), palette().window());
}

bool CellSurface::onCommand(int id)
{
    auto *target = dynamic_cast<platform::CommandTarget *>(m_cell);
    return target && target->onCommand(id);
}

bool CellSurface::updateCommand(int id, platform::CommandState &state)
{
    auto *target = dynamic_cast<platform::CommandTarget *>(m_cell);
    return target && target->updateCommand(id, state);
}

qintptr CellSurface::onMessage(const platform::Message &message)
{
    auto *target = dynamic_cast<platform::MessageReceiver *>(m_cell);
    return target ? target->onMessage(message) : 0;
}
