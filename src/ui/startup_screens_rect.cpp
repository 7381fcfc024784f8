/*
 * Answers where the startup windows go, asking the installed provider first and measuring the
 * monitors' work areas otherwise.
 */
#include "ui/startup_screens_rect.h"

// Local
#include "app/desktop_geometry.h"
#include "platform/rect.h"

namespace {

StartupScreensProvider &provider()
{
    // Built on first use, so the order of static initialisation across the program does not
    // matter.
    static StartupScreensProvider p;
    return p;
}

} // namespace

QRect DefaultStartupScreensRect(int &count)
{
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    platform::Rect area;
    // The caller's value is discarded; with no monitors the count stays 0.
    count = 0;
    for (size_t i = 0; i < desktop.Monitors.size(); ++i) {
        const DesktopRect r = desktop.MonitorWorkArea(int(i));
        area = area.united(platform::Rect(r.Left, r.Top, r.Right, r.Bottom));
        ++count;
    }
    return area.toQRect();
}

QRect GetStartupScreensRect(int &count)
{
    return provider() ? provider()(count) : DefaultStartupScreensRect(count);
}

void SetStartupScreensRectProvider(StartupScreensProvider p)
{
    provider() = std::move(p);
}
