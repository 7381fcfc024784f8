/*
 * Gives the cells one access point to the mouse cursor and implements it with Qt. Callers go
 * through the instance, which is the installed service if there is one. The confinement is only a
 * stored rectangle; it takes effect when clampToConfinement is called with a cursor position.
 */
#include "view/cell/cursor_service.h"

// std
#include <algorithm>
#include <climits>
// Qt
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Not owned: reset it with a null install before the installed service is destroyed.
CursorService *g_installed = nullptr;
} // namespace

CursorService &CursorService::instance()
{
    static QtCursorService real;
    return g_installed ? *g_installed : real;
}

void CursorService::install(CursorService *service)
{
    g_installed = service;
}

QPoint QtCursorService::position() const
{
    return QCursor::pos();
}

void QtCursorService::moveTo(QPoint global)
{
    QCursor::setPos(global);
}

void QtCursorService::setVisible(bool visible)
{
    // Qt stacks override cursors, so each hide must be matched by one restore; a second hide let
    // through would leave the cursor blank after one show.
    if (visible == !m_hidden)
        return;
    m_hidden = !visible;
    if (m_hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

QRect QtCursorService::monitorAt(QPoint global) const
{
    if (QScreen *screen = QGuiApplication::screenAt(global))
        return screen->geometry();
    // Outside every monitor: the nearest one.
    QRect best;
    long long bestDistance = LLONG_MAX;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // Zero within the monitor's span: for x 0 to 1919, a point at 2000 is 81 away.
        const int dx = std::max({g.left() - global.x(), 0, global.x() - g.right()});
        const int dy = std::max({g.top() - global.y(), 0, global.y() - g.bottom()});
        const long long d = 1LL * dx * dx + 1LL * dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = g;
        }
    }
    return best;
}

bool clampToConfinement(CursorService &service, QPoint global)
{
    const QRect box = service.confinement();
    // The empty test also protects std::clamp, which needs its lower bound not above the upper.
    if (box.isEmpty() || box.contains(global))
        return false;
    service.moveTo(QPoint(std::clamp(global.x(), box.left(), box.right()),
                          std::clamp(global.y(), box.top(), box.bottom())));
    return true;
}
