#pragma once

// std
#include <initializer_list>
// Local
#include "app/desktop_geometry.h"

namespace testdata {

// A scripted desktop of these monitors, each working on its whole rectangle, the first primary.
inline DesktopGeometry monitorsDesktop(std::initializer_list<DesktopRect> monitors)
{
    DesktopGeometry desktop;
    desktop.Monitors = monitors;
    desktop.WorkAreas = desktop.Monitors;
    if (!desktop.Monitors.empty())
        desktop.WorkArea = desktop.Monitors.front();
    desktop.PrimaryMonitor = 0;
    return desktop;
}

// Puts that desktop in place of the real screens (until SetDesktopGeometryOverride(std::nullopt)
// or a ScriptedDesktop's end); true, so that a fixture can do it in its member initialisers,
// before the windows read the desktop.
inline bool scriptDesktop(std::initializer_list<DesktopRect> monitors)
{
    SetDesktopGeometryOverride(monitorsDesktop(monitors));
    return true;
}

// The scripted desktop while it lives.
struct ScriptedDesktop {
    explicit ScriptedDesktop(std::initializer_list<DesktopRect> monitors) { scriptDesktop(monitors); }
    ~ScriptedDesktop() { SetDesktopGeometryOverride(std::nullopt); }
    ScriptedDesktop(const ScriptedDesktop &) = delete;
    ScriptedDesktop &operator=(const ScriptedDesktop &) = delete;
};

} // namespace testdata
