#include "app/desktop_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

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
    for (const QScreen *screen : QGuiApplication::screens())
        geometry.Monitors.push_back(fromQRect(screen->geometry()));
    std::stable_sort(geometry.Monitors.begin(), geometry.Monitors.end(),
                     [](const DesktopRect &a, const DesktopRect &b) { return a.Left < b.Left; });
    return geometry;
}

void SetDesktopGeometryOverride(std::optional<DesktopGeometry> geometry)
{
    overrideSlot() = std::move(geometry);
}
