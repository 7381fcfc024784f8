/*
 * Reads the desktop's monitors into a raw list and an adjusted one, and derives from them the
 * rectangles and the first layout the windows are placed by. The layout manager is given pointers
 * into the shared configuration and to the adjusted list, with this object as its source of screen
 * rectangles. Screen numbers index the adjusted list, while the start-up area is searched in the
 * raw one. GetViewerWindowRect and GetStartupScreensRect build the lists on demand; GetMonitorRect
 * and GetScreenRect do not.
 */
#include "application/screen_geometry.h"

// Qt
#include <QMainWindow>
#include <QWidget>
// std
#include <algorithm>
#include <array>
// Local
#include "app/user_param.h"
#include "application/application_log.h"
#include "application/window_placement.h"
#include "application/window_state_storage.h"

using platform::Rect;

namespace {

// A window's rectangle in desktop coordinates: its restored one while minimised, the stored one
// while it has no window.
Rect windowRect(const QWidget *window, const _WINDOW_PLACEMENT_PARAM_ &stored)
{
    if (!window)
        return StoredNormalRect(stored);
    if (window->isMinimized())
        return Rect::fromQRect(window->normalGeometry());
    // frameGeometry includes the title bar and borders, which the normalGeometry used above leaves
    // out.
    return Rect::fromQRect(window->frameGeometry());
}

// The middles of the top, bottom, left and right edges, in that order: a rectangle from (0, 0) to
// (100, 60) gives (50, 0), (50, 60), (0, 30) and (100, 30).
std::array<QPoint, 4> edgeMiddles(const Rect &r)
{
    const QPoint c = r.center();
    return {QPoint(c.x(), r.top), QPoint(c.x(), r.bottom), QPoint(r.left, c.y()), QPoint(r.right, c.y())};
}

} // namespace

ScreenGeometry::ScreenGeometry(_USER_CONFIG_DATA_ &config)
    : m_config(config)
{
    // The manager gets addresses here, some of them of this object's own members, so a copied
    // object would carry a manager that points into the first one.
    m_layout.SetLayoutTypeRef(&m_config.DisplayConfig.DisplayLayoutType);
    m_layout.SetScreenCountRef(&m_config.DisplayConfig.ScreenCount);
    m_layout.SetMonitorList(&m_monitors);
    m_layout.SetScreenRects(this);
}

ScreenGeometry::~ScreenGeometry() = default;

void ScreenGeometry::BuildMonitorList()
{
    m_monitors.clear();
    EnumerateMonitors(m_monitors);
    // Copied before the custom rectangles are applied; after that step the list no longer holds
    // what the desktop reported.
    m_rawMonitors = m_monitors;
    ApplyCustomDisplayRects(&m_config.DisplayConfig, &m_monitors);
    fallBackToOneScreenWhenShort();
}

void ScreenGeometry::ApplyCustomDisplayRects(const _DISPLAY_CONFIG_ *config, MonitorList *list)
{
    ::ApplyCustomDisplayRects(config, list);
}

void ScreenGeometry::fallBackToOneScreenWhenShort()
{
    _DISPLAY_CONFIG_ &display = m_config.DisplayConfig;
    // Three screens configured on two monitors go on to the reset; two on two, or one on an empty
    // list, return here.
    if (display.ScreenCount <= 1 || display.ScreenCount <= static_cast<int>(m_monitors.size()))
        return;
    qCWarning(lcApplication) << "display configuration asks for" << display.ScreenCount << "screens but"
                             << m_monitors.size() << "monitors exist; using one screen";
    display.Reset(false);
    ApplyCustomDisplayRects(&display, &m_monitors);
}

Rect ScreenGeometry::GetMonitorRect(int screen) const
{
    if (screen < 0 || screen >= static_cast<int>(m_monitors.size()))
        return Rect();
    return m_monitors[screen].rcMonitor;
}

