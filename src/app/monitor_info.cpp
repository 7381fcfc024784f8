/*
 * Builds the monitor list from the desktop geometry, fits it to the display configuration and maps
 * layout types to and from their names. EnumerateMonitors orders the list by position, and
 * ApplyCustomDisplayRects then takes screen numbers and neighbours from that order. Sorting or
 * inserting after the second step therefore leaves both out of date.
 */
#include "app/monitor_info.h"

#include "app/desktop_geometry.h"
#include "app/display_config.h"

#include <algorithm>
#include <array>

namespace {

platform::Rect toRect(const DesktopRect &r)
{
    return platform::Rect(r.Left, r.Top, r.Right, r.Bottom);
}

platform::Rect toRect(const DisplayRect &r)
{
    return platform::Rect(r.Left, r.Top, r.Right, r.Bottom);
}

// The left edge is not compared, since monitors standing side by side differ there.
bool sameWorkShape(const _MONITOR_INFO_ &a, const _MONITOR_INFO_ &b)
{
    return a.rcWork.width() == b.rcWork.width() && a.rcWork.height() == b.rcWork.height()
        && a.rcWork.top == b.rcWork.top;
}

constexpr std::array<const char *, 7> kLayoutTypeNames = {"1", "2", "3", "4", "1+1", "1+2", "1+3"};

} // namespace

void EnumerateMonitors(MonitorList &list)
{
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    // The index i is the desktop's own numbering, so everything looked up by it is read here,
    // before the sort changes positions.
    for (int i = 0; i < static_cast<int>(desktop.Monitors.size()); ++i) {
        _MONITOR_INFO_ monitor;
        monitor.rcMonitor = toRect(desktop.Monitors[i]);
        monitor.rcWork = toRect(desktop.MonitorWorkArea(i));
        monitor.Primary = desktop.IsPrimaryMonitor(i);
        monitor.dwFlags = monitor.Primary ? _MONITOR_INFO_::MONITORINFOF_PRIMARY : 0;
        monitor.szDevice = desktop.MonitorName(i);
        list.push_back(monitor);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const _MONITOR_INFO_ &a, const _MONITOR_INFO_ &b) { return a.rcWork.left < b.rcWork.left; });
}

void ApplyCustomDisplayRects(const _DISPLAY_CONFIG_ *config, MonitorList *list)
{
    if (!config || !list)
        return;
    if (config->EnableCustomLayout) {
        for (int i = 0; i < 4; ++i) {
            const platform::Rect rect = toRect(config->CustomizedDisplays[i]);
            // The list grows by at most one entry per pass, which is enough to make index i valid.
            // An appended copy also takes over the device name and primary flag of the entry
            // before it.
            if (i >= static_cast<int>(list->size()))
                list->push_back(list->empty() ? _MONITOR_INFO_() : list->back());
            _MONITOR_INFO_ &monitor = (*list)[i];
            monitor.rcMonitor = rect;
            monitor.rcWork = rect;
        }
    }
    const int size = static_cast<int>(list->size());
    for (int i = 0; i < size; ++i)
        (*list)[i].ScreenNumber = i;
    const int count = std::min(config->ScreenCount, size);
    for (int j = 0; j < count; ++j) {
        _MONITOR_INFO_ &monitor = (*list)[j];
        monitor.AdjacencyList.clear();
        // The step of 2 skips j itself: with a count of 3, screen 0 tests only 1, and screen 1
        // tests 0 and 2.
        for (int k = j - 1; k <= j + 1; k += 2)
            if (k >= 0 && k < count && sameWorkShape(monitor, (*list)[k]))
                monitor.AdjacencyList.push_back(k);
    }
}

QString LayoutTypeName(int type)
{
    if (type < 1 || type > static_cast<int>(kLayoutTypeNames.size()))
        return QString();
    return QString::fromLatin1(kLayoutTypeNames[type - 1]);
}

int LayoutTypeFromName(const QString &name)
{
    for (int i = 0; i < static_cast<int>(kLayoutTypeNames.size()); ++i)
        if (name == QLatin1String(kLayoutTypeNames[i]))
            return i + 1;
    // An unknown name cannot be told from "1" by the result.
    return 1;
}
