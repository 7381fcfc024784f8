/*
 * Routes cursor reads, moves and hiding through one replaceable service, and builds hit testing,
 * confinement and position restoring around it. Saving, restoring, clamping and showing go through
 * CursorService, so an installed service receives those calls too. Confinement is only a stored
 * rectangle here: it takes effect when clampToConfinement is called with a position.
 * SaveCursorPosition and RestoreCursorPosition share one saved state, which a restore that gets
 * past its first checks uses up.
 */
#include "platform/cursor_service.h"

// std
#include <algorithm>
#include <climits>
// Qt
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
// Local
#include "platform/platform_plugin.h"

namespace {
CursorService *g_installed = nullptr;

struct SavedCursor {
    QPointer<QWidget> window;
    QRect rect;
    QPoint point {-1, -1};
};
SavedCursor g_saved;
bool g_lastShown = true;

QRect screenRect(const QWidget *window)
{
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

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
    // A Wayland client may not move the pointer: Qt would only warn, at every move the viewer
    // asks for (a confined cursor asks at each mouse move), and the pointer stays where it is.
    static const bool placeable = !platform::runsOnWayland();
    if (!placeable)
        return;
    QCursor::setPos(global);
}

void QtCursorService::setVisible(bool visible)
{
    // Qt stacks override cursors, so a second push while hidden would need a second restore; this
    // check keeps at most one pushed.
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
        // Zero while the point is within the screen's span on this axis; right() is the last
        // column inside, so x = 1930 beside a screen spanning 0 to 1919 gives 11.
        const int dx = std::max({g.left() - global.x(), 0, global.x() - g.right()});
        const int dy = std::max({g.top() - global.y(), 0, global.y() - g.bottom()});
        // The 1LL factor widens the squares to 64 bits before they can overflow an int.
        const long long d = 1LL * dx * dx + 1LL * dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = g;
        }
    }
    return best;
}

QWidget *widgetUnderPointer(QPoint global, const QWidget *receiver)
{
    QWidget *window = receiver ? receiver->window() : nullptr;
    if (!window || !window->underMouse() || !window->geometry().contains(global) || !window->mask().isEmpty()
        || window->testAttribute(Qt::WA_TransparentForMouseEvents))
        return QApplication::widgetAt(global);
    // Another window of the program over the point: the active one lies above the other plain
    // windows (the study list behind the viewer); what else is on top only the system knows.
    const bool active = window == QApplication::activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *other : windows) {
        if (other == window || !other->isVisible() || other->windowType() == Qt::Desktop
            || !other->geometry().contains(global))
            continue;
        // An inactive receiver window gives up the shortcut for any overlapping window, an active
        // one only for dialogs, popups, tools and other special types.
        if (!active || other->windowType() != Qt::Window)
            return QApplication::widgetAt(global);
    }
    QWidget *child = window->childAt(window->mapFromGlobal(global));
    return child ? child : window;
}

QPoint confinedPosition(const CursorService &service, QPoint global)
{
    const QRect box = service.confinement();
    if (box.isEmpty())
        return global;
    // std::clamp needs its low bound not above its high one, which the empty check ensures;
    // right() and bottom() still lie inside the box.
    return QPoint(std::clamp(global.x(), box.left(), box.right()), std::clamp(global.y(), box.top(), box.bottom()));
}

bool clampToConfinement(CursorService &service, QPoint global)
{
    const QPoint inside = confinedPosition(service, global);
    if (inside == global)
        return false;
    service.moveTo(inside);
    return true;
}

void SaveCursorPosition(QWidget *window)
{
    if (!window)
        return;
    g_saved.window = window;
    g_saved.rect = screenRect(window);
    g_saved.point = CursorService::instance().position() - g_saved.rect.topLeft();
}

void ResetCursorPosition()
{
    g_saved = SavedCursor();
}

QPoint ScaleCursorPoint(QPoint point, QSize oldSize, QSize newSize)
{
    if (oldSize.width() <= 0 || oldSize.height() <= 0)
        return point;
    const float rx = float(newSize.width()) / float(oldSize.width());
    const float ry = float(newSize.height()) / float(oldSize.height());
    // An x of 5 in a width going from 300 to 200 gives 3.33, stored as 3.
    return QPoint(int(float(point.x()) * rx), int(float(point.y()) * ry));
}

void RestoreCursorPosition()
{
    if (!g_saved.window || g_saved.point.x() == -1 || g_saved.point.y() == -1 || g_saved.rect.isEmpty())
        return;
    const QRect now = screenRect(g_saved.window);
    if (now.isEmpty()) {
        ResetCursorPosition();
        return;
    }
    const QPoint scaled = ScaleCursorPoint(g_saved.point, g_saved.rect.size(), now.size());
    // The scaled point is computed first because this clears the saved rectangle and point it is
    // derived from.
    ResetCursorPosition();
    CursorService::instance().moveTo(now.topLeft() + scaled);
}

int SetCursorVisible(bool show)
{
    // The state compared is the last one asked for here, so calls made straight to setVisible do
    // not change the answer.
    if (show != g_lastShown) {
        CursorService::instance().setVisible(show);
        g_lastShown = show;
    }
    return g_lastShown ? 0 : -1;
}