Rect ScreenGeometry::GetScreenRect(int screen) const
{
    if (screen < 0 || screen >= static_cast<int>(m_monitors.size()))
        return Rect();
    // The work area, not the monitor: the main viewer window covers the work areas, so frames
    // placed on whole monitors would reach under panels and past the window.
    Rect rect = m_monitors[screen].rcWork;
    const QWidget *window = m_frames ? m_frames->mainViewerWindow() : nullptr;
    // Subtracting the client origin turns desktop into client coordinates: a work area starting at
    // (1920, 30) with the origin at (0, 30) then starts at (1920, 0).
    if (!rect.isEmpty() && window && !window->isMinimized()) {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        rect.offset(-origin.x(), -origin.y());
    }
    return rect;
}

Rect ScreenGeometry::GetViewerWindowRect()
{
    if (m_monitors.empty())
        BuildMonitorList();
    // Checked even when the list was built earlier, as the screen count in the shared
    // configuration may have changed since.
    fallBackToOneScreenWhenShort();
    // The union of the screens' own work areas: a panel at the top of every monitor keeps the
    // window below it.
    Rect rect;
    const int count = std::min(m_config.DisplayConfig.ScreenCount, static_cast<int>(m_monitors.size()));
    for (int i = 0; i < count; ++i)
        rect = rect.united(m_monitors[i].rcWork);
    return rect;
}

Rect ScreenGeometry::GetStartupScreensRect(int &count, bool startup)
{
    if (m_rawMonitors.empty())
        BuildMonitorList();
    const QMainWindow *studyList = m_frames && !startup ? m_frames->studyListFrame() : nullptr;
    const QWidget *viewer = m_frames && !startup ? m_frames->mainViewerWindow() : nullptr;
    std::array<Rect, 2> windows
        = {startup ? StoredNormalRect(m_config.Worklist.Placement) : windowRect(studyList, m_config.Worklist.Placement),
           startup ? StoredNormalRect(m_config.ViewerSuperFrame) : windowRect(viewer, m_config.ViewerSuperFrame)};
    std::vector<QPoint> probes;
    for (Rect &window : windows) {
        // Keeps an edge that touches the next monitor from counting it: a right edge at 1920 is
        // probed at 1910, still left of a monitor that starts at 1920.
        window.deflate(10, 10);
        for (const QPoint &point : edgeMiddles(window))
            probes.push_back(point);
    }
    Rect area;
    bool found = false;
    for (const _MONITOR_INFO_ &monitor : m_rawMonitors) {
        const bool holds
            = std::any_of(probes.begin(), probes.end(), [&](const QPoint &p) { return monitor.rcMonitor.contains(p); });
        if (!holds)
            continue;
        area = found ? area.united(monitor.rcMonitor) : monitor.rcMonitor;
        found = true;
        // Adds to the caller's value, so it must come in as 0 to give the number of monitors; the
        // fallback below overwrites it instead.
        ++count;
    }
    if (found)
        return area;
    count = 1;
    // In desktop coordinates like the monitors above, not the main window's client coordinates.
    return m_monitors.empty() ? Rect() : m_monitors.front().rcWork;
}

int ScreenGeometry::GetDisplayTypeVariant(int code)
{
    return CDisplayLayoutManager::HangingProtocolStartScreen(code);
}

bool ScreenGeometry::SetScreenLayout(int code, int screen)
{
    return m_layout.ApplyHangingProtocol(code, screen);
}

ScreenGeometry::StartupLayout ScreenGeometry::GetStartupLayout()
{
    _DISPLAY_CONFIG_ &display = m_config.DisplayConfig;
    StartupLayout layout;
    if (display.ScreenCount <= 1) {
        layout.showCaption = true;
        return layout;
    }
    std::vector<_HANGING_PROTOCOL_TYPE_> offered;
    m_layout.OfferedHangingProtocols(display.DisplayLayoutType, offered);
    // With nothing offered there is no replacement to take, so the configured default stays.
    if (!offered.empty()
        && std::find(offered.begin(), offered.end(), display.DefaultHangingProtocol) == offered.end()) {
        qCWarning(lcApplication) << "default hanging protocol" << display.DefaultHangingProtocol
                                 << "is not offered on these monitors; using" << offered.front();
        display.DefaultHangingProtocol = offered.front();
    }
    layout.code = display.DefaultHangingProtocol;
    // Looked up after the possible replacement, so that the screen belongs to the code really
    // used.
    layout.screen = GetDisplayTypeVariant(layout.code);
    return layout;
}
