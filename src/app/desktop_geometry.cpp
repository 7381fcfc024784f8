#include "app/desktop_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

std::optional<DesktopGeometry> &overrideSlot()
{
    static std::optional<DesktopGeometry> slot;
    return slot;
}

DesktopRect fromQRect(const QRect &rect)
{
    // QRect's right() and bottom() are inclusive.
    return DesktopRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

DesktopGeometry CurrentDesktopGeometry()
{
    if (overrideSlot())
        return *overrideSlot();
    DesktopGeometry geometry;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return geometry;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        geometry.WorkArea = fromQRect(primary->availableGeometry());
    std::vector<std::pair<DesktopRect, DesktopRect>> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.emplace_back(fromQRect(screen->geometry()), fromQRect(screen->availableGeometry()));
    std::stable_sort(screens.begin(), screens.end(),
                     [](const auto &a, const auto &b) { return a.first.Left < b.first.Left; });
    for (const auto &[monitor, work] : screens) {
        geometry.Monitors.push_back(monitor);
        geometry.WorkAreas.push_back(work);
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
        const long long dx = std::max({m.Left - x, 0, x - (m.Right - 1)});
        const long long dy = std::max({m.Top - y, 0, y - (m.Bottom - 1)});
        const long long d = dx * dx + dy * dy;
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

void SetDesktopGeometryOverride(std::optional<DesktopGeometry> geometry)
{
    overrideSlot() = std::move(geometry);
}
