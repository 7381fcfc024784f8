#pragma once

// std
#include <functional>
// Qt
#include <QRect>

// The desktop area the program's windows start on, and how many monitors it spans. The
// application replaces the provider once it knows where its windows go; until then it is the
// union of the monitors' work areas. User-interface thread only.
using StartupScreensProvider = std::function<QRect(int &count)>;

QRect GetStartupScreensRect(int &count);
// An empty provider returns to the default one.
void SetStartupScreensRectProvider(StartupScreensProvider provider);
// The union of the work areas of the monitors (CurrentDesktopGeometry); count = the monitors.
QRect DefaultStartupScreensRect(int &count);
