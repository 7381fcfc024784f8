/*
 * Builds a snapshot of the monitors from Qt's screens, or returns a scripted one in its place, and
 * answers position lookups on it. The override slot is read first and has no lock; the hand-over
 * slot has a mutex and passes a snapshot from the application's thread to readers that start
 * before the screens are known. The calls go Begin, HandOver, End: a reader on another thread
 * blocks from Begin until one of the other two lets it go on.
 */
#include "app/desktop_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace {

std::optional<DesktopGeometry> &overrideSlot()
{
    static std::optional<DesktopGeometry> slot;
    return slot;
}

DesktopRect fromQRect(const QRect &rect)
{
    // QRect's right() and bottom() are inclusive.
    return DesktopRect {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

struct HandOver {
    std::mutex mutex;
    std::condition_variable handed;
    bool open = false;
    std::optional<DesktopGeometry> geometry;
};

HandOver &handOver()
{
    static HandOver slot;
    return slot;
}

// Without an application object this is false for the main thread too, so an early caller takes
// the waiting path while a hand-over is open.
bool onApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void BeginDesktopGeometryHandOver()
{
    HandOver &h = handOver();
    const std::lock_guard lock(h.mutex);
    h.open = true;
    h.geometry.reset();
}

void HandOverDesktopGeometry()
{
    // Taken before the lock: CurrentDesktopGeometry may lock the same mutex, which is not
    // recursive. On the application's thread it skips the wait; elsewhere it would wait for the
    // very hand-over it is meant to make.
    DesktopGeometry geometry = CurrentDesktopGeometry();
    HandOver &h = handOver();
    {
        const std::lock_guard lock(h.mutex);
        h.geometry = std::move(geometry);
    }
    h.handed.notify_all();
}

void EndDesktopGeometryHandOver()
{
    HandOver &h = handOver();
    {
        const std::lock_guard lock(h.mutex);
        h.open = false;
        h.geometry.reset();
    }
    h.handed.notify_all();
}

DesktopGeometry CurrentDesktopGeometry()
{
    if (overrideSlot())
        return *overrideSlot();
    if (!onApplicationThread()) {
        HandOver &h = handOver();
        std::unique_lock lock(h.mutex);
        if (h.open) {
            // The condition also covers a hand-over made before the wait began. A reader that
            // wakes only after End finds the geometry gone and goes on to ask for the screens
            // itself.
            h.handed.wait(lock, [&h] { return h.geometry.has_value() || !h.open; });
            if (h.geometry)
                return *h.geometry;
        }
    }
    DesktopGeometry geometry;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return geometry;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        geometry.WorkArea = fromQRect(primary->availableGeometry());
    QList<QScreen *> screens = QGuiApplication::screens();
    // Stable, so monitors stacked with equal left edges keep Qt's order.
    std::stable_sort(screens.begin(), screens.end(),
                     [](const QScreen *a, const QScreen *b) { return a->geometry().left() < b->geometry().left(); });
    for (const QScreen *screen : screens) {
        // The size before the push is the index this screen is about to get.
        if (screen == primary)
            geometry.PrimaryMonitor = static_cast<int>(geometry.Monitors.size());
        geometry.Monitors.push_back(fromQRect(screen->geometry()));
        geometry.WorkAreas.push_back(fromQRect(screen->availableGeometry()));
        geometry.Names.push_back(screen->name());
    }
    return geometry;
}

int DesktopGeometry::NearestMonitor(int x, int y) const
{
    int best = -1;
    long long bestDistance = LLONG_MAX;
    for (int i = 0; i < static_cast<int>(Monitors.size()); ++i) {
        const DesktopRect &m = Monitors[i];
        if (m.Contains(x, y))
            return i;
        // Zero while x lies within the monitor's columns. For edges 0 to 1920 and x = 2000 it is
        // 2000 - 1919 = 81, as the right edge itself is outside.
        const long long dx = std::max({m.Left - x, 0, x - (m.Right - 1)});
        const long long dy = std::max({m.Top - y, 0, y - (m.Bottom - 1)});
        const long long d = dx * dx + dy * dy;
        // Strictly less, so of two equally near monitors the first in the list wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

DesktopRect DesktopGeometry::MonitorWorkArea(int index) const
{
    if (index < 0 || index >= static_cast<int>(Monitors.size()))
        return DesktopRect();
    if (index < static_cast<int>(WorkAreas.size()) && !WorkAreas[index].IsEmpty())
        return WorkAreas[index];
    return Monitors[index];
}

QString DesktopGeometry::MonitorName(int index) const
{
    return index >= 0 && index < static_cast<int>(Names.size()) ? Names[index] : QString();
}

void SetDesktopGeometryOverride(std::optional<DesktopGeometry> geometry)
{
    overrideSlot() = std::move(geometry);
}
